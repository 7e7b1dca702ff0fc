// Run control: the conversion run in its order of stages, what the run does
// with each frame the scan hands it and what it gathers of them, the command
// line over it, and the one decision every host makes before writing an
// output.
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

// A BMP sheet's faults, statistics and messages, from `fault` on, which
// ReadSheet gave.
Fault LoadBmp(Messages& say, const Name& DibName, Fault fault, DibFile& file, DibImage& image) {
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
  if (fault == Fault::kNone) fault = DecodeDib(std::move(file), image);
  if (fault == Fault::kSheetShort) {
    say.BmpDamaged(DibName, FileSize, problem);
  } else {
    say.SheetFault(fault);
  }
  return fault;
}

// The same for a PNG sheet.
Fault LoadPng(Messages& say, const Name& DibName, Fault fault, PngFile& file, DibImage& image) {
  if (fault == Fault::kNoFileHeader) {
    say.PngWithoutHeader(DibName);
    return fault;
  }
  say.FileSize(file.FileSize);
  if (fault == Fault::kNone) fault = DecodePng(file, image);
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
Fault LoadDib(Host& host, Messages& say, const Name& DibName, bool inSet, DibImage& image) {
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
  fault = file.Format == SheetFormat::kPng ? LoadPng(say, DibName, fault, file.Png, image)
                                           : LoadBmp(say, DibName, fault, file.Dib, image);
  if (fault == Fault::kNone) say.Statistics(image.n_Color, image.Lx, image.Ly, image.ALx);
  return fault;
}

// What every stage of a run reaches: the host, the messages, and the result
// as far as it is gathered.
class Running {
 public:
  Running(Host& host, Messages& say, const Gathering& gather, Result& result)
      : host(host), say(say), result(result), gather_(gather) {}

  // Writes an output through the host, and notes what became of it.
  OutputResult Write(const Name& name, std::span<const Bytes> file, Existing existing) {
    const OutputResult written = host.WriteOutput(name, file, existing);
    if (gather_.outputs) result.outputs.push_back({name, existing, written});
    return written;
  }

  // Notes a frame the scan met.
  void FrameDone(const FrameReport& frame) {
    if (!gather_.frames) return;
    if (frame.TooSmall && tooSmallKept_ == gather_.tooSmallFrames) {
      ++result.tooSmallLeftOut;
      return;
    }
    tooSmallKept_ += frame.TooSmall;
    result.frames.push_back(frame);
  }

  Host& host;
  Messages& say;
  Result& result;

 private:
  const Gathering& gather_;
  uint64_t tooSmallKept_ = 0;
};

// The frame scan's side of the run: names from the list, cels through the
// host, a message for each frame that gave none and each cel not written,
// progress marks, and, when there is to be a configuration (`placing`),
// how its objects and cels are arranged.
class Cutting : public FrameScan {
 public:
  Cutting(Running& run, CelNameList& list, bool placing) : run_(run), list_(list), placing_(placing) {}

  Name NextCelName() override {
    Name CelName;
    kisscut::NextCelName(list_, run_.result.names, CelName);
    return CelName;
  }

  OutputResult WriteCel(const Name& CelName, std::span<const Bytes> file) override {
    return run_.Write(CelName, file, Existing::kReplace);
  }

  void FrameDone(const FrameReport& frame) override {
    if (frame.TooSmall) {
      run_.say.TooSmall(frame.ShorterSide, frame.x1, frame.x0, frame.y1, frame.y0);
      return run_.FrameDone(frame);
    }
    for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
      if (!*cel) continue;
      if ((*cel)->Result != OutputResult::kWritten) {
        run_.say.CannotWrite((*cel)->CelName, (*cel)->Result);
        complete_ = false;
      }
    }
    if (placing_) Place(frame, arrangement_);
    run_.FrameDone(frame);
  }

  void RowDone(int y) override {
    if (y % kRowsPerMark == 0) run_.say.ProgressMark();
  }

  // True when every frame's cels were written.
  bool Complete() const { return complete_; }
  // The cels written that show a drawing, as the configuration arranges them.
  const Arrangement& Arranged() const { return arrangement_; }

 private:
  Running& run_;
  CelNameList& list_;
  bool placing_;
  bool complete_ = true;
  Arrangement arrangement_;
};

// Writes the starter configuration, never over a file already there, and
// says which cels it leaves out and which of its names viewers may not find;
// when no cel is placed, there is none (a configuration without cels is an
// error to some viewers), and a line says so. False when it could not be
// written, or was written without a cel the run placed.
bool WriteStarter(Running& run, const DibImage& image, const Arrangement& arrangement) {
  Messages& say = run.say;
  const RunNames& names = run.result.names;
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
  const Configuration configuration{names.DibName, names.CelNameFile, image.Lx, image.Ly, *palette, listed};
  OutputResult result = OutputResult::kWritten;
  WriteConfiguration(configuration, [&](std::span<const Bytes> file) {
    result = run.Write(name, file, Existing::kLeave);
    return result == OutputResult::kWritten;
  });
  if (result == OutputResult::kExists) {
    say.ConfigurationKept(name);
    return true;
  }
  if (result != OutputResult::kWritten) {
    say.ConfigurationNotWritten(name, result);
    return false;
  }
  for (const Name& cel : left) say.CelLeftOutOfConfiguration(cel);
  if (ViewersMayNotFind(*palette)) say.ViewersMayNotFind(*palette);
  for (const ListedCel& cel : listed.cels) {
    if (ViewersMayNotFind(cel.CelName)) say.ViewersMayNotFind(cel.CelName);
  }
  return left.empty();
}

// The conversion of the sheet the run's names give: sheet, cel name file,
// background, frames, palette, configuration. With `listText` the cel name
// file has been read already and is not opened again.
Fault ConvertDib(Running& run, const std::string* listText, const Options& options) {
  Host& host = run.host;
  Messages& say = run.say;
  RunNames& names = run.result.names;
  say.Start(names);
  DibImage image;
  if (const Fault fault = LoadDib(host, say, names.DibName, listText != nullptr, image); fault != Fault::kNone) {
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
  NormalizeBackground(image);
  say.ProgressHeader((image.Ly - 1) / kRowsPerMark);
  Cutting cutting(run, list, options.Configuration);
  ScanFrames(image, options.OffsetMode, cutting);
  say.ProgressEnd();
  // Names no frame used are read and dropped: a `%` line may still follow.
  SkipRestOfList(list, names);
  const Name& PaletteName = names.PaletteName;
  OutputResult palette = OutputResult::kWritten;
  if (!WritePalette(image, [&](std::span<const Bytes> file) {
        palette = run.Write(PaletteName, file, Existing::kReplace);
        return palette == OutputResult::kWritten;
      })) {
    say.CannotWritePalette(PaletteName, palette);
    if (options.Configuration) say.ConfigurationLeftOut(ConfigurationName(names.CelNameFile));
    return Fault::kPaletteNotWritten;
  }
  const bool configured = !options.Configuration || WriteStarter(run, image, cutting.Arranged());
  if (!cutting.Complete()) return Fault::kCelNotWritten;
  return configured ? Fault::kNone : Fault::kConfigurationNotWritten;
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

}  // namespace

Request ParseOptions(std::vector<Name>& args, Options& options, Name& invalid) {
  size_t n = args.empty() ? 0 : 1;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& argument = args[i].bytes;
    if (argument == "--help") return Request::kHelp;
    if (argument == "--version") return Request::kVersion;
    if (argument == "--cnf") {
      options.Configuration = true;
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
  Running run(host, say, conversion.gather, result);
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
