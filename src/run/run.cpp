// Run control: the dispatch on the arguments, the conversion run in its
// order of stages, and the frame scan.
#include "run/run.h"

#include <utility>

#include "cels/cels.h"
#include "image/image.h"
#include "palette/palette.h"

namespace kisscut {

namespace {

// A progress mark is written after every this many rows.
constexpr int kRowsPerMark = 20;

// The one-argument form: the sheet is named by the cel name file's last `<`
// line, read with the directory of that file entered.
void FindDibName(RunNames& names, const Directory& start) {
  names.DibName = {};
  CelNameList list;
  if (!OpenCelNameFile(names, start, list)) return;
  Name unused;
  while (NextCelName(list, names, unused)) {
  }
}

// Reads and decodes the sheet, with its statistics and messages, and adds
// it to the run's inputs.
Status LoadDib(const Name& DibName, DibImage& image, Inputs& inputs) {
  DibFile file;
  Status status = ReadDib(DibName, file);
  if (status == kCannotOpenSheet || status == kNoFileHeader || status == kSizeBelowMinimum) return status;
  ReportFileSize(file.FileSize);
  inputs.push_back(file.Source);
  if (status == kConverted) status = DecodeDib(std::move(file), image);
  ReportSheetStatus(status);
  if (status == kConverted) ReportStatistics(image.n_Color, image.Lx, image.Ly, image.ALx);
  return status;
}

// Options, dispatch on the positional arguments, and the run.
Status Run(std::vector<Name>& args) {
  int OffsetMode = 1;
  const std::optional<int> n = ParseOptions(args, OffsetMode);
  if (!n) {
    ReportInvalidOption();
    return kCannotOpenSheet;
  }
  const Name program = args.empty() ? Name{"kisscut"} : args[0];
  const Directory start = Directory::Current();
  RunNames names;
  if (*n == 2) {
    names.CelNameFile = args[1];
    FindDibName(names, start);
    if (names.DibName.bytes.empty()) {
      ReportUsage(program);
      return kUsage;
    }
  } else if (*n == 3) {
    names.CelNameFile = args[1];
    names.DibName = args[2];
  } else {
    ReportUsage(program);
    return kUsage;
  }
  return ConvertDib(names, start, OffsetMode);
}

}  // namespace

std::optional<int> ParseOptions(std::vector<Name>& args, int& OffsetMode) {
  size_t n = args.empty() ? 0 : 1;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& argument = args[i].bytes;
    if (argument.empty() || argument[0] != '-') {
      if (n != i) args[n] = std::move(args[i]);
      ++n;
    } else if (argument[1] == 'O' || argument[1] == 'o') {
      OffsetMode = argument[2] == '-' ? 0 : 1;
    } else {
      return std::nullopt;
    }
  }
  args.resize(n);
  return static_cast<int>(std::max<size_t>(n, 1));
}

bool ScanFrames(DibImage& image, const CelContext& context) {
  bool complete = true;
  const int end = image.Lx - 1;  // the scan stops short of the last column
  for (int y = 1; y <= image.Ly - 2; ++y) {
    const uint8_t* row = image.Row(y);
    // Each search reads the row as the extractor has left it: the frame's top
    // side, erased, is passed over, what it changed further right is met as
    // changed.
    for (int x = FirstPixelNot(row, 1, end, 0); x < end;) {
      const FrameOutcome outcome = ExtractFrame(image, context, x, y);
      if (outcome.TooSmall) ReportTooSmall(outcome.ShorterSide, outcome.x1, x, outcome.y1, y);
      if (outcome.Unwritten) {
        ReportCannotWrite(*outcome.Unwritten);
        complete = false;
      }
      x = FirstPixelNot(row, outcome.x1 + 1, end, 0);
    }
    if (y % kRowsPerMark == 0) ReportProgressMark();
  }
  ReportProgressEnd();
  return complete;
}

Status ConvertDib(RunNames& names, const Directory& start, int OffsetMode) {
  ReportStart(names);
  Inputs inputs;
  DibImage image;
  if (const Status status = LoadDib(names.DibName, image, inputs); status != kConverted) return status;
  CelNameList list;
  if (!OpenCelNameFile(names, start, list)) {
    ReportCannotOpenList();
    return kListOrPaletteFailed;
  }
  inputs.push_back(list.Source);
  NormalizeBackground(image);
  ReportProgressHeader((image.Ly - 1) / kRowsPerMark);
  const CelContext context{[&] {
                             Name CelName;
                             NextCelName(list, names, CelName);
                             return CelName;
                           },
                           OffsetMode, inputs};
  const bool complete = ScanFrames(image, context);
  // Names no frame used are read and dropped: a `%` line may still follow.
  Name unused;
  while (NextCelName(list, names, unused)) {
  }
  if (!WritePalette(image, names.PaletteName, inputs)) {
    ReportCannotWritePalette();
    return kListOrPaletteFailed;
  }
  return complete ? kConverted : kCelMissing;
}

int Main(std::vector<Name> args) {
  InitConsole();
  ReportBanner();
  const Status status = Run(args);
  Flush(Stream::kError);
  return status;
}

}  // namespace kisscut
