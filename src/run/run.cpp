// Run control: the dispatch on the arguments, the conversion run in its
// order of stages, and what the run does with each frame the scan hands it.
#include "run/run.h"

#include <optional>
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

// A BMP sheet's statuses, statistics and messages, from `status` on, which
// ReadSheet gave.
Status LoadBmp(Messages& say, const Name& DibName, Status status, DibFile& file, CelDepth depth, Sheet& sheet) {
  if (status == kNoFileHeader) {
    say.SheetWithoutHeader(DibName);
    return status;
  }
  if (status == kSizeBelowMinimum) {
    say.SheetSizeBelowMinimum(DibName, file.FileSize);
    return status;
  }
  say.FileSize(file.FileSize);
  const int32_t FileSize = file.FileSize;
  const DibProblem problem = file.Problem;
  if (status == kConverted) status = DecodeDib(std::move(file), depth, sheet);
  if (status == kFileShort) {
    say.BmpDamaged(DibName, FileSize, problem);
  } else {
    say.SheetStatus(status);
  }
  return status;
}

// The same for a PNG sheet.
Status LoadPng(Messages& say, const Name& DibName, Status status, PngFile& file, CelDepth depth, Sheet& sheet) {
  if (status == kNoFileHeader) {
    say.PngWithoutHeader(DibName);
    return status;
  }
  say.FileSize(file.FileSize);
  if (status == kConverted) status = DecodePng(file, depth, sheet);
  if (status == kFileShort) {
    say.PngDamaged(DibName, file.Problem);
  } else if (status == kTooManyColours) {
    say.PngTooManyColours(file.Problem.Colours);
  } else {
    say.SheetStatus(status);
  }
  return status;
}

// Reads, checks and decodes the sheet, a BMP or a PNG, with its statistics
// and messages.
Status LoadDib(Host& host, Messages& say, const Name& DibName, bool inSet, CelDepth depth, Sheet& sheet) {
  const std::unique_ptr<Source> source = host.OpenSheet(DibName, inSet);
  if (!source) {
    say.SheetCannotBeOpened(DibName);
    return kCannotOpenSheet;
  }
  SheetFile file;
  Status status = ReadSheet(*source, file);
  status = file.Format == SheetFormat::kPng ? LoadPng(say, DibName, status, file.Png, depth, sheet)
                                            : LoadBmp(say, DibName, status, file.Dib, depth, sheet);
  if (status != kConverted) return status;
  // A full-colour sheet has no colour table; its rows are four bytes a pixel.
  if (sheet.Why == FullColour::kNo) {
    say.Statistics(sheet.Indexed.n_Color, sheet.Indexed.Lx, sheet.Indexed.Ly, sheet.Indexed.ALx);
  } else {
    say.Statistics(0, sheet.Full.Lx, sheet.Full.Ly, 4 * sheet.Full.ALx);
  }
  say.FullColourCels(sheet.Why);
  return status;
}

// The frame scan's side of the run: names from the list, cels through the
// host, a message for each frame that gave none and each cel not written,
// progress marks, and, when there is to be a configuration (`placing`),
// how its objects and cels are arranged.
class Cutting : public FrameScan {
 public:
  Cutting(Host& host, Messages& say, CelNameList& list, RunNames& names, bool placing)
      : host_(host), say_(say), list_(list), names_(names), placing_(placing) {}

  Name NextCelName() override {
    Name CelName;
    kisscut::NextCelName(list_, names_, CelName);
    return CelName;
  }

  bool WriteCel(const Name& CelName, std::span<const Bytes> file) override {
    return host_.WriteOutput(CelName, file, Existing::kReplace) == OutputResult::kWritten;
  }

  void FrameDone(const FrameReport& frame) override {
    if (frame.TooSmall) {
      say_.TooSmall(frame.ShorterSide, frame.x1, frame.x0, frame.y1, frame.y0);
      return host_.FrameDone(frame);
    }
    for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
      if (!*cel) continue;
      if (!(*cel)->Written) {
        say_.CannotWrite((*cel)->CelName);
        complete_ = false;
      }
    }
    if (placing_) Place(frame, arrangement_);
    host_.FrameDone(frame);
  }

  void RowDone(int y) override {
    if (y % kRowsPerMark == 0) say_.ProgressMark();
  }

  // True when every frame's cels were written.
  bool Complete() const { return complete_; }
  // The cels written that show a drawing, as the configuration arranges them.
  const Arrangement& Arranged() const { return arrangement_; }

 private:
  Host& host_;
  Messages& say_;
  CelNameList& list_;
  RunNames& names_;
  bool placing_;
  bool complete_ = true;
  Arrangement arrangement_;
};

// Says why the configuration `name` was not written, as WriteOutput gave it.
void SayNotWritten(Messages& say, const Name& name, OutputResult result) {
  if (result == OutputResult::kWrittenBefore) return say.ConfigurationNameWritten(name);
  if (result == OutputResult::kAnInput) return say.ConfigurationNameAnInput(name);
  say.CannotWrite(name);
}

// Writes the starter configuration, never over a file already there, and
// says which cels it leaves out and which of its names viewers may not find;
// when no cel is placed, there is none (a configuration without cels is an
// error to some viewers), and a line says so. False when it could not be
// written, or was written without a cel the run placed.
bool WriteStarter(Host& host, Messages& say, const RunNames& names, int width, int height,
                  const Arrangement& arrangement) {
  const Name name = ConfigurationName(names.CelNameFile);
  const std::optional<Name> palette = NameInConfiguration(names.PaletteName);
  if (!palette) {
    say.PaletteNameCannotStand(name, names.PaletteName);
    return false;
  }
  std::vector<Name> left;
  const Arrangement listed = AsWritten(arrangement, left);
  if (listed.cels.empty()) {
    for (const Name& cel : left) say.CelLeftOutOfConfiguration(cel);
    say.ConfigurationWithoutCels(name);
    return left.empty();
  }
  const Configuration configuration{names.DibName, names.CelNameFile, width, height, *palette, listed};
  OutputResult result = OutputResult::kWritten;
  WriteConfiguration(configuration, [&](std::span<const Bytes> file) {
    result = host.WriteOutput(name, file, Existing::kLeave);
    return result == OutputResult::kWritten;
  });
  if (result == OutputResult::kExists) {
    say.ConfigurationKept(name);
    return true;
  }
  if (result != OutputResult::kWritten) {
    SayNotWritten(say, name, result);
    return false;
  }
  for (const Name& cel : left) say.CelLeftOutOfConfiguration(cel);
  if (ViewersMayNotFind(*palette)) say.ViewersMayNotFind(*palette);
  for (const ListedCel& cel : listed.cels) {
    if (ViewersMayNotFind(cel.CelName)) say.ViewersMayNotFind(cel.CelName);
  }
  return left.empty();
}

// The run of the one-name or the two-name form.
Status Run(Host& host, Messages& say, const Name& program, const Inputs& inputs, const Options& options) {
  RunNames names;
  names.CelNameFile = inputs.CelNameFile;
  if (inputs.DibName) {
    names.DibName = *inputs.DibName;
    return ConvertDib(host, say, names, nullptr, options);
  }
  // The one-argument form: the sheet is named by the cel name file's last
  // `<` line. The file is read once, here.
  std::string text;
  const std::unique_ptr<Source> list = host.OpenCelNameFile(ListPath(names.CelNameFile));
  if (!list || !ReadList(*list, text)) {
    say.ListCannotBeOpened(names.CelNameFile);
    say.Usage(program);
    return kUsage;
  }
  CelNameList lines = OpenCelNameFile(text, names);
  SkipRestOfList(lines, names);
  if (names.DibName.bytes.empty()) {
    say.ListNamesNoSheet(names.CelNameFile);
    say.Usage(program);
    return kUsage;
  }
  return ConvertDib(host, say, names, &text, options);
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

// Cuts the picture's frames into cels and writes the palette and, when
// asked, the configuration.
template <typename Image>
Status CutSheet(Host& host, Messages& say, RunNames& names, CelNameList& list, Image& image, const Options& options) {
  NormalizeBackground(image);
  say.ProgressHeader((image.Ly - 1) / kRowsPerMark);
  Cutting cutting(host, say, list, names, options.Configuration);
  ScanFrames(image, options.OffsetMode, cutting);
  say.ProgressEnd();
  // Names no frame used are read and dropped: a `%` line may still follow.
  SkipRestOfList(list, names);
  const Name& PaletteName = names.PaletteName;
  if (!WritePalette(PaletteOf(image, options.Playfield), [&](std::span<const Bytes> file) {
        return host.WriteOutput(PaletteName, file, Existing::kReplace) == OutputResult::kWritten;
      })) {
    say.CannotWritePalette(PaletteName);
    if (options.Configuration) say.ConfigurationLeftOut(ConfigurationName(names.CelNameFile));
    return kListOrPaletteFailed;
  }
  const bool configured =
      !options.Configuration || WriteStarter(host, say, names, image.Lx, image.Ly, cutting.Arranged());
  return cutting.Complete() && configured ? kConverted : kCelMissing;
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

Status ConvertDib(Host& host, Messages& say, RunNames& names, const std::string* listText, const Options& options) {
  say.Start(names);
  Sheet sheet;
  if (const Status status = LoadDib(host, say, names.DibName, listText != nullptr, options.Cels, sheet);
      status != kConverted) {
    return status;
  }
  std::string text;
  if (listText == nullptr) {
    const std::unique_ptr<Source> source = host.OpenCelNameFile(ListPath(names.CelNameFile));
    if (!source || !ReadList(*source, text)) {
      say.CannotOpenList(names.CelNameFile);
      return kListOrPaletteFailed;
    }
    listText = &text;
  }
  CelNameList list = OpenCelNameFile(*listText, names);
  return sheet.Why == FullColour::kNo ? CutSheet(host, say, names, list, sheet.Indexed, options)
                                      : CutSheet(host, say, names, list, sheet.Full, options);
}

int Convert(const Options& options, const Inputs& inputs, Host& host, Language language, const Name& program) {
  Messages say(host, language);
  say.Banner();
  const Status status = Run(host, say, program, inputs, options);
  host.Flush(Stream::kError);
  return status;
}

int Main(std::vector<Name> args, Host& host, Language language) {
  Messages say(host, language);
  const Name program = args.empty() ? Name{"kisscut"} : args[0];
  Options options;
  Name invalid;
  const Request request = ParseOptions(args, options, invalid);
  if (request == Request::kHelp || request == Request::kVersion) {
    request == Request::kHelp ? say.Help(program) : say.Version();
    host.Flush(Stream::kOutput);
    return kConverted;
  }
  if (request == Request::kConvert && (args.size() == 2 || args.size() == 3)) {
    const Inputs inputs{args[1], args.size() == 3 ? std::optional(args[2]) : std::nullopt};
    return Convert(options, inputs, host, language, program);
  }
  say.Banner();
  Status status = kCannotOpenSheet;
  if (request == Request::kInvalidOption) {
    say.InvalidOption(invalid);
  } else {
    say.Usage(program);
    status = kUsage;
  }
  host.Flush(Stream::kError);
  return status;
}

}  // namespace kisscut
