// Host layer for Windows: the command line, files, directories and the
// console through the Win32 API, with its wide-character calls throughout.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kisscut {

// File's handle_ holds a HANDLE; its kNone is INVALID_HANDLE_VALUE, what
// CreateFileW returns when it fails.
struct HostAccess {
  static File Wrap(HANDLE handle) { return File(reinterpret_cast<intptr_t>(handle)); }
  static HANDLE Of(const File& file) { return reinterpret_cast<HANDLE>(file.handle_); }
  static Directory At(std::wstring path);
  // The full path of `directory`, or none for the directory current at the time.
  static const std::wstring* PathOf(const Directory& directory);
};

// ---------------------------------------------------------------- text

namespace {

UINT CodePage(Encoding encoding) { return encoding == Encoding::kShiftJis ? 932 : CP_UTF8; }

// `bytes` in UTF-16 from `codePage`. With MB_ERR_INVALID_CHARS in `flags`,
// nothing when a byte sequence stands for no character there; without, such
// a sequence becomes a replacement character.
std::optional<std::wstring> Widen(std::string_view bytes, UINT codePage, DWORD flags) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length);
  return wide;
}

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// What a Windows call that fills a buffer gives: `call(buffer, size)` returns
// the length written, or the size it needs when the buffer is too small, or
// 0 when it fails. The buffer is grown once as asked.
template <typename Call>
std::optional<std::wstring> Filled(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
  if (length >= text.size()) {
    text.resize(length);
    length = call(text.data(), static_cast<DWORD>(text.size()));
  }
  if (length == 0 || length >= text.size()) return std::nullopt;
  text.resize(length);
  return text;
}

}  // namespace

std::vector<Name> CommandLine(int argc, wchar_t** argv) {
  std::vector<Name> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back({Utf8(argv[i]), Encoding::kUtf8});
  return arguments;
}

// ---------------------------------------------------------------- paths

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool HasDrive(std::wstring_view path) { return path.size() >= 2 && path[1] == L':' && IsLetter(path[0]); }

// A path that begins at a root: `\x`, `X:\x`, `\\server\share\x`.
bool IsRooted(std::wstring_view path) {
  return (!path.empty() && IsSeparator(path[0])) || (HasDrive(path) && path.size() > 2 && IsSeparator(path[2]));
}

bool SameLetter(wchar_t a, wchar_t b) { return (a | 0x20) == (b | 0x20); }

// The name as a Windows path: its last component trimmed (FilePath), in UTF-16
// from its encoding. Nothing when it names no file or does not convert.
std::optional<std::wstring> HostPath(const Name& name) {
  const std::optional<std::string> path = FilePath(name.bytes, name.encoding);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return Widen(*path, CodePage(name.encoding), MB_ERR_INVALID_CHARS);
}

// `path` after `directory`, with one `\` between them.
std::wstring Join(std::wstring_view directory, std::wstring_view path) {
  std::wstring joined(directory);
  const bool separated = joined.empty() || IsSeparator(joined.back()) || (!path.empty() && IsSeparator(path[0]));
  if (!separated) joined.push_back(L'\\');
  return joined.append(path);
}

// What a path that begins with `\` is resolved against: the drive `X:` or
// the `\\server\share` of full path `directory`.
std::wstring_view RootOf(std::wstring_view directory) {
  if (HasDrive(directory)) return directory.substr(0, 2);
  size_t end = directory.find(L'\\', 2);  // after the server
  if (end != std::wstring_view::npos) end = directory.find(L'\\', end + 1);  // after the share
  return directory.substr(0, end);
}

// The current directory of drive `letter` while the process is on another
// drive, as Windows keeps it: the variable `=X:`, or the drive's root.
std::wstring DriveDirectory(wchar_t letter) {
  const wchar_t variable[] = {L'=', letter, L':', L'\0'};
  return Filled([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(variable, buffer, size); })
      .value_or(std::wstring{letter, L':', L'\\'});
}

// `path` made independent of the process's current directory and drive by
// resolving it against full path `base`. A drive-relative `X:name` on base's
// drive is resolved against base; on another drive against that drive's
// current directory, which entering a directory does not change.
std::wstring AgainstBase(std::wstring_view path, std::wstring_view base) {
  if (IsRooted(path) && HasDrive(path)) return std::wstring(path);
  if (IsRooted(path)) return path.size() > 1 && IsSeparator(path[1]) ? std::wstring(path) : Join(RootOf(base), path);
  if (!HasDrive(path)) return Join(base, path);
  if (HasDrive(base) && SameLetter(base[0], path[0])) return Join(base, path.substr(2));
  return Join(DriveDirectory(path[0]), path.substr(2));
}

// A full path, as GetFullPathNameW makes it (`\` between its components).
struct FullPath {
  std::wstring path;
  // Up to its last component, with the `\` before it: `C:\sets\` of
  // `C:\sets\SET.TXT`, `C:\` of `C:\SET.TXT`.
  std::wstring_view Directory() const { return std::wstring_view(path).substr(0, path.rfind(L'\\') + 1); }
};

std::optional<FullPath> Full(const std::wstring& path) {
  auto full = Filled([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
  if (!full) return std::nullopt;
  return FullPath{std::move(*full)};
}

}  // namespace

// ---------------------------------------------------------------- files

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseHandle(HostAccess::Of(*this));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

File::~File() {
  if (IsOpen()) CloseHandle(HostAccess::Of(*this));
}

namespace {

// The most one ReadFile or WriteFile call is asked to move.
constexpr DWORD kMostPerCall = 1u << 30;

std::optional<BY_HANDLE_FILE_INFORMATION> Information(const File& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HostAccess::Of(file), &information)) return std::nullopt;
  return information;
}

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

// The attributes of a file on a disk; devices and pipes have none.
std::optional<DWORD> DiskAttributes(const File& file) {
  if (GetFileType(HostAccess::Of(file)) != FILE_TYPE_DISK) return std::nullopt;
  const auto information = Information(file);
  return information ? std::optional(information->dwFileAttributes) : std::nullopt;
}

bool IsDirectory(const File& file) {
  const std::optional<DWORD> attributes = DiskAttributes(file);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegular(const File& file) {
  const std::optional<DWORD> attributes = DiskAttributes(file);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

size_t File::Read(void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size - done, kMostPerCall));
    if (!ReadFile(HostAccess::Of(*this), out + done, asked, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

uint64_t File::Skip(uint64_t size) {
  const int64_t length = RegularLength();
  LARGE_INTEGER position{};
  if (length >= 0 && SetFilePointerEx(HostAccess::Of(*this), LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    const uint64_t left = position.QuadPart < length ? static_cast<uint64_t>(length - position.QuadPart) : 0;
    LARGE_INTEGER step{};
    step.QuadPart = static_cast<LONGLONG>(std::min(size, left));
    return SetFilePointerEx(HostAccess::Of(*this), step, nullptr, FILE_CURRENT) ? static_cast<uint64_t>(step.QuadPart)
                                                                                : 0;
  }
  uint8_t dropped[16 * 1024];
  uint64_t passed = 0;
  while (passed < size) {
    const size_t asked = static_cast<size_t>(std::min<uint64_t>(size - passed, sizeof dropped));
    const size_t got = Read(dropped, asked);
    passed += got;
    if (got < asked) break;
  }
  return passed;
}

FileId File::Id() const {
  const auto information = Information(*this);
  return information ? IdOf(*information) : FileId{};
}

int64_t File::RegularLength() const {
  LARGE_INTEGER length{};
  if (!IsRegular(*this) || !GetFileSizeEx(HostAccess::Of(*this), &length)) return -1;
  return length.QuadPart;
}

// ---------------------------------------------------------------- directories

// A directory is held as its full path: Windows resolves a full path the same
// wherever the process has gone since.
struct Directory::Held {
  std::wstring path;
};

Directory::Directory() = default;
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

Directory HostAccess::At(std::wstring path) {
  Directory directory;
  directory.held_ = std::make_unique<Directory::Held>(Directory::Held{std::move(path)});
  return directory;
}

const std::wstring* HostAccess::PathOf(const Directory& directory) {
  return directory.held_ ? &directory.held_->path : nullptr;
}

Directory Directory::Current() {
  std::optional<std::wstring> path =
      Filled([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
  return path ? HostAccess::At(std::move(*path)) : Directory();
}

bool Enter(const Directory& directory) {
  const std::wstring* path = HostAccess::PathOf(directory);
  return path == nullptr || SetCurrentDirectoryW(path->c_str());
}

Input OpenInput(const Name& path, const Directory& base) {
  const std::optional<std::wstring> host = HostPath(path);
  if (!host) return {};
  const std::wstring* basePath = HostAccess::PathOf(base);
  const std::optional<FullPath> full = Full(basePath != nullptr ? AgainstBase(*host, *basePath) : *host);
  if (!full) return {};
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  File file = HostAccess::Wrap(CreateFileW(full->path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen() || IsDirectory(file)) return {};
  return {std::move(file), HostAccess::At(std::wstring(full->Directory()))};
}

// ---------------------------------------------------------------- outputs

namespace {

// The full path of output `name`, or nothing when it is refused: absolute,
// naming no file, not convertible, or with a `:` past its drive (that would
// name a stream of another file).
std::optional<FullPath> OutputPath(const Name& name) {
  const std::optional<std::wstring> host = HostPath(name);
  if (!host || IsRooted(*host) || host->find(L':', HasDrive(*host) ? 2 : 0) != std::wstring::npos) return std::nullopt;
  return Full(*host);
}

// Opens `path` to read its attributes only. FILE_FLAG_BACKUP_SEMANTICS lets a
// directory open too.
File OpenForAttributes(const std::wstring& path, DWORD flags) {
  return HostAccess::Wrap(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

// The path of an open file or directory with every link followed, in the
// form `\\?\X:\...` or `\\?\UNC\server\share\...`.
std::optional<std::wstring> FinalPath(const File& file) {
  return Filled([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(HostAccess::Of(file), buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

// Compares as Windows compares file names: ignoring case.
bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// True when `directory` is the current directory or lies below it, both
// taken with their links followed.
bool LiesInCurrentDirectory(const File& directory) {
  const std::optional<std::wstring> inner = FinalPath(directory);
  const std::optional<std::wstring> current = FinalPath(OpenForAttributes(L".", 0));
  if (!inner || !current || inner->size() < current->size()) return false;
  const std::wstring_view head = std::wstring_view(*inner).substr(0, current->size());
  const bool atBoundary = inner->size() == current->size() || current->back() == L'\\' ||
                          (*inner)[current->size()] == L'\\';
  return atBoundary && SameName(head, *current);
}

// The attributes that a replaced output passes on to the file replacing it.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The attributes for the file that becomes output `path`: those of the
// existing output, or those of any new file when there is none. Nothing when
// the existing file may not be replaced: it is no regular file (a link or
// other reparse point, a directory, a device), it is read-only, or it is one
// of `inputs`.
std::optional<DWORD> ReplacementAttributes(const std::wstring& path, std::span<const FileId> inputs) {
  const File existing = OpenForAttributes(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!existing.IsOpen()) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return FILE_ATTRIBUTE_NORMAL;
    return std::nullopt;
  }
  const auto information = Information(existing);
  constexpr DWORD kRefused =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
  if (GetFileType(HostAccess::Of(existing)) != FILE_TYPE_DISK || !information ||
      (information->dwFileAttributes & kRefused) != 0 ||
      std::find(inputs.begin(), inputs.end(), IdOf(*information)) != inputs.end()) {
    return std::nullopt;
  }
  const DWORD kept = information->dwFileAttributes & kKeptAttributes;
  return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

bool WriteAll(HANDLE handle, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(std::min<size_t>(size, kMostPerCall)), &written, nullptr) ||
        written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Writes the pieces one after another; small ones are gathered so that a
// cel's many short rows take few system calls.
bool WritePieces(HANDLE handle, std::span<const Bytes> pieces) {
  constexpr size_t kGathered = 64 * 1024;
  std::vector<uint8_t> gathered;
  for (const Bytes& piece : pieces) {
    if (gathered.size() + piece.size() > kGathered) {
      if (!WriteAll(handle, gathered.data(), gathered.size())) return false;
      gathered.clear();
    }
    if (piece.size() > kGathered) {
      if (!WriteAll(handle, piece.data(), piece.size())) return false;
    } else {
      gathered.insert(gathered.end(), piece.begin(), piece.end());
    }
  }
  return WriteAll(handle, gathered.data(), gathered.size());
}

// The new file an output's bytes go to, beside the output, under the first
// temporary name that is free. It is removed when it ends, unless it has
// taken the output's name.
class Temporary {
 public:
  // Creates the file for output `output` with `attributes`.
  Temporary(const std::wstring& output, DWORD attributes) {
    const long process = static_cast<long>(GetCurrentProcessId());
    for (int attempt = 0; attempt < kTemporaryNames && !file_.IsOpen(); ++attempt) {
      path_ = output + Widen(TemporarySuffix(process, attempt), CP_UTF8, 0).value_or(L"");
      file_ = HostAccess::Wrap(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
      if (!file_.IsOpen() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    created_ = file_.IsOpen();
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    file_ = File();
    if (created_ && !placed_) DeleteFileW(path_.c_str());
  }

  bool Write(std::span<const Bytes> pieces) { return file_.IsOpen() && WritePieces(HostAccess::Of(file_), pieces); }

  // Closes the file and gives it the name `output` in one rename, replacing
  // what was there.
  bool Place(const std::wstring& output) {
    file_ = File();
    placed_ = created_ && MoveFileExW(path_.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    return placed_;
  }

 private:
  std::wstring path_;
  File file_;
  bool created_ = false;
  bool placed_ = false;
};

}  // namespace

bool WriteOutput(const Name& name, std::span<const Bytes> pieces, std::span<const FileId> inputs) {
  const std::optional<FullPath> output = OutputPath(name);
  if (!output) return false;
  // Held open without FILE_SHARE_DELETE until the rename, so that the
  // directory cannot be renamed or removed between the check and the write.
  const File directory = HostAccess::Wrap(CreateFileW(std::wstring(output->Directory()).c_str(), FILE_READ_ATTRIBUTES,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!directory.IsOpen() || !LiesInCurrentDirectory(directory)) return false;
  const std::optional<DWORD> attributes = ReplacementAttributes(output->path, inputs);
  if (!attributes) return false;
  Temporary temporary(output->path, *attributes);
  return temporary.Write(pieces) && temporary.Place(output->path);
}

// ---------------------------------------------------------------- console

namespace {

// The most one console or file write is asked to take.
constexpr size_t kMostPerWrite = 16 * 1024;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes bytes to a file or a pipe; what cannot be written is dropped.
void Send(HANDLE handle, std::string_view bytes) {
  WriteAll(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Writes text to a console through its Unicode interface; what cannot be
// written is dropped.
void Send(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min(text.size(), kMostPerWrite));
    if (!WriteConsoleW(handle, text.data(), asked, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

// Text held for a stream until the buffer fills or is flushed. A piece is
// never split between two writes, so a character is never split either.
template <typename Char>
class Buffer {
 public:
  static constexpr size_t kCapacity = 4096;

  void Add(HANDLE handle, std::basic_string_view<Char> text) {
    if (held_.size() + text.size() > kCapacity) Flush(handle);
    if (text.size() > kCapacity) {
      Send(handle, text);
    } else {
      held_.append(text);
    }
  }

  void Flush(HANDLE handle) {
    Send(handle, std::basic_string_view<Char>(held_));
    held_.clear();
  }

 private:
  std::basic_string<Char> held_;
};

// One of the two streams. A console is written through its Unicode interface,
// the text converted from its encoding; a file or a pipe takes the bytes as
// they are. Whatever the stream holds is written when the process ends
// normally.
class Channel {
 public:
  explicit Channel(DWORD which) : handle_(GetStdHandle(which)), console_(IsConsole(handle_)) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() { Flush(); }

  void Write(std::string_view text, UINT codePage) {
    if (console_) {
      // What does not convert is shown as a replacement character.
      wide_.Add(handle_, Widen(text, codePage, 0).value_or(L""));
    } else {
      bytes_.Add(handle_, text);
    }
  }

  void Flush() {
    if (console_) {
      wide_.Flush(handle_);
    } else {
      bytes_.Flush(handle_);
    }
  }

 private:
  HANDLE handle_;
  bool console_;
  Buffer<char> bytes_;
  Buffer<wchar_t> wide_;
};

// Both streams, set up at first use. The error stream is declared last, so
// that it is written out first when the process ends.
struct Console {
  Channel output{STD_OUTPUT_HANDLE};
  Channel error{STD_ERROR_HANDLE};
};

Channel& ChannelOf(Stream stream) {
  static Console console;
  return stream == Stream::kError ? console.error : console.output;
}

}  // namespace

// Windows needs no locale for the console, and a closed pipe sends no signal:
// setting up is finding out which stream is a console.
void InitConsole() { ChannelOf(Stream::kError); }

void WriteProgramText(Stream stream, std::string_view shiftJis, std::string_view thenAsIs) {
  Channel& channel = ChannelOf(stream);
  channel.Write(shiftJis, CodePage(Encoding::kShiftJis));
  // Digits and signs, the same in every code page.
  channel.Write(thenAsIs, CodePage(Encoding::kShiftJis));
}

void WriteUserText(Stream stream, std::string_view bytes, Encoding encoding) {
  ChannelOf(stream).Write(bytes, CodePage(encoding));
}

void Flush(Stream stream) { ChannelOf(stream).Flush(); }

bool ConsoleClosesAtExit() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
         IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

void WaitForKey() {
  // What the streams hold (the line that asks for the key) is shown first.
  Flush(Stream::kOutput);
  Flush(Stream::kError);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD record{};
  DWORD got = 0;
  while (ReadConsoleInputW(input, &record, 1, &got) && got == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace kisscut
