// The program's texts, each as the Shift-JIS bytes it is kept in beside its
// UTF-8 form, and how each message of the run is written.
#include <iterator>
#include <string>

#include "run/run.h"

namespace kisscut {

namespace {

// kisscut : ビットマップから KiSS のセルとパレットを作ります
// 製作 : kisscut プロジェクト
// 作者 : kisscut の開発者一同
constexpr std::string_view kBannerText =
    "kisscut : \x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xA9\x82\xE7 KiSS \x82\xCC\x83Z\x83\x8B\x82\xC6\x83p\x83\x8C\x83"
    "b\x83g\x82\xF0\x8D\xEC\x82\xE8\x82\xDC\x82\xB7\n"
    "\x90\xBB\x8D\xEC : kisscut \x83v\x83\x8D\x83W\x83" "F\x83N\x83g\n"
    "\x8D\xEC\x8E\xD2 : kisscut \x82\xCC\x8AJ\x94\xAD\x8E\xD2\x88\xEA\x93\xAF\n";
// 無効なオプションです
constexpr std::string_view kInvalidOptionText = "\x96\xB3\x8C\xF8\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7";
// 使用法 : %s CelNameFile [DIBFIle]
// CelNameFile = Cel の名前の定義ファイル
// DIBFIle     = DIB ファイル
constexpr std::string_view kUsageBeforeText = "\x8Eg\x97p\x96@ : ";
constexpr std::string_view kUsageAfterText =
    " CelNameFile [DIBFIle]\n"
    "CelNameFile = Cel \x82\xCC\x96\xBC\x91O\x82\xCC\x92\xE8\x8B`\x83t\x83@\x83" "C\x83\x8B\n"
    "DIBFIle     = DIB \x83t\x83@\x83" "C\x83\x8B\n";
// メモリが不足しています
constexpr std::string_view kNoMemoryText = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 絵の縦が長過ぎます
constexpr std::string_view kTooTallText = "\x8AG\x82\xCC\x8F" "c\x82\xAA\x92\xB7\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n";
// 数が多過ぎます
constexpr std::string_view kTooManyColoursText = "\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n";
// 256色のビットマップのみ対応しています
constexpr std::string_view kNotEightBitText =
    "256\x90" "F\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 無圧縮のビットマップのみ対応しています
constexpr std::string_view kCompressedText =
    "\x96\xB3\x88\xB3\x8Fk\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 絵の大きさが正しくありません
constexpr std::string_view kBadDimensionsText =
    "\x8AG\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
// セルの名前が書かれたファイルが無効です
constexpr std::string_view kCannotOpenListText =
    "\x83Z\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xAA\x8F\x91\x82\xA9\x82\xEA\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\n";
// パレットファイルが開けません
constexpr std::string_view kCannotWritePaletteText =
    "\x83p\x83\x8C\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n";
// セルが小さ過ぎます
constexpr std::string_view kTooSmallText = "\x83Z\x83\x8B\x82\xAA\x8F\xAC\x82\xB3\x89\xDF\x82\xAC\x82\xDC\x82\xB7";
// ファイルの %s が書き込めません
constexpr std::string_view kCannotWriteBeforeText = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC ";
constexpr std::string_view kCannotWriteAfterText = " \x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1";

void Text(std::string_view shiftJis) { WriteProgramText(Stream::kError, shiftJis); }
void User(const Name& name) { WriteUserText(Stream::kError, name); }
void Number(long value, int width = 0) { WriteUserText(Stream::kError, Decimal(value, width)); }

// The statistics line "<label><value> \n".
void Statistic(std::string_view label, long value) {
  Text(label);
  Number(value);
  Text(" \n");
}

}  // namespace

void ReportBanner() { Text(kBannerText); }

void ReportInvalidOption() { Text(kInvalidOptionText); }

void ReportUsage(const Name& program) {
  Text(kUsageBeforeText);
  User(program);
  Text(kUsageAfterText);
}

void ReportStart(const RunNames& names) {
  Text("make Cel from ");
  User(names.DibName);
  Text(" & ");
  User(names.CelNameFile);
  Text("\n");
}

void ReportFileSize(int32_t FileSize) { Statistic("FileSize = ", FileSize); }

void ReportSheetStatus(Status status) {
  switch (status) {
    case kNoMemory: return Text(kNoMemoryText);
    case kTooTall: return Text(kTooTallText);
    case kTooManyColours: return Text(kTooManyColoursText);
    case kNotEightBit: return Text(kNotEightBitText);
    case kCompressed: return Text(kCompressedText);
    case kBadDimensions: return Text(kBadDimensionsText);
    default: return;  // the other statuses of the sheet have no message
  }
}

void ReportStatistics(int n_Color, int Lx, int Ly, int ALx) {
  Statistic("n_Color  = ", n_Color);
  Statistic("Lx       = ", Lx);
  Statistic("Ly       = ", Ly);
  Statistic("ALx = ", ALx);
}

void ReportCannotOpenList() { Text(kCannotOpenListText); }

void ReportCannotWritePalette() { Text(kCannotWritePaletteText); }

void ReportProgressHeader(int marks) {
  Text("- ");
  Number(marks, 3);
  Text(" -");
  Flush(Stream::kError);
}

void ReportProgressMark() {
  Text("+");
  Flush(Stream::kError);
}

void ReportProgressEnd() {
  Text("\n");
  Flush(Stream::kError);
}

void ReportTooSmall(int m, int x1, int x0, int y1, int y0) {
  // Sheets may hold frames too small to cut by the hundred thousand: the
  // numbers and their signs go straight into one piece of text, from its
  // end back.
  char numbers[80];
  char* const end = std::end(numbers);
  char* at = end - 2;
  at[0] = ')';
  at[1] = '\n';
  const auto signed_ = [&at](int value, char sign) {
    at = PutDecimalBefore(at, static_cast<uint32_t>(value));
    *--at = sign;
  };
  signed_(y0, '-');
  signed_(y1, ',');
  signed_(x0, '-');
  signed_(x1, '=');
  *--at = static_cast<char>('0' + m);  // a frame is too small when m is below 5
  *--at = '(';
  WriteProgramText(Stream::kError, kTooSmallText, std::string_view(at, static_cast<size_t>(end - at)));
}

void ReportCannotWrite(const Name& CelName) {
  Text(kCannotWriteBeforeText);
  User(CelName);
  Text(kCannotWriteAfterText);
}

}  // namespace kisscut
