// Host layer for POSIX systems: paths with `/`, file names that tell case
// apart, descriptors and directories held open, and a console whose
// character set the locale gives.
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
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace kisscut {

namespace {

// How a directory is held: only for passing through it where the system can
// (O_PATH, O_SEARCH), otherwise for reading, which needs the right to list it.
#if defined(O_PATH) && !defined(KISSCUT_NO_O_PATH)
constexpr int kHeldDirectory = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH) && !defined(KISSCUT_NO_O_PATH)
constexpr int kHeldDirectory = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kHeldDirectory = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

// What the host layer reaches of its own classes.
struct HostAccess {
  static int Fd(const File& file) { return static_cast<int>(file.handle_); }
  static File Wrap(int fd) { return fd >= 0 ? File(fd) : File(); }
  static int Fd(const Directory& directory);
  // The directory open as `fd`, or one that is not held when `fd` is -1.
  static Directory Hold(int fd);
  static bool IsHeld(const Directory& directory) { return directory.held_ != nullptr; }
};

struct Directory::Held {
  File fd;
  mutable std::optional<FileId> id;  // known after the first Id(): a held directory stays the same one
};

int HostAccess::Fd(const Directory& directory) { return directory.held_ ? Fd(directory.held_->fd) : AT_FDCWD; }

Directory HostAccess::Hold(int fd) {
  Directory directory;
  if (fd >= 0) directory.held_ = std::make_unique<Directory::Held>(Directory::Held{Wrap(fd), std::nullopt});
  return directory;
}

Directory::Directory() = default;
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

Directory Directory::Current() { return HostAccess::Hold(open(".", kHeldDirectory)); }

namespace {

FileId IdOf(const struct stat& st) { return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

}  // namespace

FileId Directory::Id() const {
  if (held_ && held_->id) return *held_->id;
  struct stat st {};
  if (fstatat(HostAccess::Fd(*this), ".", &st, 0) != 0) return FileId{};
  if (held_) held_->id = IdOf(st);
  return IdOf(st);
}

// ---------------------------------------------------------------- primitives

namespace {

bool Stat(int fd, struct stat& st) { return fstat(fd, &st) == 0; }

}  // namespace

// A disk that ignores case (FAT, exFAT, one shared from Windows) may be
// mounted on any POSIX system: two names that differ only in ASCII case are
// taken for one.
HostString primitive::NameKey(const HostString& leaf, Encoding encoding) { return FoldAsciiCase(leaf, encoding); }

OutputResult primitive::WhyFailed(OutputResult otherwise) {
  if (errno == ENOSPC || errno == EDQUOT) return OutputResult::kDiskFull;
  if (errno == ENAMETOOLONG) return OutputResult::kNameTooLong;
  return otherwise;
}

bool primitive::Close(intptr_t handle) { return close(static_cast<int>(handle)) == 0; }

int64_t primitive::ReadOnce(intptr_t handle, void* data, size_t size) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle), data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

uint64_t primitive::SkipRegular(intptr_t handle, uint64_t size) {
  const int fd = static_cast<int>(handle);
  struct stat st {};
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0 || !Stat(fd, st)) return 0;
  const uint64_t left = at < st.st_size ? static_cast<uint64_t>(st.st_size - at) : 0;
  const uint64_t step = std::min(size, left);
  return lseek(fd, static_cast<off_t>(step), SEEK_CUR) < 0 ? 0 : step;
}

File primitive::CreateNew(const Directory& directory, const HostString& name, std::optional<uint32_t> like,
                          bool& taken) {
  File file = HostAccess::Wrap(openat(HostAccess::Fd(directory), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  taken = !file.IsOpen() && errno == EEXIST;
  if (file.IsOpen() && like && fchmod(HostAccess::Fd(file), static_cast<mode_t>(*like)) != 0) return File();
  return file;
}

namespace {

// Writes the pieces one after another, resuming wherever the host stopped
// short, until every byte is out or writing fails. The pieces are changed
// on the way.
bool WritePieces(int fd, std::span<iovec> pieces) {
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

}  // namespace

bool primitive::WriteAll(const File& file, std::span<const Bytes> pieces) {
  std::vector<iovec> vec;
  vec.reserve(pieces.size());
  for (const Bytes& piece : pieces) vec.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
  return WritePieces(HostAccess::Fd(file), vec);
}

bool primitive::Rename(const Directory& directory, const HostString& from, const HostString& to, Existing existing) {
  const int fd = HostAccess::Fd(directory);
  if (existing == Existing::kReplace) return renameat(fd, from.c_str(), fd, to.c_str()) == 0;
#if defined(RENAME_NOREPLACE)
  if (renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Where the system cannot rename without replacing: a second name, which
  // is never given over a file, then the first one removed.
  if (linkat(fd, from.c_str(), fd, to.c_str(), 0) != 0) return false;
  unlinkat(fd, from.c_str(), 0);
  return true;
}

void primitive::Remove(const Directory& directory, const HostString& name) {
  unlinkat(HostAccess::Fd(directory), name.c_str(), 0);
}

// ---------------------------------------------------------------- files

FileId File::Id() const {
  struct stat st {};
  return Stat(HostAccess::Fd(*this), st) ? IdOf(st) : FileId{};
}

int64_t File::RegularLength() const {
  struct stat st {};
  if (!Stat(HostAccess::Fd(*this), st) || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// ---------------------------------------------------------------- paths

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entries of directory `at` whose names, read in `encoding` as `name`
// is, equal `name` ignoring ASCII case. Listing needs the right to read the
// directory: none when it may not.
std::vector<std::string> EntriesIgnoringCase(int at, std::string_view name, Encoding encoding) {
  std::vector<std::string> matches;
  const int fd = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return matches;
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
  if (!dir) {
    close(fd);
    return matches;
  }
  while (const dirent* entry = readdir(dir.get())) {
    if (EqualIgnoringAsciiCase(entry->d_name, name, encoding)) matches.emplace_back(entry->d_name);
  }
  return matches;
}

// The single entry of directory `at` whose name equals `name` ignoring
// ASCII case, or "" when there is none or more than one.
std::string SingleMatchIgnoringCase(int at, std::string_view name, Encoding encoding) {
  std::vector<std::string> matches = EntriesIgnoringCase(at, name, encoding);
  return matches.size() == 1 ? std::move(matches.front()) : std::string();
}

// Opens `component` of directory `at` with `flags`; when it does not exist
// as written, the one entry that matches it ignoring case.
int OpenComponent(int at, const std::string& component, Encoding encoding, int flags) {
  const int fd = openat(at, component.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const std::string match = SingleMatchIgnoringCase(at, component, encoding);
  return match.empty() ? -1 : openat(at, match.c_str(), flags);
}

// The directory that holds the last component of host path `path`,
// resolved against `base` one component at a time and held, and that
// component. Nothing when a directory on the way cannot be opened.
std::optional<std::pair<Directory, std::string>> ParentOf(const std::string& path, Encoding encoding,
                                                           const Directory& base) {
  const size_t slash = path.rfind('/');
  const bool rooted = path.front() == '/';
  Directory at = HostAccess::Hold(rooted ? open("/", kHeldDirectory) : openat(HostAccess::Fd(base), ".", kHeldDirectory));
  if (!HostAccess::IsHeld(at)) return std::nullopt;
  if (slash == std::string::npos) return std::pair{std::move(at), path};
  for (size_t start = rooted ? 1 : 0; start < slash;) {
    const size_t end = std::min(path.find('/', start), slash);
    if (end > start) {
      at = HostAccess::Hold(OpenComponent(HostAccess::Fd(at), path.substr(start, end - start), encoding, kHeldDirectory));
      if (!HostAccess::IsHeld(at)) return std::nullopt;
    }
    start = end + 1;
  }
  return std::pair{std::move(at), path.substr(slash + 1)};
}

}  // namespace

Input OpenInput(const Name& path, const Directory& base, InputKind kind) {
  const std::optional<std::string> host = SlashedPath(path);
  if (!host) return {};
  auto parent = ParentOf(*host, path.encoding, base);
  if (!parent) return {};
  // A pipe opened without O_NONBLOCK waits for a writer; a regular file
  // reads alike either way.
  const bool regular = kind == InputKind::kRegularFile;
  const int flags = O_RDONLY | O_CLOEXEC | (regular ? O_NONBLOCK : 0);
  File file = HostAccess::Wrap(OpenComponent(HostAccess::Fd(parent->first), parent->second, path.encoding, flags));
  if (!file.IsOpen()) return {};
  struct stat st {};
  if (!Stat(HostAccess::Fd(file), st)) return {};
  if (regular ? !S_ISREG(st.st_mode) : S_ISDIR(st.st_mode)) {
    Input refused;
    refused.notRegular = regular;
    return refused;
  }
  return {std::move(file), std::move(parent->first), std::move(parent->second), path.encoding};
}

// ---------------------------------------------------------------- outputs

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when directory `inner` is `outer` or lies below it: walking up from
// it reaches `outer` before the root.
bool LiesIn(int inner, int outer) {
  struct stat top {};
  struct stat at {};
  if (fstatat(outer, ".", &top, 0) != 0 || !Stat(inner, at)) return false;
  File walk;
  int fd = inner;
  for (;;) {
    if (SameFile(at, top)) return true;
    File parent = HostAccess::Wrap(openat(fd, "..", kHeldDirectory));
    struct stat up {};
    if (!parent.IsOpen() || !Stat(HostAccess::Fd(parent), up) || SameFile(up, at)) return false;
    walk = std::move(parent);
    fd = HostAccess::Fd(walk);
    at = up;
  }
}

}  // namespace

namespace {

// Where an output goes: its directory, held, and its name there.
struct Place {
  std::optional<Directory> below;  // none: the set's own directory
  std::string leaf;
};

// Finds where the output `name` goes: kWritten when it goes into `set` or
// below it, or why not. Its directory is looked up once, links followed,
// and held from here on.
OutputResult Locate(const Name& name, const Directory& set, Place& place) {
  const std::optional<std::string> host = SlashedPath(name);
  if (!host || host->front() == '/') return OutputResult::kNoFileName;
  const size_t slash = host->rfind('/');
  place.leaf = host->substr(slash + 1);
  if (slash == std::string::npos) return OutputResult::kWritten;
  const int setFd = HostAccess::Fd(set);
  place.below = HostAccess::Hold(openat(setFd, host->substr(0, slash).c_str(), kHeldDirectory));
  if (!HostAccess::IsHeld(*place.below)) return primitive::WhyFailed(OutputResult::kNoDirectory);
  return LiesIn(HostAccess::Fd(*place.below), setFd) ? OutputResult::kWritten : OutputResult::kOutsideSet;
}

}  // namespace

OutputResult WriteOutput(const Name& name, std::span<const Bytes> pieces, const Directory& set, RunFiles& files,
                         Existing existing) {
  Place place;
  OutputFacts facts{.place = Locate(name, set, place)};
  if (facts.place == OutputResult::kWritten && place.leaf.size() > kLongestFileName) {
    facts.place = OutputResult::kNameTooLong;
  }
  if (facts.place != OutputResult::kWritten) return DecideOutput(name, facts, existing);
  const Directory& directory = place.below ? *place.below : set;
  const int at = HostAccess::Fd(directory);
  // The link itself is looked at, never what it leads to.
  struct stat there {};
  const bool exists = fstatat(at, place.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  const bool unknown = !exists && errno != ENOENT;
  const OutputResult unlooked = unknown ? primitive::WhyFailed(OutputResult::kCannotCreate) : OutputResult::kWritten;
  Entry entry = EntryOf(directory.Id(), place.leaf, name.encoding);
  facts.among = AmongRunFiles(files, entry, exists ? std::optional(IdOf(there)) : std::nullopt);
  facts.present = existing == Existing::kLeave && (exists || !EntriesIgnoringCase(at, place.leaf, name.encoding).empty());
  if (unknown) {
    facts.entry = unlooked;
  } else if (exists && !S_ISREG(there.st_mode)) {
    facts.entry = OutputResult::kNotAFile;
  } else if (exists && (there.st_mode & 0222) == 0) {
    facts.entry = OutputResult::kReadOnly;
  }
  if (const OutputResult decided = DecideOutput(name, facts, existing); decided != OutputResult::kWritten) {
    return decided;
  }
  const std::optional<uint32_t> like = exists ? std::optional<uint32_t>(there.st_mode & 0777) : std::nullopt;
  const OutputResult result = primitive::WriteByRename(directory, place.leaf, like, pieces, existing);
  if (result == OutputResult::kWritten) files.outputs.insert(std::move(entry));
  return result;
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
// converted once and kept by what it holds.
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
    if (!open_) return text;
    const auto known = std::find_if(converted_.begin(), converted_.end(), [text](const auto& c) { return c.first == text; });
    if (known != converted_.end()) return known->second;
    return converted_.emplace_back(std::string(text), Conversion(text)).second;
  }

 private:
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
  std::vector<std::pair<std::string, std::string>> converted_;  // each text converted, and what it became
};

Converter converter;

}  // namespace

void InitConsole() {
  // A closed pipe, or a file grown to the size limit, makes the write fail
  // instead of ending the run: an output that cannot be written says so and
  // the run goes on.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  converter.SetUp(LocaleCodeset());
}

std::string_view primitive::Shown(Stream, const Piece& piece) {
  return piece.own ? converter.Convert(piece.bytes) : piece.bytes;
}

void primitive::Send(Stream stream, std::string_view bytes) {
  iovec piece{const_cast<char*>(bytes.data()), bytes.size()};
  WritePieces(stream == Stream::kError ? STDERR_FILENO : STDOUT_FILENO, std::span(&piece, 1));
}

bool ConsoleClosesAtExit() { return false; }

void WaitForKey() {}

// ---------------------------------------------------------------- language

Language UserLanguage() {
  std::string locale;
  if (const char* resolved = std::setlocale(LC_MESSAGES, ""); resolved != nullptr) {
    locale = resolved;
  } else {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
  }
  return locale.starts_with("en") ? Language::kEnglish : Language::kJapanese;
}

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
