#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace kisscut {

static_assert(AT_FDCWD == -100, "Directory's current-directory marker must be AT_FDCWD");

// ---------------------------------------------------------------- files

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (fd_ < 0) return true;
  const int result = close(fd_);
  fd_ = -1;
  return result == 0;
}

size_t File::Read(void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd_, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

namespace {

// Writes the pieces, none of them empty, one after another: one system call
// when the host takes them whole. The pieces are changed on the way.
bool WritePieces(int fd, std::span<iovec> vec) {
  size_t first = 0;
  while (first < vec.size()) {
    const int count = static_cast<int>(std::min<size_t>(vec.size() - first, IOV_MAX));
    ssize_t written = writev(fd, &vec[first], count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // Step over what went out; a piece written in part is resumed.
    while (first < vec.size() && static_cast<size_t>(written) >= vec[first].iov_len) {
      written -= static_cast<ssize_t>(vec[first].iov_len);
      ++first;
    }
    if (written > 0) {
      vec[first].iov_base = static_cast<uint8_t*>(vec[first].iov_base) + written;
      vec[first].iov_len -= static_cast<size_t>(written);
    }
  }
  return true;
}

}  // namespace

bool File::Write(std::span<const Bytes> pieces) {
  std::vector<iovec> vec;
  vec.reserve(pieces.size());
  for (const Bytes& piece : pieces) {
    if (!piece.empty()) vec.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
  }
  return WritePieces(fd_, vec);
}

FileId File::Id() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

int64_t File::RegularLength() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// ---------------------------------------------------------------- directories

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = kCurrent;
  }
  return *this;
}

Directory::~Directory() {
  if (fd_ >= 0) close(fd_);
}

Directory Directory::OpenCurrent() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? Directory(fd) : Directory();
}

bool EnterDirectory(std::string_view path, const Directory& base) {
  const std::string name(path);
  const int fd = openat(base.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool entered = fchdir(fd) == 0;
  close(fd);
  return entered;
}

// ---------------------------------------------------------------- paths

std::string HostPath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) path.remove_prefix(2);
  std::string host(path);
  for (size_t i = 0; i < host.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(host[i]))) {
      ++i;  // the second byte belongs to the character, whatever it is
    } else if (host[i] == '\\') {
      host[i] = '/';
    }
  }
  return host;
}

namespace {

bool Exists(int base, const std::string& path) {
  struct stat st {};
  return fstatat(base, path.c_str(), &st, 0) == 0;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + '/' + std::string(name);
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The single entry of `directory` whose name equals `name` ignoring ASCII
// case, or "" when there is none or more than one.
std::string SingleMatchIgnoringCase(int base, const std::string& directory, std::string_view name) {
  const int fd = openat(base, directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
  if (!dir) {
    close(fd);
    return {};
  }
  std::string match;
  int matches = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (EqualIgnoringAsciiCase(entry->d_name, name)) {
      match = entry->d_name;
      ++matches;
    }
  }
  return matches == 1 ? match : std::string();
}

// `path` as it exists below `base`, its missing components matched ignoring
// case; `path` itself when it exists as written or cannot be matched.
std::string FindIgnoringCase(const std::string& path, int base) {
  if (path.empty() || Exists(base, path)) return path;
  std::string found = path.front() == '/' ? "/" : "";
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string next = JoinPath(found, part);
    if (!Exists(base, next)) {
      const std::string match = SingleMatchIgnoringCase(base, found, part);
      if (match.empty()) return path;
      next = JoinPath(found, match);
    }
    found = std::move(next);
  }
  return found;
}

bool IsDirectory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

File OpenInput(std::string_view path, const Directory& base, std::string* found) {
  const std::string resolved = FindIgnoringCase(HostPath(path), base.Fd());
  if (found != nullptr) *found = resolved;
  File file(openat(base.Fd(), resolved.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.IsOpen() && IsDirectory(file.Fd())) return File();
  return file;
}

File CreateOutput(std::string_view path, std::span<const FileId> inputs) {
  const std::string host = HostPath(path);
  File file(open(host.c_str(), O_RDWR | O_CLOEXEC));
  if (!file.IsOpen()) {
    if (errno != ENOENT) return File();
    return File(open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  }
  // The checks come after opening, on the file actually opened, so that no
  // other file can take its place between check and use.
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0 || (st.st_mode & 0222) == 0) return File();
  if (std::find(inputs.begin(), inputs.end(), FileId{st.st_dev, st.st_ino}) != inputs.end()) return File();
  if (S_ISREG(st.st_mode) && ftruncate(file.Fd(), 0) != 0) return File();
  return file;
}

// ---------------------------------------------------------------- text input

void TextInput::End() {
  ended_ = true;
  buffer_.clear();
  next_ = 0;
}

bool TextInput::Fill() {
  if (ended_ || !file_.IsOpen()) return false;
  buffer_.resize(64 * 1024);
  ssize_t got;
  do {
    got = read(file_.Fd(), buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    failed_ = got < 0;
    End();
    return false;
  }
  buffer_.resize(static_cast<size_t>(got));
  next_ = 0;
  return true;
}

bool TextInput::ReadLine(std::string& line, size_t limit) {
  line.clear();
  while (line.size() < limit) {
    if (next_ == buffer_.size() && !Fill()) break;
    const char c = buffer_[next_++];
    if (c == '\r') continue;
    if (c == '\x1a') {
      End();
      break;
    }
    line.push_back(c);
    if (c == '\n') break;
  }
  if (failed_) line.clear();
  return !line.empty();
}

// ---------------------------------------------------------------- console

namespace {

// Writes what is left of `first` and `second` after the first `written`
// bytes, as the host takes it: after an interrupted or short write.
[[gnu::noinline]] void WriteRest(int fd, std::string_view first, std::string_view second, size_t written) {
  std::string rest = std::string(first).append(second).substr(written);
  iovec piece{rest.data(), rest.size()};
  WritePieces(fd, std::span(&piece, 1));
}

// Writes `first`, then `second`, in one system call where the host takes
// them whole.
void WriteAll(int fd, std::string_view first, std::string_view second) {
  iovec vec[2] = {{const_cast<char*>(first.data()), first.size()}, {const_cast<char*>(second.data()), second.size()}};
  const ssize_t written = writev(fd, vec, 2);
  if (written >= 0 && static_cast<size_t>(written) == first.size() + second.size()) return;
  WriteRest(fd, first, second, written > 0 ? static_cast<size_t>(written) : 0);
}

// Codesets in which the program's Shift-JIS text is written as it is.
bool WrittenAsShiftJis(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c == '-' || c == '_' || c == '.') continue;
    name.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  for (std::string_view same : {"", "ANSIX341968", "ASCII", "USASCII", "SHIFTJIS", "SJIS", "CP932",
                                "WINDOWS31J", "MSKANJI"}) {
    if (name == same) return true;
  }
  return false;
}

class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { Reset(); }

  void SetUp(const char* codeset) {
    Reset();
    if (codeset == nullptr || WrittenAsShiftJis(codeset)) return;
    cd_ = iconv_open(codeset, "CP932");
    open_ = cd_ != reinterpret_cast<iconv_t>(-1);
  }

  // The text in the locale's codeset, or the text itself when it needs no
  // conversion or cannot be converted.
  std::string Convert(std::string_view text) const {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    if (!open_ || ascii) return std::string(text);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) {
      return std::string(text);
    }
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  void Reset() {
    if (open_) iconv_close(cd_);
    open_ = false;
  }
  iconv_t cd_{};
  bool open_ = false;
};

Converter& ConsoleConverter() {
  static Converter converter;
  return converter;
}

}  // namespace

void InitConsole() {
  std::setlocale(LC_CTYPE, "");
  ConsoleConverter().SetUp(nl_langinfo(CODESET));
}

std::string ConsoleForm(std::string_view shiftJis) { return ConsoleConverter().Convert(shiftJis); }

void ConsoleText(std::string_view shiftJis) { ConsoleBytes(ConsoleForm(shiftJis)); }

void ConsoleBytes(std::string_view first, std::string_view second) { WriteAll(STDERR_FILENO, first, second); }

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace kisscut
