#include "run/run.h"

#include "palette/palette.h"
#include "platform/platform.h"

namespace kisscut {

namespace {

// Texts, in Shift-JIS.
// kisscut : ビットマップから KiSS のセルとパレットを作ります
// 製作 : kisscut プロジェクト
// 作者 : kisscut の開発者一同
constexpr std::string_view kBanner =
    "kisscut : \x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xA9\x82\xE7 KiSS \x82\xCC\x83Z\x83\x8B\x82\xC6\x83p\x83\x8C\x83"
    "b\x83g\x82\xF0\x8D\xEC\x82\xE8\x82\xDC\x82\xB7\n"
    "\x90\xBB\x8D\xEC : kisscut \x83v\x83\x8D\x83W\x83" "F\x83N\x83g\n"
    "\x8D\xEC\x8E\xD2 : kisscut \x82\xCC\x8AJ\x94\xAD\x8E\xD2\x88\xEA\x93\xAF\n";
// 無効なオプションです
constexpr std::string_view kInvalidOptionText = "\x96\xB3\x8C\xF8\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7";
// 使用法 : %s CelNameFile [DIBFIle]
// CelNameFile = Cel の名前の定義ファイル
// DIBFIle     = DIB ファイル
constexpr std::string_view kUsageBefore = "\x8Eg\x97p\x96@ : ";
constexpr std::string_view kUsageAfter =
    " CelNameFile [DIBFIle]\n"
    "CelNameFile = Cel \x82\xCC\x96\xBC\x91O\x82\xCC\x92\xE8\x8B`\x83t\x83@\x83" "C\x83\x8B\n"
    "DIBFIle     = DIB \x83t\x83@\x83" "C\x83\x8B\n";
// セルの名前が書かれたファイルが無効です
constexpr std::string_view kCannotOpenListText =
    "\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xAA\x8F\x91\x82\xA9\x82\xEA\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\n";
// パレットファイルが開けません
constexpr std::string_view kCannotWritePaletteText =
    "\x83p\x83\x8C\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n";

// A progress mark is written after every this many rows.
constexpr int kRowsPerMark = 20;

int ShowUsage(const char* program) {
  ConsoleBytes(ConsoleForm(kUsageBefore) + program + ConsoleForm(kUsageAfter));
  return kUsage;
}

// The one-argument form: the bitmap is named by the cel name file's last `<`
// line, read with the directory of that file entered.
void FindDibName(NameState& names) {
  names.DibName.clear();
  if (!OpenCelNameFile(names)) return;
  while (NextCelName(names)) {
  }
  CloseCelNameFile(names);
}

}  // namespace

int ParseOptions(int argc, char** argv, int& OffsetMode) {
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-') {
      argv[n++] = argv[i];
    } else if (argument[1] == 'O' || argument[1] == 'o') {
      OffsetMode = argument[2] == '-' ? 0 : 1;
    } else {
      ConsoleText(kInvalidOptionText);
      return 0;
    }
  }
  return n;
}

void ScanFrames(DibImage& image, CelContext& context) {
  const int end = image.Lx - 1;  // the scan stops short of the last column
  for (int y = 1; y <= image.Ly - 2; ++y) {
    const uint8_t* row = image.Row(y);
    // Each search reads the row as the extractor has left it: what it erased
    // is passed over, what it changed further right is met as changed.
    for (int x = FirstPixelNot(row, 1, end, 0); x < end; x = FirstPixelNot(row, x + 1, end, 0)) {
      ExtractFrame(image, context, x, y);
    }
    if (y % kRowsPerMark == 0) ConsoleText("+");
  }
  ConsoleText("\n");
}

int ConvertDib(NameState& names, int OffsetMode) {
  ConsoleBytes("make Cel from " + names.DibName + " & " + names.CelNameFile + "\n");
  DibImage image;
  if (const int status = LoadDib(names.DibName, image); status != kLoaded) return status;
  if (!OpenCelNameFile(names)) {
    ConsoleText(kCannotOpenListText);
    return kCannotOpenList;
  }
  NormalizeBackground(image);
  // No output may replace the sheet or the list, even once the list is closed.
  const FileId inputs[] = {image.Source, names.CelNameFileId};
  CelContext context{names, OffsetMode, inputs};
  ConsoleText(Printf("- %03d -", (image.Ly - 1) / kRowsPerMark));
  ScanFrames(image, context);
  // Names no frame used are read and dropped: a `%` line may still follow.
  while (NextCelName(names)) {
  }
  CloseCelNameFile(names);
  if (!WritePalette(image, names.PaletteName, inputs)) {
    ConsoleText(kCannotWritePaletteText);
    return kCannotWritePalette;
  }
  return kConverted;
}

int Main(int argc, char** argv) {
  InitConsole();
  ConsoleText(kBanner);
  const char* program = argc > 0 ? argv[0] : "kisscut";
  int OffsetMode = 1;
  const int n = ParseOptions(argc, argv, OffsetMode);
  if (n == 0) return kInvalidOption;
  NameState names;
  if (n == 2) {
    names.CelNameFile = argv[1];
    FindDibName(names);
    if (names.DibName.empty()) return ShowUsage(program);
  } else if (n == 3) {
    names.CelNameFile = argv[1];
    names.DibName = argv[2];
  } else {
    return ShowUsage(program);
  }
  return ConvertDib(names, OffsetMode);
}

}  // namespace kisscut
