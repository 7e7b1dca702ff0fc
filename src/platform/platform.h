// Host layer: the only place that talks to the operating system.
//
// Sets are made on systems with drive letters, `\` between directories, file
// names that ignore case and Shift-JIS text. This layer lets the rest of
// kisscut speak in those terms while it runs on a POSIX host.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kisscut {

// True for the first byte of a Shift-JIS double-byte character. The set is
// fixed; it does not follow the host's locale.
constexpr bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Identity of a file: two paths reach the same file when these agree.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

using Bytes = std::span<const uint8_t>;

// An open file, closed exactly once.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  // Closes the file; false when the host reports that data may be lost.
  bool Close();
  // Reads until `size` bytes are in, the file ends or reading fails; returns
  // the number of bytes read.
  size_t Read(void* data, size_t size);
  // Writes the pieces one after another, with as few system calls as the host
  // allows; false unless every byte was written.
  bool Write(std::span<const Bytes> pieces);
  FileId Id() const;
  // Length in bytes of a regular file, or -1 for anything else.
  int64_t RegularLength() const;
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A directory held open, so that paths can still be resolved against it after
// the process has moved elsewhere. The default one is whatever directory is
// current at the time of use.
class Directory {
 public:
  Directory() = default;
  Directory(Directory&& other) noexcept : fd_(other.fd_) { other.fd_ = kCurrent; }
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  // The directory current now, kept even if the process changes directory.
  static Directory OpenCurrent();
  int Fd() const { return fd_; }

 private:
  static constexpr int kCurrent = -100;  // AT_FDCWD
  explicit Directory(int fd) : fd_(fd) {}
  int fd_ = kCurrent;
};

// The path as the host spells it: a leading drive `X:` is dropped and every
// single-byte `\` becomes `/` (a double-byte character whose second byte is
// 0x5C stays as it is).
std::string HostPath(std::string_view path);

// Opens an input for reading only. `path` is resolved against `base`; when it
// does not exist as written, each missing component is matched against its
// directory ignoring ASCII case, and a single match is taken. `found`, when
// given, receives the host path that was opened (or tried).
File OpenInput(std::string_view path, const Directory& base = Directory(),
               std::string* found = nullptr);

// Reads a file as text the way the sets' home system does: carriage returns
// are dropped and a byte 0x1A ends the file.
class TextInput {
 public:
  TextInput() = default;
  explicit TextInput(File file) : file_(std::move(file)) {}
  bool IsOpen() const { return file_.IsOpen(); }
  void Close() { file_.Close(); }
  // Reads one line of at most `limit` bytes, stopping after a line feed.
  // False, with `line` empty, at the end of the text or when reading fails.
  bool ReadLine(std::string& line, size_t limit);

 private:
  bool Fill();
  // Nothing more is read: the text has ended, at its end or at a Ctrl-Z.
  void End();
  File file_;
  std::string buffer_;
  size_t next_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// Makes `path`, a host path, the current directory, resolved against `base`.
// False when it cannot be entered.
bool EnterDirectory(std::string_view path, const Directory& base);

// Creates an output file, or cuts an existing one to length 0, for writing.
// Fails, leaving any existing file untouched, when that file has no write
// permission bits at all (whoever runs the program) or is one of `inputs`.
File CreateOutput(std::string_view path, std::span<const FileId> inputs);

// Console (standard error, unbuffered).
// Sets up conversion of the program's own text to the locale's codeset.
void InitConsole();
// The program's own text, held as Shift-JIS bytes, as the console shows it:
// converted for the user's locale where that needs conversion.
std::string ConsoleForm(std::string_view shiftJis);
// Writes the program's own text in its console form.
void ConsoleText(std::string_view shiftJis);
// Writes bytes exactly as they are (file names, numbers, text already in its
// console form): `first`, then `second`, as one message in one system call.
void ConsoleBytes(std::string_view first, std::string_view second = {});
// printf-style formatting into a string.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...);

}  // namespace kisscut
