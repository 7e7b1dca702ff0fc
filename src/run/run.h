// Run control: the command line, the order of the conversion stages, the
// program's messages, and the interface through which the conversion reaches
// the system it runs on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cels/cels.h"
#include "image/image.h"
#include "names/names.h"
#include "status/status.h"

namespace kisscut {

// ---------------------------------------------------------------- the host

enum class Stream { kError, kOutput };

// The languages the program speaks: Japanese unless the user's is English.
enum class Language : uint8_t { kJapanese, kEnglish };
inline constexpr size_t kLanguages = 2;

// A piece of what the program says.
struct Piece {
  std::string_view bytes;
  Encoding encoding = Encoding::kShiftJis;
  // The program's own text, kept as Shift-JIS bytes and shown in the
  // console's character set; otherwise text the user gave (a name, in its
  // own encoding) or digits, which a console that takes bytes gets as they
  // are.
  bool own = true;
};

// What became of an output.
enum class OutputResult {
  kWritten,
  kNoFileName,    // the name is absolute, names no file, or cannot be a file name on the host
  kNoDirectory,   // its directory does not exist
  kOutsideSet,    // its directory lies outside the cel name file's
  kNotAFile,      // an existing entry of that name is no regular file
  kReadOnly,      // the existing file may not be written
  kAnInput,       // it is the sheet or the cel name file
  kWrittenBefore, // this run has written an output of that name already
  kCannotCreate,  // the new file cannot be made
  kIncomplete,    // not every byte could be written; the old file is kept
  kExists,        // a file of that name, in any case, is there and is kept
};

// What becomes of a file already there under an output's name.
enum class Existing {
  kReplace,  // replaced whole by the new one, unless it may not be
  kLeave,    // left as it is: nothing is written when a file of that name is there, in any case
};

// What the conversion needs of the system it runs on. Inputs are read
// through it and outputs written through it; it never changes directory:
// names are resolved against the directory current when the program
// started, or against the cel name file's.
class Host {
 public:
  virtual ~Host() = default;
  // Opens the cel name file `name`, resolved against the starting
  // directory; its directory becomes the set's, where the outputs go. Null
  // when it cannot be opened.
  virtual std::unique_ptr<Source> OpenCelNameFile(const Name& name) = 0;
  // Opens the sheet `name`, resolved against the set's directory when
  // `inSet`, else against the starting directory. Null when it cannot be
  // opened.
  virtual std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet) = 0;
  // Writes `file`, its pieces one after another, as the output `name` in
  // the set's directory. A file already there under that name is replaced
  // whole or not at all, or kept, as `existing` says; no input is ever
  // written over, and no output the run has written is written again.
  virtual OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) = 0;
  // Writes a message, the pieces one after another, to `stream`.
  virtual void Say(Stream stream, std::span<const Piece> pieces) = 0;
  // Sends on what `stream` holds.
  virtual void Flush(Stream stream) = 0;
  // A frame the scan met, once it is handled.
  virtual void FrameDone(const FrameReport& frame) { (void)frame; }
};

// ---------------------------------------------------------------- the run

// What the command line asks for.
enum class Request {
  kConvert,        // a conversion, or the usage text when the arguments are wrong
  kHelp,           // --help: the usage text, the options and the statuses
  kVersion,        // --version
  kInvalidOption,  // an argument beginning with `-` that is no option
};

// What the options ask of a conversion.
struct Options {
  bool OffsetMode = true;      // false (-O-): a flagged frame is cut as its fixed box
  bool Configuration = false;  // --cnf: write a starter configuration too
  Rgb Playfield{255, 255, 255};  // --playfield=RRGGBB: colour 0 when the background shows nothing
  CelDepth Cels = CelDepth::kFitting;  // --cels=8, --cels=32: the cels whatever the sheet
};

// Takes the options out of `args`, keeping argument 0 and then the
// positional arguments in their order, and sets `options`. The arguments
// are looked at in order: --help, --version or an invalid option, which is
// put in `invalid`, ends the scan.
Request ParseOptions(std::vector<Name>& args, Options& options, Name& invalid);

class Messages;

// The conversion: sheet, cel name file, background, frames, palette. With
// `listText` the cel name file has been read already and is not opened
// again.
Status ConvertDib(Host& host, Messages& say, RunNames& names, const std::string* listText, const Options& options);

// The names a conversion is given: the cel name file and, in the two-name
// form, the sheet.
struct Inputs {
  Name CelNameFile;
  std::optional<Name> DibName;
};

// A conversion given as data, not as a command line: the banner, the run of
// `inputs` with `options`, its messages in `language`, as the command line
// `program` would run them. No name is ever taken for an option. Returns the
// exit status.
int Convert(const Options& options, const Inputs& inputs, Host& host, Language language,
            const Name& program = {"kisscut"});

// The program: banner, options, dispatch, the run, its messages in
// `language`. Returns the exit status.
int Main(std::vector<Name> args, Host& host, Language language);

// ---------------------------------------------------------------- messages

// Each message of the program, written through the host in the order the
// run calls them, in one language. Every message ends its line; one that
// comes in the middle of the progress marks begins a line of its own, and the
// marks go on below it.
class Messages {
 public:
  Messages(Host& host, Language language) : host_(host), language_(language) {}

  void Banner();
  // The answers to --help and --version, on standard output.
  void Help(const Name& program);
  void Version();
  void InvalidOption(const Name& option);
  void Usage(const Name& program);
  // Why the one-argument form shows the usage text.
  void ListCannotBeOpened(const Name& CelNameFile);
  void ListNamesNoSheet(const Name& CelNameFile);
  void Start(const RunNames& names);
  // The sheet's statuses 1, 2, 3 and 5 (short or damaged, in one of several
  // ways), which name it.
  void SheetCannotBeOpened(const Name& DibName);
  void SheetWithoutHeader(const Name& DibName);
  void SheetSizeBelowMinimum(const Name& DibName, int32_t FileSize);
  void BmpDamaged(const Name& DibName, int32_t FileSize, const DibProblem& problem);
  void FileSize(int64_t FileSize);
  // The message of the sheet's other statuses that have one.
  void SheetStatus(Status status);
  // A PNG sheet's statuses 2, 5 (damaged, in one of several ways) and 7
  // (with the colours counted).
  void PngWithoutHeader(const Name& DibName);
  void PngDamaged(const Name& DibName, const PngProblem& problem);
  void PngTooManyColours(int colours);
  void Statistics(int n_Color, int Lx, int Ly, int ALx);
  // Why the cels are 32-bit ones; nothing for 8-bit ones.
  void FullColourCels(FullColour why);
  void CannotOpenList(const Name& CelNameFile);
  void CannotWritePalette(const Name& PaletteName);
  void ProgressHeader(int marks);
  void ProgressMark();
  void ProgressEnd();
  void TooSmall(int m, int x1, int x0, int y1, int y0);
  void CannotWrite(const Name& CelName);
  // The starter configuration: one that is there already and kept; one left
  // out because the palette could not be written, because the palette's
  // name cannot stand in it, because the run wrote a file of its name or
  // read one, or because no cel was placed; a cel left out of it, its name
  // unable to stand there; and a name in it that viewers may not find.
  void ConfigurationKept(const Name& name);
  void ConfigurationLeftOut(const Name& name);
  void PaletteNameCannotStand(const Name& name, const Name& PaletteName);
  void ConfigurationNameWritten(const Name& name);
  void ConfigurationNameAnInput(const Name& name);
  void CelLeftOutOfConfiguration(const Name& CelName);
  void ConfigurationWithoutCels(const Name& name);
  void ViewersMayNotFind(const Name& name);
  // Before the program ends in a console window of its own, which would
  // close at once: ask for a key.
  void PressAKey();

  // The program's texts, each with the places %1 to %9 where the
  // arguments go.
  enum class Text : uint8_t;

 private:
  // Writes `text` with `args` in its places to `stream`. An argument is
  // text the user gave, its controls shown escaped, or a number.
  struct Arg;
  void Say(Stream stream, Text text, std::initializer_list<Arg> args = {});

  Host& host_;
  Language language_;
  bool lineOpen_ = false;  // progress marks stand on the line so far
  std::vector<char> plain_;  // a message's pieces that need no conversion, one after another
  std::vector<Piece> pieces_;  // a message's pieces as they go to the host
  std::vector<std::string> escaped_;  // a message's text arguments as they show (EscapeControls), by place
};

}  // namespace kisscut
