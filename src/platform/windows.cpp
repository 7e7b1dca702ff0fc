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
  static HANDLE Of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
  static Directory At(std::wstring path);
  // The full path of `directory`, or none for the directory current at the start.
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

Language UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH ? Language::kEnglish : Language::kJapanese;
}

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

bool primitive::Close(intptr_t handle) { return CloseHandle(HostAccess::Of(handle)) != 0; }

int64_t primitive::ReadOnce(intptr_t handle, void* data, size_t size) {
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, kMostPerCall));
  if (!ReadFile(HostAccess::Of(handle), data, asked, &got, nullptr)) return -1;
  return got;
}

uint64_t primitive::SkipRegular(intptr_t handle, uint64_t size) {
  LARGE_INTEGER position{};
  LARGE_INTEGER length{};
  if (!SetFilePointerEx(HostAccess::Of(handle), LARGE_INTEGER{}, &position, FILE_CURRENT) ||
      !GetFileSizeEx(HostAccess::Of(handle), &length)) {
    return 0;
  }
  const uint64_t left = position.QuadPart < length.QuadPart ? static_cast<uint64_t>(length.QuadPart - position.QuadPart) : 0;
  LARGE_INTEGER step{};
  step.QuadPart = static_cast<LONGLONG>(std::min(size, left));
  return SetFilePointerEx(HostAccess::Of(handle), step, nullptr, FILE_CURRENT) ? static_cast<uint64_t>(step.QuadPart) : 0;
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

// True when `directory` is `set` or lies below it, both taken with their
// links followed.
bool LiesIn(const File& directory, const std::wstring& set) {
  const std::optional<std::wstring> inner = FinalPath(directory);
  const std::optional<std::wstring> outer = FinalPath(OpenForAttributes(set, 0));
  if (!inner || !outer || inner->size() < outer->size()) return false;
  const std::wstring_view head = std::wstring_view(*inner).substr(0, outer->size());
  const bool atBoundary = inner->size() == outer->size() || outer->back() == L'\\' ||
                          (*inner)[outer->size()] == L'\\';
  return atBoundary && SameName(head, *outer);
}

// The attributes that a replaced output passes on to the file replacing it.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether the file at output `path` may be replaced, and the attributes the
// file replacing it takes: those of the existing output, or those of any new
// file when there is none. It may not when it is no regular file (a link or
// other reparse point, a directory, a device), it is read-only, or it is one
// of `inputs`.
OutputResult Replaceable(const std::wstring& path, std::span<const FileId> inputs, std::optional<uint32_t>& like) {
  const File existing = OpenForAttributes(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!existing.IsOpen()) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? OutputResult::kWritten : OutputResult::kCannotCreate;
  }
  const auto information = Information(existing);
  if (!information) return OutputResult::kCannotCreate;
  constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (GetFileType(HostAccess::Of(existing)) != FILE_TYPE_DISK || (information->dwFileAttributes & kNoFile) != 0) {
    return OutputResult::kNotAFile;
  }
  if ((information->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return OutputResult::kReadOnly;
  if (std::find(inputs.begin(), inputs.end(), IdOf(*information)) != inputs.end()) return OutputResult::kAnInput;
  like = information->dwFileAttributes & kKeptAttributes;
  return OutputResult::kWritten;
}

bool WriteBytes(HANDLE handle, const uint8_t* data, size_t size) {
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

// The full path of the file `name` in `directory`.
std::wstring PathIn(const Directory& directory, const std::wstring& name) {
  const std::wstring* path = HostAccess::PathOf(directory);
  return path != nullptr ? Join(*path, name) : name;
}

}  // namespace

File primitive::CreateNew(const Directory& directory, const HostString& name, std::optional<uint32_t> like,
                          bool& taken) {
  const DWORD attributes = like && *like != 0 ? *like : FILE_ATTRIBUTE_NORMAL;
  File file = HostAccess::Wrap(
      CreateFileW(PathIn(directory, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
  taken = !file.IsOpen() && GetLastError() == ERROR_FILE_EXISTS;
  return file;
}

// Small pieces are gathered, so that a cel's many short rows take few
// system calls.
bool primitive::WriteAll(const File& file, std::span<const Bytes> pieces) {
  constexpr size_t kGathered = 64 * 1024;
  const HANDLE handle = HostAccess::Of(file);
  std::vector<uint8_t> gathered;
  for (const Bytes& piece : pieces) {
    if (gathered.size() + piece.size() > kGathered) {
      if (!WriteBytes(handle, gathered.data(), gathered.size())) return false;
      gathered.clear();
    }
    if (piece.size() > kGathered) {
      if (!WriteBytes(handle, piece.data(), piece.size())) return false;
    } else {
      gathered.insert(gathered.end(), piece.begin(), piece.end());
    }
  }
  return WriteBytes(handle, gathered.data(), gathered.size());
}

bool primitive::Rename(const Directory& directory, const HostString& from, const HostString& to, Existing existing) {
  const DWORD replace = existing == Existing::kReplace ? MOVEFILE_REPLACE_EXISTING : 0;
  return MoveFileExW(PathIn(directory, from).c_str(), PathIn(directory, to).c_str(), replace) != 0;
}

void primitive::Remove(const Directory& directory, const HostString& name) {
  DeleteFileW(PathIn(directory, name).c_str());
}

OutputResult WriteOutput(const Name& name, std::span<const Bytes> pieces, const Directory& set,
                         std::span<const FileId> inputs, Existing existing) {
  const std::optional<std::wstring> host = HostPath(name);
  // A `:` past the drive would name a stream of another file.
  if (!host || IsRooted(*host) || host->find(L':', HasDrive(*host) ? 2 : 0) != std::wstring::npos) {
    return OutputResult::kNoFileName;
  }
  const std::wstring* setPath = HostAccess::PathOf(set);
  const std::optional<FullPath> output = Full(setPath != nullptr ? AgainstBase(*host, *setPath) : *host);
  if (!output) return OutputResult::kNoFileName;
  // Held open without FILE_SHARE_DELETE until the rename, so that the
  // directory cannot be renamed or removed between the check and the write.
  const std::wstring directoryPath(output->Directory());
  const File directory = HostAccess::Wrap(CreateFileW(directoryPath.c_str(), FILE_READ_ATTRIBUTES,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!directory.IsOpen()) return OutputResult::kNoDirectory;
  if (!LiesIn(directory, setPath != nullptr ? *setPath : L".")) return OutputResult::kOutsideSet;
  // Windows file names ignore case: one look tells whether any file of that
  // name is there.
  if (existing == Existing::kKeep && GetFileAttributesW(output->path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return OutputResult::kExists;
  }
  std::optional<uint32_t> like;
  if (const OutputResult result = Replaceable(output->path, inputs, like); result != OutputResult::kWritten) {
    return result;
  }
  const std::wstring leaf = output->path.substr(directoryPath.size());
  return primitive::WriteByRename(HostAccess::At(directoryPath), leaf, like, pieces, existing);
}

// ---------------------------------------------------------------- console

namespace {

// The most one console or file write is asked to take.
constexpr size_t kMostPerWrite = 16 * 1024;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes text to a console through its Unicode interface; what cannot be
// written is dropped.
void SendWide(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min(text.size(), kMostPerWrite));
    if (!WriteConsoleW(handle, text.data(), asked, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

// One of the two streams, and whether it is a console, found out at first use.
struct Channel {
  explicit Channel(DWORD which) : handle(GetStdHandle(which)), console(IsConsole(handle)) {}
  HANDLE handle;
  bool console;
  std::string shown;  // the last piece as a console shows it, in UTF-8
};

Channel& ChannelOf(Stream stream) {
  static Channel output{STD_OUTPUT_HANDLE};
  static Channel error{STD_ERROR_HANDLE};
  return stream == Stream::kError ? error : output;
}

}  // namespace

// Windows needs no locale for the console, and a closed pipe sends no signal:
// setting up is finding out which stream is a console.
void InitConsole() {
  ChannelOf(Stream::kError);
  ChannelOf(Stream::kOutput);
}

// A console holds what it is given in UTF-8 until it is sent; a file or a
// pipe takes the bytes as they are.
std::string_view primitive::Shown(Stream stream, const Piece& piece) {
  Channel& channel = ChannelOf(stream);
  if (!channel.console) return piece.bytes;
  // What does not convert is shown as a replacement character.
  channel.shown = Utf8(Widen(piece.bytes, CodePage(piece.encoding), 0).value_or(L""));
  return channel.shown;
}

void primitive::Send(Stream stream, std::string_view bytes) {
  const Channel& channel = ChannelOf(stream);
  if (channel.console) {
    SendWide(channel.handle, Widen(bytes, CP_UTF8, 0).value_or(L""));
  } else {
    WriteBytes(channel.handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

bool ConsoleClosesAtExit() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
         IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

void WaitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD record{};
  DWORD got = 0;
  while (ReadConsoleInputW(input, &record, 1, &got) && got == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace kisscut
