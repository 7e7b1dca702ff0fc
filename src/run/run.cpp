// Run control: the conversion run in its order of stages, what the run does
// with each frame the scan hands it and what it gathers of them, the command
// line over it, and the one decision every host makes before writing an
// output.
#include "run/run.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "cnf/cnf.h"
#include "palette/palette.h"

namespace kisscut {

namespace {

// A progress mark is written after every this many rows.
constexpr int kRowsPerMark = 20;

// The text of a cel name file the host has opened; false when it is longer
// than a list may be.
bool ReadList(Source& source, std::string& text) {
  return ReadCelNameText([&source](char* data, size_t size) { return source.Read(data, size); }, text);
}

// The name the cel name file is opened by: its leading white space dropped.
Name ListPath(const Name& CelNameFile) {
  return {CelNameFile.bytes.substr(SkipSpace(CelNameFile.bytes)), CelNameFile.encoding};
}

// A BMP sheet's faults, statistics and messages, from `fault` on, which
// ReadSheet gave.
Fault LoadBmp(Messages& say, const Name& DibName, Fault fault, DibFile& file, CelDepth depth, Sheet& sheet) {
  if (fault == Fault::kNoFileHeader) {
    say.SheetWithoutHeader(DibName);
    return fault;
  }
  if (fault == Fault::kSizeBelowMinimum) {
    say.SheetSizeBelowMinimum(DibName, file.FileSize);
    return fault;
  }
  say.FileSize(file.FileSize);
  const int32_t FileSize = file.FileSize;
  const DibProblem problem = file.Problem;
  if (fault == Fault::kNone) fault = DecodeDib(std::move(file), depth, sheet);
  if (fault == Fault::kSheetShort) {
    say.BmpDamaged(DibName, FileSize, problem);
  } else {
    say.SheetFault(fault);
  }
  return fault;
}

// The same for a PNG sheet.
Fault LoadPng(Messages& say, const Name& DibName, Fault fault, PngFile& file, CelDepth depth, Sheet& sheet) {
  if (fault == Fault::kNoFileHeader) {
    say.PngWithoutHeader(DibName);
    return fault;
  }
  say.FileSize(file.FileSize);
  if (fault == Fault::kNone) fault = DecodePng(file, depth, sheet);
  if (fault == Fault::kPngDamaged) {
    say.PngDamaged(DibName, file.Problem);
  } else if (fault == Fault::kTooManyColours) {
    say.PngTooManyColours(file.Problem.Colours);
  } else {
    say.SheetFault(fault);
  }
  return fault;
}

// Reads, checks and decodes the sheet, a BMP or a PNG, with its statistics
// and messages.
Fault LoadDib(Host& host, Messages& say, const Name& DibName, bool inSet, CelDepth depth, Sheet& sheet) {
  bool notRegular = false;
  const std::unique_ptr<Source> source = host.OpenSheet(DibName, inSet, notRegular);
  if (!source) {
    if (notRegular) {
      say.SheetNotRegular(DibName);
      return Fault::kSheetNotRegular;
    }
    say.SheetCannotBeOpened(DibName);
    return Fault::kSheetCannotBeOpened;
  }
  SheetFile file;
  Fault fault = ReadSheet(*source, file);
  fault = file.Format == SheetFormat::kPng ? LoadPng(say, DibName, fault, file.Png, depth, sheet)
                                           : LoadBmp(say, DibName, fault, file.Dib, depth, sheet);
  if (fault != Fault::kNone) return fault;
  // A full-colour sheet has no colour table; its rows are four bytes a pixel.
  if (sheet.Why == FullColour::kNo) {
    say.Statistics(sheet.Indexed.n_Color, sheet.Indexed.Lx, sheet.Indexed.Ly, sheet.Indexed.ALx);
  } else {
    say.Statistics(0, sheet.Full.Lx, sheet.Full.Ly, 4 * sheet.Full.ALx);
  }
  say.FullColourCels(sheet.Why);
  return fault;
}

// What every stage of a run reaches: the host, the messages, and the result
// as far as it is gathered.
class Running {
 public:
  Running(Host& host, Messages& say, const Gathering& gather, Result& result, const GivenConfiguration* given)
      : host(host), say(say), result(result), given(given), gather_(gather) {}

  // Writes an output through the host, and notes what became of it.
  OutputResult Write(const Name& name, std::span<const Bytes> file, Existing existing) {
    const OutputResult written = host.WriteOutput(name, file, existing);
    if (gather_.outputs) result.outputs.push_back({name, existing, written});
    return written;
  }

  // Notes a frame the scan met; returns its index among the frames
  // gathered, or -1 when it is not among them.
  int64_t FrameDone(const FrameReport& frame) {
    if (!gather_.frames) return -1;
    if (frame.TooSmall && tooSmallKept_ == gather_.tooSmallFrames) {
      ++result.tooSmallLeftOut;
      return -1;
    }
    tooSmallKept_ += frame.TooSmall;
    result.frames.push_back(frame);
    return static_cast<int64_t>(result.frames.size() - 1);
  }

  Host& host;
  Messages& say;
  Result& result;
  const GivenConfiguration* given;  // the configuration to continue from, if any

 private:
  const Gathering& gather_;
  uint64_t tooSmallKept_ = 0;
};

// The longest name GnomeKiss reads whole.
constexpr size_t kLongestViewerName = 31;

// True when `name` ends in `ext`, in any case.
bool EndsIn(const Name& name, std::string_view ext) {
  return name.bytes.size() >= ext.size() &&
         EqualIgnoringAsciiCase(std::string_view(name.bytes).substr(name.bytes.size() - ext.size()), ext, name.encoding);
}

// The warnings for a name viewers misread: one not ending in `ext` (the
// text `extension` says so), one longer than they read.
void Misread(const Name& name, MessageText extension, std::string_view ext, const Concern& about, Summary& summary) {
  if (!EndsIn(name, ext)) summary.misread.push_back({extension, {name, about}});
  if (name.bytes.size() > kLongestViewerName) summary.misread.push_back({MessageText::kLongName, {name, about}});
}

// The warnings for the palette's name: characters other than letters,
// digits, `_`, `-` and `.` in its file name, then Misread's.
void MisreadPalette(const Name& PaletteName, Summary& summary) {
  const std::string_view file = std::string_view(PaletteName.bytes).substr(FileNameStart(PaletteName.bytes, PaletteName.encoding));
  const bool odd = std::any_of(file.begin(), file.end(), [](char c) {
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.');
  });
  if (odd) summary.misread.push_back({MessageText::kPaletteCharacters, {PaletteName, {}}});
  Misread(PaletteName, MessageText::kPaletteExtension, ".kcf", {}, summary);
}

// A frame the scan met with its marker pixel set that the summary tells of:
// paired, or with a marker that looks like a blend. A sheet may hold
// thousands of marked frames, few of either.
struct MarkedFrame {
  int x0 = 0;
  int y0 = 0;
  uint32_t Marker = 0;
  int64_t index = -1;
  bool soft = false;  // the marker looks like a blend of the frame's colour and the background's
  std::optional<std::pair<Name, Name>> pair;  // the pair's cels, when it has a partner
};

// Whether a marker of the colour `marker` on a frame of the colour `colour`
// looks like a blend of the frame's line and the background.
using SoftMarker = std::function<bool(uint32_t marker, uint32_t colour)>;

// The frame scan's side of the run: names from the list, cels through the
// host, a message for each frame that gave none and each cel not written,
// progress marks, a line for each frame with --verbose, what the summary
// tells and, when there is to be a configuration, how its objects and cels
// are arranged.
class Cutting : public FrameScan {
 public:
  Cutting(Running& run, CelNameList& list, const Options& options, SoftMarker soft)
      : run_(run),
        list_(list),
        options_(options),
        soft_(std::move(soft)),
        arranging_(options.Configuration || run.given) {}

  Name NextCelName() override {
    Name CelName;
    automatic_ = !kisscut::NextCelName(list_, run_.result.names, CelName);
    return CelName;
  }

  OutputResult WriteCel(const Name& CelName, std::span<const Bytes> file) override {
    return run_.Write(CelName, file, Existing::kReplace);
  }

  void FrameDone(const FrameReport& frame) override {
    const int64_t index = run_.FrameDone(frame);
    const Concern about{index, frame.x0, frame.y0};
    if (frame.TooSmall) {
      run_.say.TooSmall(frame.ShorterSide, frame.x1, frame.x0, frame.y1, frame.y0, index);
      ++summary_.tooSmall;
    } else {
      ++summary_.frames;
      if (automatic_) summary_.unnamed.push_back({frame.Cel->CelName, about});
    }
    for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
      if (!*cel) continue;
      ++summary_.cels;
      if ((*cel)->Result != OutputResult::kWritten) {
        run_.say.CannotWrite((*cel)->CelName, (*cel)->Result);
        complete_ = false;
        continue;
      }
      Misread((*cel)->CelName, MessageText::kCelExtension, ".cel", about, summary_);
      if (arranging_) written_.push_back((*cel)->CelName);
    }
    const bool soft = frame.Marker != 0 && soft_(frame.Marker, frame.Colour);
    if (frame.Partner || soft) {
      MarkedFrame& marked = marked_.emplace_back(MarkedFrame{frame.x0, frame.y0, frame.Marker, index, soft, {}});
      if (frame.Partner) marked.pair.emplace(frame.Cel->CelName, frame.Partner->CelName);
    }
    if (options_.Verbose) run_.say.Frame(frame, options_.OffsetMode);
    if (arranging_ && !frame.TooSmall) Place(frame, arrangement_);
  }

  void RowDone(int y) override {
    if (y % kRowsPerMark == 0) run_.say.ProgressMark();
  }

  // True when every frame's cels were written.
  bool Complete() const { return complete_; }
  // The cels written that show a drawing, as the configuration arranges them.
  const Arrangement& Arranged() const { return arrangement_; }
  // Every cel written, when there is to be a configuration.
  const std::vector<Name>& Written() const { return written_; }
  // What the summary tells of the frames so far.
  Summary& Summarised() { return summary_; }
  // The frames paired or with a soft marker.
  const std::vector<MarkedFrame>& MarkedFrames() const { return marked_; }

 private:
  Running& run_;
  CelNameList& list_;
  const Options& options_;
  const SoftMarker soft_;
  const bool arranging_;  // there is to be a configuration
  bool automatic_ = false;  // the last name handed out is an automatic one
  Summary summary_;
  std::vector<MarkedFrame> marked_;
  bool complete_ = true;
  Arrangement arrangement_;
  std::vector<Name> written_;
};

// The most bytes of a configuration there already that are read to compare
// it with the run: far more than any set's.
constexpr size_t kMostConfigurationBytes = size_t{64} << 20;

// The text of `source`, or nothing when it is longer than a configuration may be.
std::optional<std::string> ReadConfigurationText(Source& source) {
  std::string text;
  char block[4096];
  while (const size_t got = source.Read(block, sizeof block)) {
    if (text.size() + got > kMostConfigurationBytes) return std::nullopt;
    text.append(block, got);
  }
  return text;
}

// The cels' names as a configuration is compared by (ConfigurationKey).
std::set<std::string> KeysOf(const std::vector<Name>& cels) {
  std::set<std::string> keys;
  for (const Name& cel : cels) keys.insert(ConfigurationKey(cel));
  return keys;
}

// Reads the configuration `name` that is there already and says which cels
// of `listed` it lacks and which of its cels are not among `written`, or
// that it cannot be read as a configuration.
void CompareKept(Running& run, const Name& name, const Arrangement& listed, const std::vector<Name>& written) {
  const std::unique_ptr<Source> source = run.host.OpenInSet(name);
  const std::optional<std::string> text = source ? ReadConfigurationText(*source) : std::nullopt;
  ConfigurationFile file;
  if (!text || ReadConfigurationFile(*text, file).reason != ConfigurationError::Reason::kNone) {
    return run.say.ConfigurationUnreadable(name);
  }
  std::set<std::string> there;
  for (const ConfigurationFile::CelLine& cel : file.cels) there.insert(ConfigurationKey(cel.CelName));
  for (const ListedCel& cel : listed.cels) {
    if (!there.contains(ConfigurationKey(cel.CelName))) run.say.ConfigurationLacks(name, cel.CelName);
  }
  std::set<std::string> wrote = KeysOf(written);
  for (const ConfigurationFile::CelLine& cel : file.cels) {
    if (wrote.insert(ConfigurationKey(cel.CelName)).second) run.say.ConfigurationNamesUnwritten(name, cel.CelName);
  }
}

// Writes the starter configuration, never over a file already there, and
// says which cels it leaves out and which of its names viewers may not find,
// or, of one there already, how its cels differ from the run's; when no cel
// is placed, there is none (a configuration without cels is an error to some
// viewers), and a line says so. False when it could not be written, or was
// written without a cel the run placed.
bool WriteStarter(Running& run, int width, int height, const Cutting& cutting) {
  Messages& say = run.say;
  const RunNames& names = run.result.names;
  const Name name = ConfigurationName(names.CelNameFile);
  const std::optional<Name> palette = NameInConfiguration(names.PaletteName);
  if (!palette) {
    say.PaletteNameCannotStand(name, names.PaletteName);
    return false;
  }
  std::vector<Name> left;
  const Arrangement listed = AsWritten(cutting.Arranged(), left);
  OutputResult result = OutputResult::kWritten;
  if (!listed.cels.empty()) {
    const Configuration configuration{names.DibName, names.CelNameFile, width, height, *palette, listed};
    WriteConfiguration(configuration, [&](std::span<const Bytes> file) {
      result = run.Write(name, file, Existing::kLeave);
      return result == OutputResult::kWritten;
    });
  }
  if (result == OutputResult::kExists) {
    say.ConfigurationKept(name);
    CompareKept(run, name, listed, cutting.Written());
    return true;
  }
  if (result != OutputResult::kWritten) {
    say.ConfigurationNotWritten(name, result);
    return false;
  }
  for (const Name& cel : left) say.CelLeftOutOfConfiguration(cel);
  if (listed.cels.empty()) {
    say.ConfigurationWithoutCels(name);
    return left.empty();
  }
  if (ViewersMayNotFind(*palette)) say.ViewersMayNotFind(*palette);
  for (const ListedCel& cel : listed.cels) {
    if (ViewersMayNotFind(cel.CelName)) say.ViewersMayNotFind(cel.CelName);
  }
  return left.empty();
}

// The text that says why a configuration cannot be read.
MessageText WhyUnreadable(ConfigurationError::Reason reason) {
  using Reason = ConfigurationError::Reason;
  switch (reason) {
    case Reason::kNotText: return MessageText::kConfigurationNotText;
    case Reason::kLineTooLong: return MessageText::kConfigurationLineTooLong;
    case Reason::kBadCel: return MessageText::kConfigurationBadCel;
    case Reason::kTooManyObjects: return MessageText::kConfigurationTooManyObjects;
    case Reason::kNegativePosition: return MessageText::kConfigurationNegativePosition;
    case Reason::kHugePosition: return MessageText::kConfigurationHugePosition;
    case Reason::kTooFewPositions: return MessageText::kConfigurationTooFewPositions;
    case Reason::kTooManyPositions: return MessageText::kConfigurationTooManyPositions;
    case Reason::kBadPositions:
    case Reason::kCelNotThere:  // neither of these two stops the reading
    case Reason::kNone: break;
  }
  return MessageText::kConfigurationBadPositions;
}

// Continues the configuration given: reads it, adds the cels of the sheet
// it lacks and names each line of a cel the run did not write; or, when it
// cannot be read, says where and why and keeps it as it was given. The
// result carries it. False when it could not be read, or was continued
// without a cel the run placed.
bool ContinueGiven(Running& run, const Cutting& cutting) {
  const GivenConfiguration& given = *run.given;
  ContinuedConfiguration& continued = run.result.configuration.emplace();
  continued.name = given.name;
  ConfigurationFile file;
  if (const ConfigurationError error = ReadConfigurationFile(given.bytes, file);
      error.reason != ConfigurationError::Reason::kNone) {
    continued.line = error.line;
    continued.reason = WhyUnreadable(error.reason);
    continued.text = given.bytes;
    run.say.ConfigurationCannotBeRead(given.name, continued.line, continued.reason);
    return false;
  }
  const std::set<std::string> wrote = KeysOf(cutting.Written());
  for (const ConfigurationError& line :
       CelsNotThere(file, [&wrote](const Name& cel) { return wrote.contains(ConfigurationKey(cel)); })) {
    run.say.ConfigurationLineNamesUnwritten(given.name, line.line);
  }
  if (const std::optional<size_t> fkiss = FirstFkissLine(file)) run.say.ConfigurationKeepsFkiss(given.name, *fkiss);
  std::vector<Name> left;
  const Arrangement listed = AsWritten(cutting.Arranged(), left);
  for (const Name& cel : left) run.say.CelLeftOutOfConfiguration(cel);
  std::vector<Name> full;
  AddLackingCels(file, listed, full);
  for (const Name& cel : full) run.say.CelLeftOutOfContinued(given.name, cel);
  continued.text = WriteConfigurationFile(file);
  return left.empty() && full.empty();
}

// ---------------------------------------------------------------- what looks wrong

// The frame in the top-left corner, from (0, 0) to the Concern's place,
// when the corner pixel's colour runs along the top row and down the left
// column, stops short of the sheet's far sides, closes into a frame's
// outline and is not the colour just inside it. Looked for before the
// background is taken, on the sheet as it is.
template <typename Image>
std::optional<Concern> CornerFrame(const Image& image) {
  const auto colour = image.At(0, 0);
  const int x1 = FirstPixelNot(image.Row(0), 1, image.Lx, colour) - 1;
  int y1 = 0;
  while (y1 + 1 < image.Ly && image.At(0, y1 + 1) == colour) ++y1;
  if (x1 >= image.Lx - 1 || y1 >= image.Ly - 1 || std::min(x1, y1) < kSmallestSide || image.At(1, 1) == colour) {
    return std::nullopt;
  }
  for (int y = 0; y <= y1; ++y) {
    if (image.At(x1, y) != colour) return std::nullopt;
  }
  if (FirstPixelNot(image.Row(y1), 0, x1 + 1, colour) <= x1) return std::nullopt;
  return Concern{-1, x1, y1};
}

// A sheet's background is taken to be shaded or noisy when its edge, which
// is all background on a sheet drawn as it should be, holds this many
// colours or more besides the top-left pixel's.
constexpr int kEdgeColours = 8;

bool Shows(const DibImage& image, uint8_t pixel) { return !image.Transparent[pixel]; }
bool Shows(const RgbaImage&, Bgra pixel) { return pixel.Alpha != 0; }

// The colours besides the top-left pixel's, and besides those that show
// nothing, on the sheet's edge when there are kEdgeColours or more; else 0.
// Counted before the background is taken.
template <typename Image>
int EdgeColours(const Image& image) {
  std::vector<uint32_t> seen;
  const auto look = [&](int x, int y) {
    const auto pixel = image.At(x, y);
    if (Shows(image, pixel) && pixel != image.At(0, 0)) seen.push_back(PixelValue(pixel));
  };
  for (int x = 0; x < image.Lx; ++x) {
    look(x, 0);
    look(x, image.Ly - 1);
  }
  for (int y = 1; y < image.Ly - 1; ++y) {
    look(0, y);
    look(image.Lx - 1, y);
  }
  std::sort(seen.begin(), seen.end());
  const int count = static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
  return count >= kEdgeColours ? count : 0;
}

// The sheet's own index of a colour of the picture, whose background and
// index 0 have changed places.
int SheetIndex(const DibImage& image, uint32_t value) {
  const auto index = static_cast<int>(value);
  return index == image.BackColor ? 0 : index;
}

Bgra Opaque(const Rgb& colour) { return {colour.Blue, colour.Green, colour.Red, 255}; }

// A colour of the picture (PixelValue) as it is on the sheet, and how a
// message names it: by its index, or as #RRGGBB (and its alpha, when it
// shows partly).
Bgra ColourOf(const DibImage& image, uint32_t value) {
  return Opaque(image.ColourTable[static_cast<size_t>(SheetIndex(image, value))]);
}
Bgra ColourOf(const RgbaImage&, uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}
std::string ColourName(const DibImage& image, uint32_t value) { return Decimal(SheetIndex(image, value)); }
std::string ColourName(const RgbaImage& image, uint32_t value) {
  const Bgra colour = ColourOf(image, value);
  std::string name;
  AppendHex(name, "#", static_cast<uint32_t>(colour.Red << 16 | colour.Green << 8 | colour.Blue), 6);
  if (colour.Alpha != 255) AppendHex(name, "", colour.Alpha, 2);
  return name;
}

// The background's colour on the sheet; alpha 0 when it shows nothing.
Bgra BackgroundOf(const DibImage& image) {
  Bgra back = Opaque(image.ColourTable[static_cast<size_t>(image.BackColor)]);
  if (image.BackTransparent) back.Alpha = 0;
  return back;
}
Bgra BackgroundOf(const RgbaImage& image) { return image.BackTransparent ? Bgra{} : image.Background; }

// A marker is taken for a blend of its frame's colour and the background's
// when, in each of red, green and blue, it lies within kBlendTolerance of the
// line between the two, strictly between them, and they are kBlendSpan or
// more apart in one of the three; over a background that shows nothing,
// when it is the frame's colour within kBlendTolerance, partly transparent.
constexpr int kBlendTolerance = 8;
constexpr int kBlendSpan = 32;

bool Blend(const Bgra& marker, const Bgra& frame, const Bgra& back) {
  const int m[] = {marker.Red, marker.Green, marker.Blue};
  const int f[] = {frame.Red, frame.Green, frame.Blue};
  const int b[] = {back.Red, back.Green, back.Blue};
  if (back.Alpha == 0) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(m[c] - f[c]) > kBlendTolerance) return false;
    }
    return marker.Alpha > 0 && marker.Alpha < 255;
  }
  int widest = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(b[c] - f[c]) > std::abs(b[widest] - f[widest])) widest = c;
  }
  // The marker lies `along` / `span` of the way from the frame's colour to the background's.
  const int span = b[widest] - f[widest];
  const int along = m[widest] - f[widest];
  if (std::abs(span) < kBlendSpan || along * span <= 0 || std::abs(along) >= std::abs(span)) return false;
  for (int c = 0; c < 3; ++c) {
    if (std::abs((m[c] - f[c]) * span - along * (b[c] - f[c])) > kBlendTolerance * std::abs(span)) return false;
  }
  return true;
}

// The summary's pairs and soft markers, their colours as on the sheet.
template <typename Image>
void SummariseMarkers(const Image& image, const std::vector<MarkedFrame>& frames, Summary& summary) {
  for (const MarkedFrame& frame : frames) {
    const std::string colour = ColourName(image, frame.Marker);
    if (frame.pair) {
      summary.pairs.push_back({frame.pair->first, frame.pair->second, {colour, {frame.index, frame.x0 + 1, frame.y0 + 1}}});
    }
    if (frame.soft) summary.soft.push_back({colour, {frame.index, frame.x0, frame.y0}});
  }
}

// The palette and, when asked, the configuration, or the one given
// continued, after the scan.
template <typename Image>
Fault WriteRest(Running& run, const Image& image, const Options& options, const Cutting& cutting) {
  Messages& say = run.say;
  const RunNames& names = run.result.names;
  const Name& PaletteName = names.PaletteName;
  OutputResult palette = OutputResult::kWritten;
  if (!WritePalette(PaletteOf(image, options.Playfield), [&](std::span<const Bytes> file) {
        palette = run.Write(PaletteName, file, Existing::kReplace);
        return palette == OutputResult::kWritten;
      })) {
    say.CannotWritePalette(PaletteName, palette);
    if (run.given) {
      say.ConfigurationLeftOut(run.given->name);
    } else if (options.Configuration) {
      say.ConfigurationLeftOut(ConfigurationName(names.CelNameFile));
    }
    return Fault::kPaletteNotWritten;
  }
  const bool configured = run.given              ? ContinueGiven(run, cutting)
                          : options.Configuration ? WriteStarter(run, image.Lx, image.Ly, cutting)
                                                  : true;
  if (!cutting.Complete()) return Fault::kCelNotWritten;
  return configured ? Fault::kNone : Fault::kConfigurationNotWritten;
}

// Cuts the picture's frames into cels, writes the palette and, when asked,
// the configuration, and says the summary.
template <typename Image>
Fault CutSheet(Running& run, CelNameList& list, Image& image, const Options& options) {
  Messages& say = run.say;
  RunNames& names = run.result.names;
  const std::optional<Concern> corner = CornerFrame(image);
  const int edgeColours = EdgeColours(image);
  NormalizeBackground(image);
  say.ProgressHeader((image.Ly - 1) / kRowsPerMark);
  // The picture's colours stay as they are while its frames are cut.
  Cutting cutting(run, list, options, [&image](uint32_t marker, uint32_t colour) {
    return Blend(ColourOf(image, marker), ColourOf(image, colour), BackgroundOf(image));
  });
  ScanFrames(image, options.OffsetMode, cutting);
  say.ProgressEnd();
  // Names no frame used are read and kept for the summary: a `%` line may still follow.
  Summary& summary = cutting.Summarised();
  for (Name unused; NextCelName(list, names, unused);) summary.unused.push_back({unused, {}});
  const Fault fault = WriteRest(run, image, options, cutting);
  summary.corner = corner;
  summary.edgeColours = edgeColours;
  SummariseMarkers(image, cutting.MarkedFrames(), summary);
  MisreadPalette(names.PaletteName, summary);
  say.Summarise(summary);
  return fault;
}

// The conversion of the sheet the run's names give: sheet, cel name file,
// background, frames, palette, configuration. With `listText` the cel name
// file has been read already and is not opened again.
Fault ConvertDib(Running& run, const std::string* listText, const Options& options) {
  Host& host = run.host;
  Messages& say = run.say;
  RunNames& names = run.result.names;
  say.Start(names);
  Sheet sheet;
  if (const Fault fault = LoadDib(host, say, names.DibName, listText != nullptr, options.Cels, sheet);
      fault != Fault::kNone) {
    return fault;
  }
  std::string text;
  if (listText == nullptr) {
    const std::unique_ptr<Source> source = host.OpenCelNameFile(ListPath(names.CelNameFile));
    if (!source || !ReadList(*source, text)) {
      say.CannotOpenList(names.CelNameFile);
      return Fault::kListCannotBeOpened;
    }
    listText = &text;
  }
  CelNameList list = OpenCelNameFile(*listText, names);
  return sheet.Why == FullColour::kNo ? CutSheet(run, list, sheet.Indexed, options)
                                      : CutSheet(run, list, sheet.Full, options);
}

// The run on the inputs `conversion` names: with no sheet named, the one the
// cel name file's last `<` line names, the file read once, here.
Fault ConvertInputs(Running& run, const Conversion& conversion) {
  RunNames& names = run.result.names;
  names.CelNameFile = conversion.inputs.CelNameFile;
  if (conversion.inputs.DibName) {
    names.DibName = *conversion.inputs.DibName;
    return ConvertDib(run, nullptr, conversion.options);
  }
  std::string text;
  const std::unique_ptr<Source> list = run.host.OpenCelNameFile(ListPath(names.CelNameFile));
  if (!list || !ReadList(*list, text)) {
    run.say.ListCannotBeOpened(names.CelNameFile);
    run.say.Usage(conversion.program);
    return Fault::kUsage;
  }
  CelNameList lines = OpenCelNameFile(text, names);
  SkipRestOfList(lines, names);
  if (names.DibName.bytes.empty()) {
    run.say.ListNamesNoSheet(names.CelNameFile);
    run.say.Usage(conversion.program);
    return Fault::kUsage;
  }
  return ConvertDib(run, &text, conversion.options);
}

constexpr std::string_view kPlayfieldOption = "--playfield=";

// A colour written as six hexadecimal digits, red, green and blue.
bool ParseColour(std::string_view digits, Rgb& colour) {
  if (digits.size() != 6) return false;
  uint8_t bytes[3] = {};
  for (size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (value < 0) return false;
    bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | value);
  }
  colour = {bytes[0], bytes[1], bytes[2]};
  return true;
}

}  // namespace

Request ParseOptions(std::vector<Name>& args, Options& options, Name& invalid) {
  size_t n = args.empty() ? 0 : 1;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& argument = args[i].bytes;
    if (argument == "--help") return Request::kHelp;
    if (argument == "--version") return Request::kVersion;
    if (argument == "--cnf") {
      options.Configuration = true;
    } else if (argument == "--verbose") {
      options.Verbose = true;
    } else if (argument == "--cels=8" || argument == "--cels=32") {
      options.Cels = argument == "--cels=8" ? CelDepth::kEight : CelDepth::kThirtyTwo;
    } else if (argument.starts_with(kPlayfieldOption)) {
      if (!ParseColour(std::string_view(argument).substr(kPlayfieldOption.size()), options.Playfield)) {
        invalid = args[i];
        return Request::kInvalidOption;
      }
    } else if (argument.empty() || argument[0] != '-') {
      if (n != i) args[n] = std::move(args[i]);
      ++n;
    } else if (argument[1] == 'O' || argument[1] == 'o') {
      options.OffsetMode = argument[2] != '-';
    } else {
      invalid = args[i];
      return Request::kInvalidOption;
    }
  }
  args.resize(n);
  return Request::kConvert;
}

Result Convert(Host& host, const Conversion& conversion) {
  Result result;
  result.messages.limit = conversion.gather.messageBytes;
  Messages say(host, conversion.language, conversion.gather.messageBytes > 0 ? &result.messages : nullptr);
  const std::optional<GivenConfiguration>& given = conversion.inputs.configuration;
  Running run(host, say, conversion.gather, result, given ? &*given : nullptr);
  say.Banner();
  result.fault = ConvertInputs(run, conversion);
  result.status = StatusOf(result.fault);
  host.Flush(Stream::kError);
  return result;
}

int Main(std::vector<Name> args, Host& host, Language language) {
  Conversion conversion;
  conversion.language = language;
  conversion.gather = kGatherNothing;
  if (!args.empty()) conversion.program = args[0];
  Name invalid;
  const Request request = ParseOptions(args, conversion.options, invalid);
  Messages say(host, language);
  if (request == Request::kHelp || request == Request::kVersion) {
    request == Request::kHelp ? say.Help(conversion.program) : say.Version();
    host.Flush(Stream::kOutput);
    return kConverted;
  }
  // The positional arguments: the cel name file, and perhaps the sheet.
  if (request == Request::kConvert && (args.size() == 2 || args.size() == 3)) {
    conversion.inputs = {args[1], args.size() == 3 ? std::optional(args[2]) : std::nullopt};
    return Convert(host, conversion).status;
  }
  say.Banner();
  request == Request::kInvalidOption ? say.InvalidOption(invalid) : say.Usage(conversion.program);
  host.Flush(Stream::kError);
  return StatusOf(request == Request::kInvalidOption ? Fault::kInvalidOption : Fault::kUsage);
}

OutputResult DecideOutput(const Name& name, const OutputFacts& facts, Existing existing) {
  if (facts.place == OutputResult::kNoFileName) return facts.place;
  if (NamesADirectory(name)) return OutputResult::kNotAFile;
  if (facts.place != OutputResult::kWritten) return facts.place;
  // A file the run read or wrote is never taken for one that was there.
  if (facts.among != OutputResult::kWritten) return facts.among;
  if (existing == Existing::kLeave && facts.present) return OutputResult::kExists;
  return facts.entry;
}

}  // namespace kisscut
