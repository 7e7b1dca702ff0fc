// Host layer: the one place that talks to the operating system — the command
// line, files, directories and the console.
//
// Sets are made on systems with drive letters, `\` between directories and
// Shift-JIS or UTF-8 text. This header lets the rest of kisscut speak in those
// terms; posix.cpp and windows.cpp each implement it for one kind of host, and
// platform.cpp holds what the two share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kisscut {

// ---------------------------------------------------------------- text

// How the bytes of a name are read.
enum class Encoding : uint8_t {
  kShiftJis,  // a lead byte and the byte after it are one character
  kUtf8,      // each byte counts as one character in every search kisscut makes
};

// True for the first byte of a Shift-JIS double-byte character. The set is
// fixed; it does not follow the host's locale.
constexpr bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The number of bytes of the character that begins at `text[at]`: 2 for a
// Shift-JIS lead byte (even when it is the last byte of `text`, so that a walk
// ends there), 1 for anything else.
constexpr size_t CharLength(std::string_view text, size_t at, Encoding encoding) {
  return encoding == Encoding::kShiftJis && IsLeadByte(static_cast<uint8_t>(text[at])) ? 2 : 1;
}

// True when `text` is UTF-8 throughout: shortest forms only, no surrogates
// (U+D800 to U+DFFF), nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// A path or file name as the user wrote it, with the encoding it is read in.
struct Name {
  std::string bytes;
  Encoding encoding = Encoding::kShiftJis;
  bool operator==(const Name&) const = default;
};

// Writes the decimal digits of `value` to end just before `end` and returns
// where they begin. The two bytes before them may be written as well: there
// must be room for twelve bytes before `end`.
char* PutDecimalBefore(char* end, uint32_t value);
// The decimal digits of `value`, at least `width` of them (zeros in front).
std::string Decimal(long value, int width = 0);

// ---------------------------------------------------------------- command line

// The program's arguments, argument 0 first, each in the encoding it was
// typed in. POSIX: an argument is UTF-8 when the locale's character set is
// UTF-8 and the argument is valid UTF-8, Shift-JIS otherwise. Windows: the
// arguments arrive as UTF-16 and are held as UTF-8.
#if defined(_WIN32)
std::vector<Name> CommandLine(int argc, wchar_t** argv);
#else
std::vector<Name> CommandLine(int argc, char** argv);
#endif

// ---------------------------------------------------------------- paths
//
// A name reaches the host as its host path. On POSIX a leading drive `X:` is
// dropped and every `\` (a single-byte character in the name's encoding, so
// never the second byte of a Shift-JIS character) becomes `/`; on Windows
// drive letters and `\` are native and the name is converted to UTF-16 from
// its encoding (a name that does not convert cannot be opened or created). On
// every host, trailing spaces and dots of the last component are dropped: a
// last component of `.` or `..` keeps its meaning, one of nothing but spaces
// and dots becomes empty, and an empty last component names no file.

// The rule above for the last component, on a name's bytes: `path` with the
// trailing spaces and dots of its last component dropped. The last
// component begins after the last `\` or `/` (single-byte characters in
// `encoding`), or after a leading drive `X:`. Nothing when the path names no
// file. Both hosts' implementations use it.
std::optional<std::string> FilePath(std::string_view path, Encoding encoding);

// ---------------------------------------------------------------- files

// Identity of a file: two paths reach the same file when these agree.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

using Bytes = std::span<const uint8_t>;

// An open file, closed exactly once.
class File {
 public:
  File() = default;
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return handle_ != kNone; }
  // Reads until `size` bytes are in, the file ends or reading fails; returns
  // the number of bytes read.
  size_t Read(void* data, size_t size);
  // Passes over the next `size` bytes: a regular file moves its position,
  // anything else is read and the bytes dropped. Returns the number of bytes
  // passed over, fewer than `size` when the file ends first or reading fails.
  uint64_t Skip(uint64_t size);
  FileId Id() const;
  // Length in bytes of a regular file, or -1 for anything else.
  int64_t RegularLength() const;

 private:
  friend struct HostAccess;
  static constexpr intptr_t kNone = -1;
  explicit File(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = kNone;  // the host's descriptor or handle
};

// A directory held so that paths can still be resolved against it after the
// process has moved elsewhere. Holding it needs only the right to pass
// through it, not to list it. One made by default stands for whatever
// directory is current at the time of use.
class Directory {
 public:
  Directory();
  Directory(Directory&&) noexcept;
  Directory& operator=(Directory&&) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  // The directory current now, kept even when the process changes directory.
  static Directory Current();

 private:
  friend struct HostAccess;
  struct Held;
  std::unique_ptr<Held> held_;  // none: the current directory
};

// An input and the directory it was found in.
struct Input {
  File file;
  Directory directory;
};

// Opens an input for reading only: `path`, resolved against `base`. Hosts
// whose file names tell case apart look a path that does not exist as written
// up again, component by component, ignoring ASCII case, and take an entry
// when it is the only one that matches. A directory is no input. The file is
// not open when the path cannot be opened.
Input OpenInput(const Name& path, const Directory& base = Directory());

// Makes `directory` the current directory; false when it cannot be entered.
bool Enter(const Directory& directory);

// Writes `pieces`, one after another, as the output file `name`, relative to
// the current directory. The bytes go to a new file in the output's
// directory, which then takes the output's name in one rename: an existing
// output is replaced whole or not at all, whatever happens to the process,
// and keeps its permission bits; a new one gets the bits any new file gets.
// Refused before anything is written, leaving everything as it was, when the
// name is absolute, when the output's directory (links followed) lies outside
// the current directory, or when an existing file of that name is not a
// regular file, has no write permission bits at all (whoever runs the
// program) or is one of `inputs`. False when refused or when not every byte
// could be written; the new file is then removed.
bool WriteOutput(const Name& name, std::span<const Bytes> pieces, std::span<const FileId> inputs);

// What an output's name is followed by to name the new file its bytes go to:
// `BODY.Cel` is written as `BODY.Cel.kisscut-<pid>.tmp` beside it, so that a
// person who finds one left behind (the process was killed) knows what it
// is; when that name is taken, attempt 1 tries `BODY.Cel.kisscut-<pid>-1.tmp`,
// and so on, up to kTemporaryNames attempts. Both hosts' implementations use it.
std::string TemporarySuffix(long processId, int attempt);
constexpr int kTemporaryNames = 100;

// ---------------------------------------------------------------- console
//
// Messages go to standard error, and the answers to --help and --version to
// standard output. Both are buffered: written when the buffer fills, at
// Flush, and when the process ends normally. A console that cannot be
// written to (a closed pipe, a full disk) is dropped silently: it never stops
// the program.

enum class Stream { kError, kOutput };

// Sets up both streams: the locale's character set for the program's text,
// and no signal for a closed pipe.
void InitConsole();

// The program's own text, one of its constant Shift-JIS texts (never a
// temporary one: a text is known again by where it is), as the console
// shows it:
// converted for the user's locale on POSIX (written as it is in the C locale
// and in Shift-JIS locales); on Windows shown through the console's Unicode
// interface, or written as it is when the stream is a file or a pipe.
// `thenAsIs`, when given, follows it as the bytes it is (digits and signs).
void WriteProgramText(Stream stream, std::string_view shiftJis, std::string_view thenAsIs = {});

// Text the user gave (a path, a name, a number): written as the bytes it is;
// a Windows console shows it from its encoding.
void WriteUserText(Stream stream, std::string_view bytes, Encoding encoding = Encoding::kShiftJis);
inline void WriteUserText(Stream stream, const Name& name) { WriteUserText(stream, name.bytes, name.encoding); }

// Writes out what the stream holds.
void Flush(Stream stream);

// True when the console window belongs to this program alone and closes when
// it ends (a set dropped onto the program's icon), and both standard input
// and standard error are that console.
bool ConsoleClosesAtExit();
// Waits until a key is pressed on the console.
void WaitForKey();

}  // namespace kisscut
