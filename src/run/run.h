// Run control: the conversion asked for and answered as data, the command
// line over it, the order of the conversion stages, the program's messages,
// and the interface through which the conversion reaches the system it runs
// on.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

// The longest a file name may be on the file systems sets live on: 255
// bytes on POSIX, 255 UTF-16 units on Windows. A longer output name is
// refused before anything is written.
constexpr size_t kLongestFileName = 255;

// What becomes of a file already there under an output's name.
enum class Existing {
  kReplace,  // replaced whole by the new one, unless it may not be
  kLeave,    // left as it is: nothing is written when a file of that name is there, in any case
};

// What a host found out about the place an output's name leads to before
// writing anything. Each host gathers these its own way; DecideOutput
// decides from them, the same way on every host.
struct OutputFacts {
  // kNoFileName, kNoDirectory, kOutsideSet or kNameTooLong when the name
  // leads nowhere an output may go; nothing below matters then.
  OutputResult place = OutputResult::kWritten;
  // kAnInput or kWrittenBefore when the name is one of the run's files.
  OutputResult among = OutputResult::kWritten;
  // Something is there under that name in any case, or it cannot be told.
  // Needed only for Existing::kLeave.
  bool present = false;
  // What keeps the entry there from being replaced: kNotAFile, kReadOnly,
  // or kCannotCreate when it cannot be looked at; kWritten when nothing does.
  OutputResult entry = OutputResult::kWritten;
};

// Whether the output `name` may be written, from what its host found out:
// kWritten, or why not. In this order: a name that names no file, or whose
// last component is `.` or `..`; no directory, or one outside the set; one
// of the run's files; a file there that Existing::kLeave keeps; an entry
// that may not be replaced.
OutputResult DecideOutput(const Name& name, const OutputFacts& facts, Existing existing);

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
  // `inSet`, else against the starting directory, at once whatever it names.
  // Null when it cannot be opened, with `notRegular` set when that is because
  // it is no regular file (a directory, a device, a pipe).
  virtual std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet, bool& notRegular) = 0;
  // Opens `name`, resolved against the set's directory, to read it, when it
  // is a regular file: a configuration already there. Null otherwise.
  virtual std::unique_ptr<Source> OpenInSet(const Name& name) = 0;
  // Writes `file`, its pieces one after another, as the output `name` in
  // the set's directory. A file already there under that name is replaced
  // whole or not at all, or kept, as `existing` says; no input is ever
  // written over, and no output the run has written is written again.
  virtual OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) = 0;
  // Writes a message, the pieces one after another, to `stream`.
  virtual void Say(Stream stream, std::span<const Piece> pieces) = 0;
  // Sends on what `stream` holds.
  virtual void Flush(Stream stream) = 0;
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
  bool Verbose = false;        // --verbose: a line for every frame
};

// Takes the options out of `args`, keeping argument 0 and then the
// positional arguments in their order, and sets `options`. The arguments
// are looked at in order: --help, --version or an invalid option, which is
// put in `invalid`, ends the scan.
Request ParseOptions(std::vector<Name>& args, Options& options, Name& invalid);

// The program's texts, each with the places %1 to %9 where the arguments go
// (the table is in messages.cpp).
enum class MessageText : uint8_t {
  kBanner, kInvalidOption, kUsage, kHelp, kVersion, kListCannotBeOpened, kListNamesNoSheet, kStart,
  kSheetCannotBeOpened, kSheetNotRegular, kSheetWithoutHeader, kSheetSizeBelowMinimum, kFileSize, kNoMemory,
  kSheetShort, kSheetPastSizeField, kRunLengthTopDown, kRunPastRow,
  kMovePastPicture, kPastLastRow, kNoEndOfBitmap, kBadMasks, kTooTall,
  kTooManyColours, kNotEightBit, kCompressed, kBadDimensions, kPngWithoutHeader, kPngTooManyColours, kPngTruncated,
  kPngBadChunk, kPngBadHeader, kPngBadCrc, kPngChunkOutOfPlace, kPngChunkMissing, kPngBadChunkLength,
  kPngUnknownCriticalChunk, kPngBadCompressedData, kPngIndexPastPalette, kStatistics, kCannotOpenList,
  kCannotWritePaletteBecause, kProgressHeader, kTooSmall, kCannotWriteBecause,
  kConfigurationKept, kConfigurationLeftOut, kPaletteNameCannotStand, kConfigurationNotWritten, kNoFileName,
  kNoDirectory, kOutsideSet, kNotAFile, kReadOnly, kAnInput, kWrittenBefore, kDiskFull, kNameTooLong, kCannotCreate,
  kIncomplete, kCelLeftOutOfConfiguration, kConfigurationWithoutCels, kViewersMayNotFind, kConfigurationLacks,
  kConfigurationNamesUnwritten, kConfigurationUnreadable, kConfigurationCannotBeRead, kConfigurationNotText,
  kConfigurationLineTooLong, kConfigurationBadCel, kConfigurationTooManyObjects, kConfigurationBadPositions,
  kConfigurationNegativePosition, kConfigurationHugePosition, kConfigurationTooFewPositions,
  kConfigurationTooManyPositions, kConfigurationLineNamesUnwritten, kCelLeftOutOfContinued, kConfigurationKeepsFkiss, kFrame, kFramePartner,
  kFrameTooSmall, kFrameCel, kFrameOffsets, kFrameFixedBox, kFrameEmpty, kFrameWritten, kFrameNotWrittenBecause, kPressAKey,
  kFullColourManyColours, kFullColourTranslucent, kFullColourAsked, kCutNoFrame, kCutOneCel, kCutOnePair,
  kCutFrames, kPair, kPairNext, kListEnd, kListName, kNameNext, kUnnamed, kUnnamedEnd, kUnused, kUnusedEnd,
  kTooSmallPiece, kTooSmallPieces, kCornerFrame, kSoftMarker, kEdgeColours, kPaletteCharacters, kCelExtension,
  kPaletteExtension, kLongName, kCount
};

// The texts of the summary after the conversion and of its warnings: from
// kCutNoFrame to kLongName.
inline constexpr MessageText kFirstSummaryText = MessageText::kCutNoFrame;

// What a message concerns, for a host that shows it beside the sheet: a
// frame, by its index among Result::frames, and a place on the sheet; -1
// where it concerns none (or a frame not gathered).
struct Concern {
  int64_t frame = -1;
  int x = -1;
  int y = -1;
  bool operator==(const Concern&) const = default;
};

// An argument of a message as data: a number, or text the user gave.
using MessageArg = std::variant<int64_t, Name>;

// One message as data: which text, and its arguments in their places' order,
// a name as it was given (the text shows its controls escaped).
struct Message {
  MessageText text = MessageText::kCount;
  std::vector<MessageArg> args;
  Concern about = {};
  // Where its text lies in MessageLog::text: its first byte and its end.
  uint64_t from = 0;
  uint64_t to = 0;
  // Two messages are the same when they say the same of the same thing,
  // wherever their text lies.
  bool operator==(const Message& other) const {
    return text == other.text && args == other.args && about == other.about;
  }
};

// What the summary after the conversion tells, and what its warnings say
// looks wrong, as the run gathers it for Messages::Summarise.
struct Summary {
  struct Named {
    Name name;
    Concern about = {};
  };
  // A frame's marker: its colour as a message names it (an index, or
  // #RRGGBB), and what it concerns.
  struct Marker {
    std::string colour;
    Concern about = {};
  };
  // Two cels cut as a pair, and the marker at (about.x, about.y) that paired them.
  struct Pair {
    Name cel;
    Name partner;
    Marker marker;
  };
  int frames = 0;  // cut into cels: those not too small
  int cels = 0;
  std::vector<Pair> pairs;
  std::deque<Named> unnamed;  // the cels of the frames the list had no name for (thousands, on some sheets)
  std::vector<Named> unused;   // the list's names no frame took
  uint64_t tooSmall = 0;       // pieces too small for a cel
  // The frame in the top-left corner, from (0, 0) to (x, y), when one is drawn there.
  std::optional<Concern> corner;
  std::vector<Marker> soft;  // markers of frames at (x, y), a blend of their frame's colour and the background's
  int edgeColours = 0;       // colours besides the background's on the sheet's edge, when there are many
  // Names viewers misread, each with the text that says how.
  std::vector<std::pair<MessageText, Named>> misread;
};

// What a stream was told: the bytes of its pieces one after another, and
// where each stretch of one encoding ends.
struct Said {
  std::string bytes;
  std::vector<std::pair<size_t, Encoding>> stretches;  // the end of each stretch and its encoding
  void Append(std::span<const Piece> pieces);
};

// A run's messages gathered as data, besides going to the host as they are
// made, until their text holds `limit` bytes; what comes after is counted.
struct MessageLog {
  std::vector<Message> items;  // the messages of the table
  Said text;                   // standard error's bytes: the messages with the progress marks and line ends
  uint64_t limit = UINT64_MAX;
  uint64_t itemsLeftOut = 0;
  uint64_t bytesLeftOut = 0;
};

// What a result gathers beyond the status. A host that shows everything as
// the run tells it (a console) gathers nothing; one that shows the run when
// it is over gathers what it can hold: a sheet of noise makes a frame and a
// message for every other pixel.
struct Gathering {
  bool outputs = true;
  bool frames = true;
  uint64_t tooSmallFrames = UINT64_MAX;  // at most this many of the frames too small; the rest are counted
  uint64_t messageBytes = UINT64_MAX;    // MessageLog::limit; 0 gathers none
};
inline constexpr Gathering kGatherNothing{false, false, 0, 0};

// A configuration given as data to continue from: its name and its bytes.
struct GivenConfiguration {
  Name name;
  std::string bytes;
};

// The names a conversion is given: the cel name file and, in the two-name
// form, the sheet; and perhaps a configuration to continue from (the
// page's; the command line gives none, as it never replaces a configuration
// there). A configuration given takes the place of the starter one, which is
// then neither made nor written: the result carries it, read, with the cels
// of the sheet it lacks added.
struct Inputs {
  Name CelNameFile;
  std::optional<Name> DibName;  // none: the sheet the cel name file's last `<` line names
  std::optional<GivenConfiguration> configuration = {};
};

// A conversion asked for as data. No name is ever taken for an option.
struct Conversion {
  Options options;
  Inputs inputs;
  Name program = {"kisscut"};   // as the usage text names the program
  Language language = Language::kJapanese;
  Gathering gather;
};

// An output the run wrote, or tried to.
struct OutputReport {
  Name name;
  Existing existing = Existing::kReplace;  // kLeave: the configuration, never written over a file there
  OutputResult result = OutputResult::kWritten;
};

// What the run made of a configuration given. One it cannot read is kept
// as it was given, and the line and the reason say why.
struct ContinuedConfiguration {
  Name name;                // as given
  size_t line = 0;          // the line it cannot be read at, counted from 1; 0 when it was read
  MessageText reason = MessageText::kCount;  // why not: its text, kConfigurationNotText to kConfigurationTooManyPositions
  std::string text;         // read: written back with the cels it lacked; else its bytes as given
};

// What a conversion did, as data.
struct Result {
  Fault fault = Fault::kNone;         // what went wrong first, or, past the palette, the cels before the configuration
  Status status = kConverted;         // StatusOf(fault): the exit status
  RunNames names;                     // as the run took them: the sheet's from the list's `<` line in the one-argument form
  std::vector<FrameReport> frames;    // every frame the scan met, in order
  uint64_t tooSmallLeftOut = 0;       // frames too small not among them
  std::vector<OutputReport> outputs;  // in the order they were written
  std::optional<ContinuedConfiguration> configuration;  // the one given, once the palette is written
  MessageLog messages;
};

// The conversion: banner, sheet, cel name file, background, frames,
// palette, configuration. Inputs are read and outputs written through
// `host`, and every message goes to it as it is made; the result holds what
// `conversion.gather` asks for.
Result Convert(Host& host, const Conversion& conversion);

// The command line: its options and inputs, or --help, --version, an
// invalid option or the usage text, its messages in `language`. Returns the
// exit status.
int Main(std::vector<Name> args, Host& host, Language language);

// ---------------------------------------------------------------- messages

// Each message of the program, written through the host in the order the
// run calls them, in one language. Every message ends its line; one that
// comes in the middle of the progress marks begins a line of its own, and the
// marks go on below it.
class Messages {
 public:
  // With `log`, every message is gathered there too.
  Messages(Host& host, Language language, MessageLog* log = nullptr) : host_(host), language_(language), log_(log) {}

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
  // The sheet's statuses 1 (cannot be opened, or no regular file), 2, 3 and
  // 5 (short or damaged, in one of several ways), which name it.
  void SheetCannotBeOpened(const Name& DibName);
  void SheetNotRegular(const Name& DibName);
  void SheetWithoutHeader(const Name& DibName);
  void SheetSizeBelowMinimum(const Name& DibName, int32_t FileSize);
  void BmpDamaged(const Name& DibName, int32_t FileSize, const DibProblem& problem);
  void FileSize(int64_t FileSize);
  // The message of the sheet's other faults that have one.
  void SheetFault(Fault fault);
  // A PNG sheet's statuses 2, 5 (damaged, in one of several ways) and 7
  // (with the colours counted).
  void PngWithoutHeader(const Name& DibName);
  void PngDamaged(const Name& DibName, const PngProblem& problem);
  void PngTooManyColours(int colours);
  void Statistics(int n_Color, int Lx, int Ly, int ALx);
  // Why the cels are 32-bit ones; nothing for 8-bit ones.
  void FullColourCels(FullColour why);
  void CannotOpenList(const Name& CelNameFile);
  // An output not written, and why when the host could tell: the palette,
  // a cel, the configuration.
  void CannotWritePalette(const Name& PaletteName, OutputResult result);
  void ProgressHeader(int marks);
  void ProgressMark();
  void ProgressEnd();
  // A frame too small for a cel; `frame` is its index among Result::frames, or -1.
  void TooSmall(int m, int x1, int x0, int y1, int y0, int64_t frame = -1);
  void CannotWrite(const Name& CelName, OutputResult result);
  // The starter configuration: one that is there already and kept; one left
  // out because the palette could not be written, because the palette's
  // name cannot stand in it, because the host did not write it (and why,
  // when it could tell), or because no cel was placed; a cel left out of it, its name
  // unable to stand there; and a name in it that viewers may not find.
  void ConfigurationKept(const Name& name);
  void ConfigurationLeftOut(const Name& name);
  void PaletteNameCannotStand(const Name& name, const Name& PaletteName);
  void ConfigurationNotWritten(const Name& name, OutputResult result);
  void CelLeftOutOfConfiguration(const Name& CelName);
  void ConfigurationWithoutCels(const Name& name);
  void ViewersMayNotFind(const Name& name);
  // A configuration there already, kept: a cel the run wrote that it does
  // not list, a cel it lists that the run did not write, or none of that
  // known, as it cannot be read as a configuration.
  void ConfigurationLacks(const Name& name, const Name& CelName);
  void ConfigurationNamesUnwritten(const Name& name, const Name& CelName);
  void ConfigurationUnreadable(const Name& name);
  // A configuration given: one that cannot be read, with the line and why;
  // a line of it naming a cel the run did not write; a cel of the sheet it
  // has no room for; the first line of its FKiSS, kept and not run.
  void ConfigurationCannotBeRead(const Name& name, size_t line, MessageText reason);
  void ConfigurationLineNamesUnwritten(const Name& name, size_t line);
  void CelLeftOutOfContinued(const Name& name, const Name& CelName);
  void ConfigurationKeepsFkiss(const Name& name, size_t line);
  // --verbose: where `frame` lies and its size, its partner, and for each
  // of its cels the name, the flag as `OffsetMode` cuts it, and whether it
  // was written, or why not; all on one line.
  void Frame(const FrameReport& frame, bool OffsetMode);
  // After the conversion: what was cut, paired and left over, then what
  // looks wrong with the sheet and its names; at most two lines for a sheet
  // with nothing of the sort.
  void Summarise(const Summary& summary);
  // Before the program ends in a console window of its own, which would
  // close at once: ask for a key.
  void PressAKey();

  using Text = MessageText;

 private:
  // Writes `text` with `args` in its places to `stream`. An argument is
  // text the user gave, its controls shown escaped, or a number.
  struct Arg;
  // Unless `whole`, the line end that closes the text is left out: a piece
  // of a line that goes on.
  void Say(Stream stream, Text text, std::initializer_list<Arg> args = {}, bool whole = true,
           const Concern& about = {});
  // The text of one cel on a frame's line.
  void FrameCel(const CelReport& cel, bool OffsetMode);
  // Keeps `text` with `args` in the log; false when it is full.
  bool Log(Text text, std::initializer_list<Arg> args, const Concern& about);
  // Hands `pieces` to the host, and to the log (apart, so that a run
  // without one pays only for the test).
  void Out(Stream stream, std::span<const Piece> pieces) {
    host_.Say(stream, pieces);
    if (log_ != nullptr) Heard(stream, pieces);
  }
  void Heard(Stream stream, std::span<const Piece> pieces);
  // `because` with `name`, then the reason `result` gives.
  void NotWritten(Text because, const Name& name, OutputResult result);

  Host& host_;
  Language language_;
  MessageLog* log_;
  bool lineOpen_ = false;  // progress marks stand on the line so far
  std::vector<char> plain_;  // a message's pieces that need no conversion, one after another
  std::vector<Piece> pieces_;  // a message's pieces as they go to the host
  std::vector<std::string> escaped_;  // a message's text arguments as they show (EscapeControls), by place
};

}  // namespace kisscut
