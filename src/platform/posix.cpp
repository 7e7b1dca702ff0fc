// Host layer for POSIX systems: paths with `/`, file names that tell case
// apart, descriptors, and a console whose character set the locale gives.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace kisscut {

// What the host layer reaches of its own classes.
struct HostAccess {
  static int Fd(const File& file) { return static_cast<int>(file.handle_); }
  static File Wrap(int fd) { return fd >= 0 ? File(fd) : File(); }
  // Closes `file` now; false when the host reports that data may be lost.
  static bool Close(File& file) {
    const int fd = Fd(file);
    file.handle_ = File::kNone;
    return close(fd) == 0;
  }
  static int Fd(const Directory& directory);
  static Directory Hold(int fd);
};

struct Directory::Held {
  int fd = -1;
};

int HostAccess::Fd(const Directory& directory) { return directory.held_ ? directory.held_->fd : AT_FDCWD; }

Directory HostAccess::Hold(int fd) {
  Directory directory;
  if (fd >= 0) directory.held_ = std::make_unique<Directory::Held>(Directory::Held{fd});
  return directory;
}

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes the pieces one after another, resuming wherever the host stopped
// short, until every byte is out or writing fails. The pieces are changed
// on the way.
bool WriteAll(int fd, std::span<iovec> pieces) {
  size_t first = 0;
  while (first < pieces.size() && pieces[first].iov_len == 0) ++first;
  while (first < pieces.size()) {
    ssize_t written = writev(fd, &pieces[first], static_cast<int>(pieces.size() - first));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    while (first < pieces.size() && static_cast<size_t>(written) >= pieces[first].iov_len) {
      written -= static_cast<ssize_t>(pieces[first].iov_len);
      ++first;
    }
    if (written > 0) {
      pieces[first].iov_base = static_cast<uint8_t*>(pieces[first].iov_base) + written;
      pieces[first].iov_len -= static_cast<size_t>(written);
    }
  }
  return true;
}

bool WriteAll(int fd, std::span<const Bytes> pieces) {
  std::vector<iovec> vec;
  vec.reserve(pieces.size());
  for (const Bytes& piece : pieces) vec.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
  return WriteAll(fd, vec);
}

bool IsDirectory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---------------------------------------------------------------- files

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) close(HostAccess::Fd(*this));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

File::~File() {
  if (IsOpen()) close(HostAccess::Fd(*this));
}

size_t File::Read(void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(HostAccess::Fd(*this), out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

uint64_t File::Skip(uint64_t size) {
  const int fd = HostAccess::Fd(*this);
  const int64_t length = RegularLength();
  if (length >= 0) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return 0;
    const uint64_t left = at < length ? static_cast<uint64_t>(length - at) : 0;
    const uint64_t step = std::min(size, left);
    return lseek(fd, static_cast<off_t>(step), SEEK_CUR) < 0 ? 0 : step;
  }
  uint8_t dropped[64 * 1024];
  uint64_t done = 0;
  while (done < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - done, sizeof dropped));
    const size_t got = Read(dropped, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

FileId File::Id() const {
  struct stat st {};
  if (fstat(HostAccess::Fd(*this), &st) != 0) return {};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int64_t File::RegularLength() const {
  struct stat st {};
  if (fstat(HostAccess::Fd(*this), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// ---------------------------------------------------------------- directories

Directory::Directory() = default;
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (held_) close(held_->fd);
    held_ = std::move(other.held_);
  }
  return *this;
}
Directory::~Directory() {
  if (held_) close(held_->fd);
}

Directory Directory::Current() {
  return HostAccess::Hold(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool Enter(const Directory& directory) {
  const int fd = HostAccess::Fd(directory);
  return fd == AT_FDCWD || fchdir(fd) == 0;
}

// ---------------------------------------------------------------- paths

namespace {

// The host path of `name`: its last component without trailing spaces and
// dots, no drive, `/` between directories. Nothing when it names no file.
std::optional<std::string> HostPath(const Name& name) {
  const std::optional<std::string> trimmed = FilePath(name.bytes, name.encoding);
  if (!trimmed) return std::nullopt;
  std::string_view path = *trimmed;
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) path.remove_prefix(2);
  std::string host;
  host.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const size_t length = CharLength(path, i, name.encoding);
    if (length == 1 && path[i] == '\\') {
      host.push_back('/');
    } else {
      host.append(path.substr(i, length));
    }
    i += length;
  }
  if (host.empty()) return std::nullopt;
  return host;
}

bool Exists(int base, const std::string& path) {
  struct stat st {};
  return fstatat(base, path.c_str(), &st, 0) == 0;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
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

// The directory that holds the file at host path `path`.
std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Input OpenInput(const Name& path, const Directory& base) {
  const int at = HostAccess::Fd(base);
  const std::optional<std::string> host = HostPath(path);
  if (!host) return {};
  const std::string found = FindIgnoringCase(*host, at);
  File file = HostAccess::Wrap(openat(at, found.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen() || IsDirectory(HostAccess::Fd(file))) return {};
  Directory directory = HostAccess::Hold(openat(at, DirectoryPart(found).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (HostAccess::Fd(directory) == AT_FDCWD) return {};
  return {std::move(file), std::move(directory)};
}

// ---------------------------------------------------------------- outputs

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the directory open as `directory` is the current directory or
// lies below it: walking up from it reaches the current directory before the
// root.
bool InsideCurrent(const File& directory) {
  struct stat current {};
  struct stat at {};
  if (stat(".", &current) != 0 || fstat(HostAccess::Fd(directory), &at) != 0) return false;
  File walk;
  int fd = HostAccess::Fd(directory);
  for (;;) {
    if (SameFile(at, current)) return true;
    File parent = HostAccess::Wrap(openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat up {};
    if (!parent.IsOpen() || fstat(HostAccess::Fd(parent), &up) != 0 || SameFile(up, at)) return false;
    walk = std::move(parent);
    fd = HostAccess::Fd(walk);
    at = up;
  }
}

// A new file beside an output, which takes the output's name when kept and
// is removed otherwise.
class NewFile {
 public:
  NewFile(int directory, std::string_view leaf) : directory_(directory) {
    for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
      name_ = std::string(leaf) + TemporarySuffix(getpid(), attempt);
      file_ = HostAccess::Wrap(openat(directory_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file_.IsOpen() || errno != EEXIST) break;
    }
    created_ = file_.IsOpen();
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (created_ && !kept_) unlinkat(directory_, name_.c_str(), 0);
  }

  bool IsOpen() const { return file_.IsOpen(); }
  int Fd() const { return HostAccess::Fd(file_); }
  // Closes the file and gives it the name `leaf`; false (the file is then
  // removed) when closing reports lost data or the rename fails.
  bool Keep(const std::string& leaf) {
    if (!HostAccess::Close(file_)) return false;
    kept_ = renameat(directory_, name_.c_str(), directory_, leaf.c_str()) == 0;
    return kept_;
  }

 private:
  int directory_;
  std::string name_;
  File file_;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

bool WriteOutput(const Name& name, std::span<const Bytes> pieces, std::span<const FileId> inputs) {
  const std::optional<std::string> trimmed = HostPath(name);
  if (!trimmed || trimmed->front() == '/') return false;
  const std::string& host = *trimmed;
  const size_t slash = host.rfind('/');
  const std::string leaf = host.substr(slash + 1);
  File held;  // the output's directory, when it is not the current one
  int directory = AT_FDCWD;
  if (slash != std::string::npos) {
    held = HostAccess::Wrap(openat(AT_FDCWD, host.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held.IsOpen() || !InsideCurrent(held)) return false;
    directory = HostAccess::Fd(held);
  }
  // Everything that refuses an existing output is decided before a byte is
  // written; the link itself is looked at, never what it leads to.
  struct stat existing {};
  const bool exists = fstatat(directory, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists) {
    const FileId id{static_cast<uint64_t>(existing.st_dev), static_cast<uint64_t>(existing.st_ino)};
    if (!S_ISREG(existing.st_mode) || (existing.st_mode & 0222) == 0) return false;
    if (std::find(inputs.begin(), inputs.end(), id) != inputs.end()) return false;
  }
  NewFile file(directory, leaf);
  if (!file.IsOpen()) return false;
  if (exists && fchmod(file.Fd(), existing.st_mode & 0777) != 0) return false;
  return WriteAll(file.Fd(), pieces) && file.Keep(leaf);
}

// ---------------------------------------------------------------- console

namespace {

// The character set of the user's locale, set up once.
std::string_view LocaleCodeset() {
  static const std::string codeset = [] {
    std::setlocale(LC_CTYPE, "");
    return std::string(nl_langinfo(CODESET));
  }();
  return codeset;
}

// A character set's name in lower case without `-`, `_` and `.`: "utf8"
// for UTF-8, utf-8 and UTF_8.
std::string PlainCodesetName(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_' && c != '.') name.push_back(AsciiLower(c));
  }
  return name;
}

bool IsUtf8(std::string_view codeset) { return PlainCodesetName(codeset) == "utf8"; }

// Character sets in which the program's Shift-JIS text is written as it is.
bool WrittenAsShiftJis(std::string_view codeset) {
  const std::string name = PlainCodesetName(codeset);
  for (std::string_view same : {"", "ansix341968", "ascii", "usascii", "shiftjis", "sjis", "cp932", "windows31j",
                                "mskanji"}) {
    if (name == same) return true;
  }
  return false;
}

// Turns the program's Shift-JIS text into the locale's character set. The
// program has a few texts, some written many thousands of times: each is
// converted once.
class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (open_) iconv_close(cd_);
  }

  void SetUp(std::string_view codeset) {
    if (open_ || WrittenAsShiftJis(codeset)) return;
    cd_ = iconv_open(std::string(codeset).c_str(), "CP932");
    open_ = cd_ != reinterpret_cast<iconv_t>(-1);
  }

  // The text in the locale's character set, or the text itself when it needs
  // no conversion or cannot be converted.
  std::string_view Convert(std::string_view text) {
    if (text.data() == last_.at && text.size() == last_.from.size()) return last_.to;
    return ConvertAnew(text);
  }

 private:
  static constexpr size_t kRemembered = 32;

  // A text converted before: where it was, what it held, what it became.
  // The program's texts are constants: the one converted last is known
  // again by where it is, without comparing it.
  struct Converted {
    const char* at;
    std::string from;
    std::string to;
  };

  [[gnu::noinline]] std::string_view ConvertAnew(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    if (!open_ || ascii) return text;
    const auto known = std::find_if(converted_.begin(), converted_.end(), [text](const Converted& c) { return c.from == text; });
    if (known != converted_.end()) {
      last_ = *known;
    } else {
      last_ = {text.data(), std::string(text), Conversion(text)};
      if (converted_.size() < kRemembered) converted_.push_back(last_);
    }
    last_.at = text.data();
    return last_.to;
  }

  std::string Conversion(std::string_view text) const {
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

  iconv_t cd_{};
  bool open_ = false;
  std::vector<Converted> converted_;
  Converted last_{};
};

Converter converter;

// Copies `size` bytes. A message's pieces are a few dozen bytes and there may
// be hundreds of thousands of messages: those are copied with a few
// overlapping word moves rather than a call.
void CopyBytes(char* to, const char* from, size_t size) {
  if (size > 32) {
    std::memcpy(to, from, size);
  } else if (size >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// One of the two streams: bytes held until there are enough to be worth a
// system call, or until they are asked for.
class ConsoleStream {
 public:
  explicit ConsoleStream(int fd) : fd_(fd) {}
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;
  ~ConsoleStream() { Flush(); }

  void Append(std::string_view bytes) {
    if (bytes.size() > sizeof held_ - used_) {
      Flush();
      if (bytes.size() > sizeof held_) return Write(bytes);
    }
    CopyBytes(held_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  void Flush() {
    Write(std::string_view(held_, used_));
    used_ = 0;
  }

 private:
  // A console that cannot be written to is dropped.
  void Write(std::string_view bytes) {
    iovec piece{const_cast<char*>(bytes.data()), bytes.size()};
    WriteAll(fd_, std::span(&piece, 1));
  }

  int fd_;
  size_t used_ = 0;
  char held_[64 * 1024];
};

ConsoleStream errorStream(STDERR_FILENO);
ConsoleStream outputStream(STDOUT_FILENO);

ConsoleStream& TheStream(Stream stream) { return stream == Stream::kError ? errorStream : outputStream; }

}  // namespace

void InitConsole() {
  signal(SIGPIPE, SIG_IGN);
  converter.SetUp(LocaleCodeset());
}

void WriteProgramText(Stream stream, std::string_view shiftJis, std::string_view thenAsIs) {
  ConsoleStream& out = TheStream(stream);
  out.Append(converter.Convert(shiftJis));
  if (!thenAsIs.empty()) out.Append(thenAsIs);
}

void WriteUserText(Stream stream, std::string_view bytes, Encoding) { TheStream(stream).Append(bytes); }

void Flush(Stream stream) { TheStream(stream).Flush(); }

bool ConsoleClosesAtExit() { return false; }

void WaitForKey() {}

// ---------------------------------------------------------------- command line

std::vector<Name> CommandLine(int argc, char** argv) {
  const bool utf8Locale = IsUtf8(LocaleCodeset());
  std::vector<Name> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    arguments.push_back({std::string(argument), utf8Locale && IsValidUtf8(argument) ? Encoding::kUtf8 : Encoding::kShiftJis});
  }
  return arguments;
}

}  // namespace kisscut
