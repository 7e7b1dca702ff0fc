// Host layer: the one place that talks to the operating system — the command
// line, files, directories and the console — and the host the conversion
// runs on from a command line.
//
// Sets are made on systems with drive letters, `\` between directories and
// Shift-JIS or UTF-8 text. This header lets the program speak in those terms;
// posix.cpp and windows.cpp each implement it for one kind of host, over a
// few primitives of their own, and platform.cpp holds what the two share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace kisscut {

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

// ---------------------------------------------------------------- language

// The language of the program's messages. POSIX: the locale for messages as
// setlocale resolves it (LC_ALL, then LC_MESSAGES, then LANG, the same order
// when that locale is not installed); English when its name begins with
// "en". Windows: the user's language for menus and messages, English when
// its primary language is English. Japanese otherwise.
Language UserLanguage();

// ---------------------------------------------------------------- paths
//
// A name reaches the host as its host path (names/ has the rule for the last
// component that every host follows). On POSIX a leading drive `X:` is
// dropped and every `\` becomes `/` (SlashedPath); on Windows drive letters
// and `\` are native and the name is converted to UTF-16 from its encoding
// (a name that does not convert cannot be opened or created). On both, `..`
// follows the one rule of names/ (WithoutDotDot): it takes away the
// directory written before it, as Windows does with any path.

// A name as the host's calls take it.
#if defined(_WIN32)
using HostString = std::wstring;
#else
using HostString = std::string;
#endif

// ---------------------------------------------------------------- files

// Identity of a file: two paths reach the same file when these agree.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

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
  // Closes the file now; false when the host reports that data may be lost.
  bool Close();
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

// A directory held so that paths are resolved against it wherever the
// process or the directory has been moved since. Holding it needs only the
// right to pass through it, not to list it. One made by default stands for
// whatever directory is current at the time of use.
class Directory {
 public:
  Directory();
  Directory(Directory&&) noexcept;
  Directory& operator=(Directory&&) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  // The directory current now, held. (Where it cannot be held, one that
  // stands for the current directory: the program never changes directory.)
  static Directory Current();

  FileId Id() const;

 private:
  friend struct HostAccess;
  struct Held;
  std::unique_ptr<Held> held_;  // none: the current directory
};

// An input, the directory it was found in and its name there, read in the
// encoding of the name it was opened by.
struct Input {
  File file;
  Directory directory;
  HostString leaf;
  Encoding encoding = Encoding::kShiftJis;
  bool notRegular = false;  // not open: the path names something that is no regular file
};

// What an input may be.
enum class InputKind : uint8_t {
  kAnyButDirectory,  // a file, a pipe or a device: the cel name file
  kRegularFile,      // a regular file alone, opened without waiting for a pipe's writer: the sheet
};

// A name in a directory, as the host compares names: two entries are one
// when they are equal.
struct Entry {
  FileId directory;
  HostString key;  // primitive::NameKey of the name
  auto operator<=>(const Entry&) const = default;
};
// The entry `leaf`, read in `encoding`, of the directory `directory`.
Entry EntryOf(FileId directory, const HostString& leaf, Encoding encoding);

// An input of the run: the file, and the name it was found by.
struct RunInput {
  FileId file;
  Entry entry;
};

// The files of one run: its inputs, never written over, and the outputs it
// has written, never written again.
struct RunFiles {
  std::vector<RunInput> inputs;
  std::set<Entry> outputs;
#if defined(_WIN32)
  // The file each output became, and the name the run gave it: Windows
  // gives a file names besides the one it was written by (short names).
  std::map<FileId, Name> written;
#endif
};

// Opens an input for reading only: `path`, resolved against `base`. Hosts
// whose file names tell case apart look a component that does not exist as
// written up again ignoring ASCII case, and take an entry when it is the
// only one that matches. A directory is no input, and whatever is no
// regular file none of kind kRegularFile (input.notRegular then). The file is
// not open when the path cannot be opened.
Input OpenInput(const Name& path, const Directory& base = Directory(), InputKind kind = InputKind::kAnyButDirectory);

// Writes `pieces`, one after another, as the output file `name`, resolved
// against `set`, and adds it to the outputs of `files`. The bytes go to a
// new file in the output's directory, which then takes the output's name in
// one rename: an existing output is replaced whole or not at all, whatever
// happens to the process, and keeps its permission bits; a new one gets the
// bits any new file gets. Refused before anything is written, leaving
// everything as it was, as DecideOutput decides from what the host finds:
// when the name is absolute or names a directory, when the output's
// directory (links followed) lies outside `set`, when an existing file of
// that name is not a regular file or has no write permission bits at all
// (whoever runs the program), when it is one of the run's `files`, or when
// its name is longer than kLongestFileName. With
// Existing::kLeave nothing is written when a file of that name is there (in
// any case, as far as the directory may be listed), and the new file never
// takes the name of one that came meanwhile. When not every byte could be
// written the new file is removed.
//
// On Windows an output is also one of the run's files when the file under
// its name is one the run wrote under another name that still leads to it
// (`LONG~LSK.CEL` after `LONGFILENAME.CEL`, or a link made meanwhile): the
// file's identity (volume serial and file index) is kept for every output
// written, and checked against the earlier output's name when it comes
// again. POSIX hosts compare outputs by name only: an identity kept for
// each of a sheet's thousands of cels costs more memory than a run has to
// spare, and replacing by rename leaves a file's other links as they were.
// (A FAT disk mounted on POSIX gives short names too; those go unnoticed.)
OutputResult WriteOutput(const Name& name, std::span<const Bytes> pieces, const Directory& set, RunFiles& files,
                         Existing existing);

// Whether the output `entry`, the file `existing` when there is one, is one
// of the run's files: kAnInput, kWrittenBefore, or kWritten when it is
// neither. It is when its name is the same as the host compares names
// (ignoring ASCII case on POSIX) in the same directory, for a disk that
// ignores case may give each spelling of a name an identity of its own; an
// input also when it is the same file. (An output's identity alone proves
// nothing once another program has replaced it: the next new file may be
// given it. Windows also takes an output for one written before when it is
// the file that an earlier output's name still leads to: see WriteOutput.)
OutputResult AmongRunFiles(const RunFiles& files, const Entry& entry, std::optional<FileId> existing);

// The name of the new file an output's bytes go to: `BODY.Cel` is written
// as `BODY.Cel.kisscut-<pid>.tmp` beside it, so that a person who finds one
// left behind (the process was killed) knows what it is; when that name is
// taken, attempt 1 tries `BODY.Cel.kisscut-<pid>-1.tmp`, and so on, up to
// kTemporaryNames attempts. A name so long that this would pass
// kLongestFileName is written as `kisscut-<pid>.tmp` (and so on) instead.
HostString TemporaryName(const HostString& leaf, long processId, int attempt);
constexpr int kTemporaryNames = 100;

// ---------------------------------------------------------------- console
//
// Messages go to standard error, and the answers to --help and --version to
// standard output. Both are buffered: written when the buffer fills and at
// Flush. A console that cannot be written to (a closed pipe, a full disk) is
// dropped silently: it never stops the program.

// Sets up both streams: the locale's character set for the program's text,
// and no signal for a closed pipe or for a file grown past the size limit
// (POSIX): the write fails instead.
void InitConsole();

// The pieces of a message, as the console shows them: the program's own
// text converted for the user's locale on POSIX (written as it is in the C
// locale and in Shift-JIS locales), other text as the bytes it is; on
// Windows every piece shown through the console's Unicode interface from its
// encoding, or written as the bytes it is when the stream is a file or a
// pipe.
void WriteText(Stream stream, std::span<const Piece> pieces);

// Writes out what the stream holds.
void Flush(Stream stream);

// True when the console belongs to this program alone and its window shows,
// so that it closes before anyone can read it when the program ends (a set
// dropped onto the program's icon), and both standard input and standard
// error are that console.
bool ConsoleClosesAtExit();
// Waits until a key is pressed on the console.
void WaitForKey();

// ---------------------------------------------------------------- the host

// The conversion's host on a command line: inputs and outputs through the
// calls above, the cel name file resolved against the directory current at
// the start, and every output in the cel name file's directory.
class NativeHost final : public Host {
 public:
  std::unique_ptr<Source> OpenCelNameFile(const Name& name) override;
  std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet, bool& notRegular) override;
  OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) override;
  void Say(Stream stream, std::span<const Piece> pieces) override;
  void Flush(Stream stream) override;

 private:
  // The source of an input that was opened, which is kept among the run's
  // inputs; it takes the input's file. Null when it was not opened.
  std::unique_ptr<Source> Opened(Input& input);

  Directory start_ = Directory::Current();
  Directory set_;
  RunFiles files_;
};

// ---------------------------------------------------------------- primitives
//
// What posix.cpp and windows.cpp each give platform.cpp to build on, and
// what platform.cpp gives them back.
namespace primitive {

// Writes `pieces` as the file `leaf` of `directory` by way of a new file
// under a temporary name, given the permission bits or attributes `like`,
// which then takes the name `leaf`, replacing a file of that name or, as
// `existing` says, never; the new file is removed when anything fails.
OutputResult WriteByRename(const Directory& directory, const HostString& leaf, std::optional<uint32_t> like,
                           std::span<const Bytes> pieces, Existing existing);

// What the host compares a name in a directory by: two names are taken for
// one when their keys are equal. POSIX: the bytes, read in `encoding`, with
// ASCII case folded (FoldAsciiCase). Windows: the UTF-16 name in the upper
// case of the system's table, as the file systems compare names.
HostString NameKey(const HostString& leaf, Encoding encoding);

// Why the host's last call failed, as an output's result tells it: the disk
// full, the name too long for the file system (or, on Windows, one it does
// not take), or else `otherwise`.
OutputResult WhyFailed(OutputResult otherwise);

// Closes `handle`; false when the host reports that data may be lost.
bool Close(intptr_t handle);
// One read of at most `size` bytes: the number read, 0 at the end, or -1
// when reading fails.
int64_t ReadOnce(intptr_t handle, void* data, size_t size);
// Moves a regular file's position `size` bytes on, not past its end; the
// number of bytes it moved.
uint64_t SkipRegular(intptr_t handle, uint64_t size);

// A new file named `name` in `directory`, for writing, with the permission
// bits (POSIX) or attributes (Windows) `like`, or those any new file gets:
// not open when it cannot be made, with `taken` set when that is because the
// name is taken.
File CreateNew(const Directory& directory, const HostString& name, std::optional<uint32_t> like, bool& taken);
// Writes every byte of `pieces`; false when writing fails.
bool WriteAll(const File& file, std::span<const Bytes> pieces);
// Gives the file `from` in `directory` the name `to`, replacing what was
// there or, as `existing` says, failing when there is a file of that name.
bool Rename(const Directory& directory, const HostString& from, const HostString& to, Existing existing);
void Remove(const Directory& directory, const HostString& name);

// The bytes a piece of text becomes on `stream` (see WriteText). The result
// lasts until the next call.
std::string_view Shown(Stream stream, const Piece& piece);
// Writes bytes from the stream's buffer; what cannot be written is dropped.
void Send(Stream stream, std::string_view bytes);

}  // namespace primitive

}  // namespace kisscut
