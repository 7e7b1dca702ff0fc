// Host layer for Windows: the command line, files, directories and the
// console through the Win32 API, with its wide-character calls throughout.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// The system's uppercasing of one UTF-16 unit (ntdll; declared only for drivers).
extern "C" NTSYSAPI WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR character);

namespace kisscut {

// File's handle_ holds a HANDLE; its kNone is INVALID_HANDLE_VALUE, what
// CreateFileW returns when it fails.
struct HostAccess {
  static File Wrap(HANDLE handle) { return File(reinterpret_cast<intptr_t>(handle)); }
  static HANDLE Of(const File& file) { return reinterpret_cast<HANDLE>(file.handle_); }
  static HANDLE Of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
  // The directory open as `handle`, reached by full path `path`; not held
  // when the handle is not open.
  static Directory Hold(File handle, std::wstring path);
  using Held = Directory::Held;
  // How `directory` is held, or none when it stands for the current directory.
  static const Held* HeldOf(const Directory& directory);
};

using Held = HostAccess::Held;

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

OutputResult primitive::WhyFailed(OutputResult otherwise) {
  const DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return OutputResult::kDiskFull;
  if (error == ERROR_FILENAME_EXCED_RANGE) return OutputResult::kNameTooLong;
  if (error == ERROR_INVALID_NAME) return OutputResult::kNoFileName;
  return otherwise;
}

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

// A directory is held open, and what lies in it is opened from its handle:
// whatever is renamed meanwhile, a name is looked up in the directory held.
// It is not shared for deletion, so that while it is held it cannot be
// renamed or removed. Its full path, as it was reached, is kept for the
// names with `..`, a drive or a root, which are resolved against it.
struct Directory::Held {
  File handle;
  std::wstring path;  // ending in `\`
};

Directory::Directory() = default;
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

namespace {

constexpr DWORD kDirectoryAccess = FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kNotForDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring WithSeparator(std::wstring path) {
  if (path.empty() || !IsSeparator(path.back())) path.push_back(L'\\');
  return path;
}

// Opens `name`, a path relative to the directory `handle`, the way
// CreateFileW would open it by its full path, for synchronous reads and
// writes. Not open when it cannot be, and GetLastError then tells why.
File OpenIn(HANDLE handle, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition, ULONG options,
            ULONG attributes = 0) {
  constexpr size_t kLongestName = 32767;  // what a UNICODE_STRING holds
  if (name.size() > kLongestName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return File();
  }
  UNICODE_STRING object{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                        static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<wchar_t*>(name.data())};
  OBJECT_ATTRIBUTES where;
  InitializeObjectAttributes(&where, &object, OBJ_CASE_INSENSITIVE, handle, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE opened = INVALID_HANDLE_VALUE;
  const NTSTATUS result = NtCreateFile(&opened, access | SYNCHRONIZE, &where, &status, nullptr, attributes, share,
                                       disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(result)) {
    SetLastError(RtlNtStatusToDosError(result));
    return File();
  }
  return HostAccess::Wrap(opened);
}

}  // namespace

Directory HostAccess::Hold(File handle, std::wstring path) {
  Directory directory;
  if (handle.IsOpen()) {
    directory.held_ = std::make_unique<Held>(Held{std::move(handle), WithSeparator(std::move(path))});
  }
  return directory;
}

const Held* HostAccess::HeldOf(const Directory& directory) { return directory.held_.get(); }

namespace {

// The directory at full path `path`, held; not held when it is none.
Directory DirectoryAt(const std::wstring& path) {
  File handle = HostAccess::Wrap(CreateFileW(path.c_str(), kDirectoryAccess, kNotForDeletion, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!IsDirectory(handle)) return Directory();
  return HostAccess::Hold(std::move(handle), path);
}

// `directory` itself, or, when it stands for the current directory, that
// one held; `current` holds it.
const Held* HeldOrCurrent(const Directory& directory, Directory& current) {
  if (const Held* held = HostAccess::HeldOf(directory)) return held;
  current = Directory::Current();
  return HostAccess::HeldOf(current);
}

// The directory at full path `path` (ending in `\`), held. Reached from
// `base`'s handle when the path lies below base's; by the full path
// otherwise.
Directory Reach(const std::wstring& path, const Held& base) {
  if (!path.starts_with(base.path)) return DirectoryAt(path);
  const HANDLE at = HostAccess::Of(base.handle);
  if (path.size() == base.path.size()) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), at, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      return Directory();
    }
    return HostAccess::Hold(HostAccess::Wrap(copy), path);
  }
  const std::wstring_view below = std::wstring_view(path).substr(base.path.size(), path.size() - base.path.size() - 1);
  return HostAccess::Hold(
      OpenIn(at, below, kDirectoryAccess, kNotForDeletion, FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT),
      path);
}

}  // namespace

Directory Directory::Current() {
  std::optional<std::wstring> path =
      Filled([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
  return path ? DirectoryAt(WithSeparator(std::move(*path))) : Directory();
}

FileId Directory::Id() const {
  Directory current;
  const Held* held = HeldOrCurrent(*this, current);
  return held != nullptr ? held->handle.Id() : FileId{};
}

namespace {

// Whether an open input is refused for what it is: a directory, or of kind
// kRegularFile anything that is no regular file (a device, a pipe, a
// console).
bool IsRefused(const File& file, InputKind kind) {
  return IsDirectory(file) || (kind == InputKind::kRegularFile && !IsRegular(file));
}

Input Refused(InputKind kind) {
  Input refused;
  refused.notRegular = kind == InputKind::kRegularFile;
  return refused;
}

}  // namespace

Input OpenInput(const Name& path, const Directory& base, InputKind kind) {
  const std::optional<std::wstring> host = HostPath(path);
  if (!host) return {};
  Directory current;
  const Held* from = HeldOrCurrent(base, current);
  if (from == nullptr) return {};
  const std::optional<FullPath> full = Full(AgainstBase(*host, from->path));
  if (!full) return {};
  const std::wstring leaf = full->path.substr(full->Directory().size());
  // A device (a pipe, say) lies in no directory of a disk: it is opened by
  // its name, and stands in the current directory.
  if (full->path.starts_with(L"\\\\.\\")) {
    File file = HostAccess::Wrap(CreateFileW(full->path.c_str(), GENERIC_READ, kAnyShare, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return {};
    if (IsRefused(file, kind)) return Refused(kind);
    return {std::move(file), Directory(), leaf, path.encoding};
  }
  Directory directory = Reach(std::wstring(full->Directory()), *from);
  const Held* held = HostAccess::HeldOf(directory);
  if (held == nullptr) return {};
  // A directory opens too, to be told apart from a name that is not there.
  File file = OpenIn(HostAccess::Of(held->handle), leaf, GENERIC_READ, kAnyShare, FILE_OPEN, 0);
  if (!file.IsOpen()) return {};
  if (IsRefused(file, kind)) return Refused(kind);
  return {std::move(file), std::move(directory), leaf, path.encoding};
}

// ---------------------------------------------------------------- outputs

namespace {

// Opens `path` to read its attributes only. FILE_FLAG_BACKUP_SEMANTICS lets a
// directory open too.
File OpenForAttributes(const std::wstring& path) {
  return HostAccess::Wrap(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kAnyShare, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path of an open file or directory with every link followed, in the
// form `\\?\X:\...` or `\\?\UNC\server\share\...`, without a `\` at its end.
std::optional<std::wstring> FinalPath(const File& file) {
  std::optional<std::wstring> path = Filled([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(HostAccess::Of(file), buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  if (path && !path->empty() && path->back() == L'\\') path->pop_back();
  return path;
}

// How much of final path `path` is its root: `\\?\X:` or
// `\\?\UNC\server\share`.
size_t RootLength(std::wstring_view path) {
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  if (!path.starts_with(kUnc)) return std::min<size_t>(path.size(), 6);
  size_t end = path.find(L'\\', kUnc.size());          // after the server
  if (end != std::wstring_view::npos) end = path.find(L'\\', end + 1);  // after the share
  return std::min(end, path.size());
}

// Final path `path` less its last component: what holds it.
void Up(std::wstring& path) { path.resize(std::max(path.rfind(L'\\'), RootLength(path))); }

// The identity of the directory at final path `path`.
std::optional<FileId> IdAt(const std::wstring& path) {
  const File directory = OpenForAttributes(path.size() <= RootLength(path) ? path + L'\\' : path);
  return directory.IsOpen() ? std::optional(directory.Id()) : std::nullopt;
}

// True when the directory with final path `path`, or one of the directories
// above it, is the directory `top`: compared by identity, for on a disk that
// tells case apart two names differing in case are two directories.
bool ReachesUp(std::wstring path, const FileId& top) {
  while (path.size() > RootLength(path)) {
    Up(path);
    const std::optional<FileId> id = IdAt(path);
    if (!id) return false;
    if (*id == top) return true;
  }
  return false;
}

// True when the directory `inner` is `set` or lies below it.
bool LiesIn(const Held& inner, const Held& set) {
  const FileId top = set.handle.Id();
  if (inner.handle.Id() == top) return true;
  const std::optional<std::wstring> path = FinalPath(inner.handle);
  return path && ReachesUp(*path, top);
}

// True when the open file `file` lies in the directory `directory` itself.
bool LiesDirectlyIn(const File& file, const Held& directory) {
  std::optional<std::wstring> path = FinalPath(file);
  if (!path) return false;
  Up(*path);
  return IdAt(*path) == directory.handle.Id();
}

// The attributes that a replaced output passes on to the file replacing it.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The entry `leaf` of `directory` itself, whatever it is, opened to be looked at.
File OpenEntry(const Held& directory, const std::wstring& leaf) {
  return OpenIn(HostAccess::Of(directory.handle), leaf, FILE_READ_ATTRIBUTES, kAnyShare, FILE_OPEN,
                FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
}

// What keeps the entry `leaf` of `directory` from being replaced (see
// OutputFacts::entry), and the attributes the file replacing it takes:
// those of the existing output, or those of any new file when there is
// none; `there` is its identity. It may not be replaced when it is no
// regular file (a link or other reparse point, a directory, a device) or it
// is read-only.
OutputResult Replaceable(const Held& directory, const std::wstring& leaf, std::optional<uint32_t>& like,
                         std::optional<FileId>& there) {
  const File file = OpenEntry(directory, leaf);
  if (!file.IsOpen()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? OutputResult::kWritten : primitive::WhyFailed(OutputResult::kCannotCreate);
  }
  const auto information = Information(file);
  if (!information) return OutputResult::kCannotCreate;
  there = IdOf(*information);
  constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (GetFileType(HostAccess::Of(file)) != FILE_TYPE_DISK || (information->dwFileAttributes & kNoFile) != 0) {
    return OutputResult::kNotAFile;
  }
  if ((information->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return OutputResult::kReadOnly;
  like = information->dwFileAttributes & kKeptAttributes;
  return OutputResult::kWritten;
}

// Whether anything is there under `leaf` in `directory`, or it cannot be told.
bool Present(const Held& directory, const std::wstring& leaf) {
  const File file = OpenEntry(directory, leaf);
  return file.IsOpen() || GetLastError() != ERROR_FILE_NOT_FOUND;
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

// How a directory that the outputs' primitives are given is held: always.
const Held& HeldDirectory(const Directory& directory) { return *HostAccess::HeldOf(directory); }

}  // namespace

File primitive::CreateNew(const Directory& directory, const HostString& name, std::optional<uint32_t> like,
                          bool& taken) {
  const DWORD attributes = like && *like != 0 ? *like : FILE_ATTRIBUTE_NORMAL;
  File file = OpenIn(HostAccess::Of(HeldDirectory(directory).handle), name, GENERIC_WRITE, 0, FILE_CREATE,
                     FILE_NON_DIRECTORY_FILE, attributes);
  const DWORD error = GetLastError();
  taken = !file.IsOpen() && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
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

// The new file is found again from the directory's handle, and takes its
// name there, named relative to that handle, only once it is seen to lie in
// that directory; a file already there under `to` is replaced only as
// `existing` says. (NtSetInformationFile takes the name as it is given;
// wine's SetFileInformationByHandle would make it a path from the current
// directory.)
bool primitive::Rename(const Directory& directory, const HostString& from, const HostString& to, Existing existing) {
  const Held& held = HeldDirectory(directory);
  const File file = OpenIn(HostAccess::Of(held.handle), from, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                           FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  if (!file.IsOpen() || !LiesDirectlyIn(file, held)) return false;
  const size_t nameBytes = to.size() * sizeof(wchar_t);
  // Never shorter than the structure itself, which the system asks of a
  // name of one character too.
  std::vector<uint8_t> buffer(std::max(sizeof(FILE_RENAME_INFO), offsetof(FILE_RENAME_INFO, FileName) + nameBytes));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = existing == Existing::kReplace;
  rename->RootDirectory = HostAccess::Of(held.handle);
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(to.begin(), to.end(), rename->FileName);
  IO_STATUS_BLOCK status{};
  return NT_SUCCESS(NtSetInformationFile(HostAccess::Of(file), &status, rename, static_cast<ULONG>(buffer.size()),
                                         FileRenameInformation));
}

void primitive::Remove(const Directory& directory, const HostString& name) {
  OpenIn(HostAccess::Of(HeldDirectory(directory).handle), name, DELETE, kAnyShare, FILE_OPEN,
         FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE);
}

// The name as the system's own uppercasing table gives it, by which the
// file systems and CompareStringOrdinal ignore case. The key cannot fold
// less than the disk does: NTFS and FAT take ä and Ä for one file, and a
// key that kept them apart would let one output replace the other. It never
// folds more than whole characters either: the name is in UTF-16 by now, so
// the bytes of a Shift-JIS character were never letters of their own.
HostString primitive::NameKey(const HostString& leaf, Encoding) {
  HostString key = leaf;
  std::transform(key.begin(), key.end(), key.begin(), RtlUpcaseUnicodeChar);
  return key;
}

namespace {

// Where an output goes: its directory, held, and its name there.
struct Place {
  Directory directory;
  std::wstring leaf;
};

// Finds where the output `name`, resolved against `set`, goes: kWritten when
// it may go there, or why it may not.
OutputResult Locate(const Name& name, const Directory& set, Place& place) {
  const std::optional<std::wstring> host = HostPath(name);
  // A `:` past the drive would name a stream of another file.
  if (!host || IsRooted(*host) || host->find(L':', HasDrive(*host) ? 2 : 0) != std::wstring::npos) {
    return OutputResult::kNoFileName;
  }
  Directory current;
  const Held* in = HeldOrCurrent(set, current);
  if (in == nullptr) return OutputResult::kNoDirectory;
  const std::optional<FullPath> output = Full(AgainstBase(*host, in->path));
  if (!output) return OutputResult::kNoFileName;
  // The output's directory is held from here on: looked up once, and
  // everything after the check goes through its handle.
  place.directory = Reach(std::wstring(output->Directory()), *in);
  const Held* held = HostAccess::HeldOf(place.directory);
  if (held == nullptr) return OutputResult::kNoDirectory;
  if (!LiesIn(*held, *in)) return OutputResult::kOutsideSet;
  place.leaf = output->path.substr(output->Directory().size());
  return place.leaf.size() > kLongestFileName ? OutputResult::kNameTooLong : OutputResult::kWritten;
}

// The identity of what is under the place's name now, when anything is.
std::optional<FileId> IdentityAt(const Place& place) {
  const File file = OpenEntry(HeldDirectory(place.directory), place.leaf);
  const auto information = file.IsOpen() ? Information(file) : std::nullopt;
  return information ? std::optional(IdOf(*information)) : std::nullopt;
}

// True when `there`, the file under an output's name, is one the run wrote
// under another name (its short name, say) that still leads to it. The
// identity alone proves nothing: once another program has replaced that
// output, the system may give its identity to any new file (FAT derives
// it from where the file's entry lies in its directory).
bool WrittenUnderAnotherName(const RunFiles& files, const FileId& there, const Directory& set) {
  const auto written = files.written.find(there);
  if (written == files.written.end()) return false;
  Place place;
  return Locate(written->second, set, place) == OutputResult::kWritten && IdentityAt(place) == there;
}

}  // namespace

OutputResult WriteOutput(const Name& name, std::span<const Bytes> pieces, const Directory& set, RunFiles& files,
                         Existing existing) {
  Place place;
  OutputFacts facts{.place = Locate(name, set, place)};
  if (facts.place != OutputResult::kWritten) return DecideOutput(name, facts, existing);
  const Held& held = HeldDirectory(place.directory);
  std::optional<uint32_t> like;
  std::optional<FileId> there;
  facts.entry = Replaceable(held, place.leaf, like, there);
  Entry entry = EntryOf(held.handle.Id(), place.leaf, name.encoding);
  facts.among = AmongRunFiles(files, entry, there);
  if (facts.among == OutputResult::kWritten && there && WrittenUnderAnotherName(files, *there, set)) {
    facts.among = OutputResult::kWrittenBefore;
  }
  // Windows file names ignore case: one look tells whether any file of that
  // name is there.
  facts.present = existing == Existing::kLeave && Present(held, place.leaf);
  if (const OutputResult decided = DecideOutput(name, facts, existing); decided != OutputResult::kWritten) {
    return decided;
  }
  const OutputResult result = primitive::WriteByRename(place.directory, place.leaf, like, pieces, existing);
  if (result != OutputResult::kWritten) return result;
  files.outputs.insert(std::move(entry));
  // Looked up under its name once it has it: on FAT a file's identity
  // changes with its name. A file system that gives none gives zero.
  if (const std::optional<FileId> written = IdentityAt(place); written && *written != FileId{}) {
    files.written[*written] = name;
  }
  return result;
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

// A console that is the program's alone was made for it when it started
// (Windows makes one for a set dropped onto the program's icon); one whose
// window does not show closes unseen, and needs no key. (Wine gives a
// program started from a terminal a console of its own too, whose window
// never shows.)
bool ConsoleClosesAtExit() {
  DWORD processes[2];
  const HWND window = GetConsoleWindow();
  return GetConsoleProcessList(processes, 2) == 1 && window != nullptr && IsWindowVisible(window) &&
         IsConsole(GetStdHandle(STD_INPUT_HANDLE)) && IsConsole(GetStdHandle(STD_ERROR_HANDLE));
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
