// Malformed sheets, end to end: every way a sheet's headers, tables and rows
// can be wrong, each with its status and exact messages. A sheet that is
// refused gives no file at all; one that loads despite an odd header gives
// exactly the cel and palette of the picture it holds.
#include <gtest/gtest.h>

#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

using sheetart::kFlaggedFrame;
namespace field = sheetart::field;

// 14 + 40 + 4 × 256 + 8 × 8 bytes.
constexpr long kFrameSize = 1142;

struct MalformedCase {
  std::string name;
  std::string bytes;
  int status;
  std::string err;  // after the "make Cel from" line
  int colours = 0;  // for a sheet that converts: the colours its palette takes from it
};

struct Field {
  size_t at;
  uint32_t value;
  int width = 4;
};

std::string FrameWith(std::initializer_list<Field> fields, const sheetart::BmpOptions& options = {}) {
  std::string bytes = Sheet(kFlaggedFrame, options);
  for (const Field& field : fields) Patch(bytes, field.at, field.value, field.width);
  return bytes;
}

const std::string kFileSize = "FileSize = 1142 \n";
const std::string kTooTall = kFileSize + SheetText(6);
const std::string kTooManyColours = kFileSize + SheetText(7);
const std::string kNotEightBit = kFileSize + SheetText(8);
const std::string kCompressed = kFileSize + SheetText(9);
const std::string kBadDimensions = kFileSize + SheetText(11);

std::string Converted(int colours, long fileSize = kFrameSize) {
  return Stats(fileSize, colours, 8, 8) + "- 000 -\n";
}

// The sheet is short: it should have `needed` bytes and has `held`.
std::string Short(long needed, long held) { return SheetShortText("SHEET.BMP", needed, held); }
// Its headers place the table or the rows past its size field: they take
// `needed` bytes. The file is the flagged frame's.
std::string PastSizeField(long sizeField, long needed) {
  return "FileSize = " + std::to_string(sizeField) + " \n" +
         SheetPastSizeFieldText("SHEET.BMP", sizeField, needed, kFrameSize);
}

constexpr sheetart::BmpOptions kRle8{.compression = 1};
constexpr sheetart::BmpOptions kRle4{.colours = 16, .bitsPerPixel = 4, .compression = 2};

// The frame sheet with `rows` as its run-length encoded rows.
std::string WithRows(std::string rows, sheetart::BmpOptions options = kRle8) {
  options.storedRows = std::move(rows);
  return Sheet(kFlaggedFrame, options);
}

// A sheet whose run-length encoded rows are damaged by `fault`, at (x, y).
MalformedCase Damaged(std::string name, std::string rows, DibFault fault, int x = 0, int y = 0,
                      const sheetart::BmpOptions& options = kRle8) {
  std::string bytes = WithRows(std::move(rows), options);
  std::string err =
      "FileSize = " + std::to_string(bytes.size()) + " \n" + RunLengthDamagedText(fault, "SHEET.BMP", x, y);
  return {std::move(name), std::move(bytes), 5, std::move(err)};
}

// A sheet of `bytes` that converts, with the colours its palette takes.
MalformedCase Converts(std::string name, std::string bytes, int colours) {
  const auto size = static_cast<long>(bytes.size());
  return {std::move(name), std::move(bytes), 0, Converted(colours, size), colours};
}

// Run-length encoded rows and 4-bit ones as editors write them, odd but
// sound ones, and every way their rows can be damaged.
std::vector<MalformedCase> RunLengthCases() {
  using std::string_literals::operator""s;
  const sheetart::Grid frame = sheetart::Parse(kFlaggedFrame);
  const std::string rowsAbove = sheetart::RunLengthRows(sheetart::Slice(frame, 0, 0, 7, 6), false);
  const std::string eightEnds = "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s;
  std::string everyRowEnded = sheetart::RunLengthRows(frame, false);
  everyRowEnded.back() = '\0';
  return {
      Converts("FourBits", Sheet(kFlaggedFrame, {.colours = 16, .bitsPerPixel = 4}), 16),
      Converts("RunLength8", Sheet(kFlaggedFrame, kRle8), 256),
      Converts("RunLength8MovingOverBackground", Sheet(kFlaggedFrame, {.compression = 1, .movesOverZero = true}), 256),
      Converts("RunLength4", Sheet(kFlaggedFrame, kRle4), 16),
      Converts("RunLength4MovingOverBackground",
               Sheet(kFlaggedFrame, {.colours = 16, .bitsPerPixel = 4, .compression = 2, .movesOverZero = true}), 16),
      // The bottom row left as index 0 by a move to its end, or by a move up.
      Converts("MoveToTheRowsEnd", WithRows("\0\2\x08\0\0\0"s + rowsAbove), 256),
      Converts("MoveUpOverTheBottomRow", WithRows("\0\2\0\1"s + rowsAbove), 256),
      // The last row's end, without the end of the bitmap, ends the rows too.
      Converts("EveryRowEndedWithoutEndOfBitmap", WithRows(everyRowEnded), 256),
      Damaged("RunPastTheRow", "\x09\1"s, DibFault::kRunPastRow, 0, 7),
      Damaged("RunFromTheMiddlePastTheRow", "\4\0\5\1"s, DibFault::kRunPastRow, 4, 7),
      Damaged("StoredRunPastTheRow", "\6\0\0\3\1\2\3\0"s, DibFault::kRunPastRow, 6, 7),
      Damaged("RunLength4RunPastTheRow", "\x09\x11"s, DibFault::kRunPastRow, 0, 7, kRle4),
      Damaged("RunLength4StoredRunPastTheRow", "\0\x09\x11\x11\x11\x11\x10\0"s, DibFault::kRunPastRow, 0, 7, kRle4),
      Damaged("MoveRightPastTheRow", "\0\2\x09\0"s, DibFault::kMovePastPicture, 0, 7),
      Damaged("MoveUpPastTheTop", "\1\1\0\2\0\x08"s, DibFault::kMovePastPicture, 1, 7),
      Damaged("MoveUpFromTheTopRow", eightEnds.substr(0, 14) + "\0\2\0\1"s, DibFault::kMovePastPicture, 0, 0),
      Damaged("RunAfterTheLastRow", eightEnds + "\1\1"s, DibFault::kPastLastRow),
      Damaged("RowEndAfterTheLastRow", eightEnds + "\0\0"s, DibFault::kPastLastRow),
      Damaged("EndsWithoutEndOfBitmap", "\x08\0"s, DibFault::kNoEndOfBitmap),
      Damaged("EndsInAnEscape", "\x08\0\0"s, DibFault::kNoEndOfBitmap),
      Damaged("EndsInAMove", "\0\2\1"s, DibFault::kNoEndOfBitmap),
      Damaged("EndsInAStoredRun", "\0\4\1\2"s, DibFault::kNoEndOfBitmap),
      Damaged("EndsBeforeAStoredRunsPadding", "\0\3\1\2\3"s, DibFault::kNoEndOfBitmap),
      {"RunLength8TopDown", Sheet(kFlaggedFrame, {.topDown = true, .compression = 1}), 5,
       "FileSize = 1150 \n" + RunLengthDamagedText(DibFault::kRunLengthTopDown, "SHEET.BMP")},
      // No room for the end mark within the size field.
      {"NoRunLengthRows", WithRows(""), 5,
       "FileSize = 1078 \n" + SheetPastSizeFieldText("SHEET.BMP", 1078, 1080, 1078)},
  };
}

std::vector<MalformedCase> Cases() {
  std::vector<MalformedCase> cases;
  // Cut short at every boundary between fields of the headers, after the
  // colour table, and one byte into the last row. The size field still says
  // 1142: the file holds less.
  for (const size_t length : sheetart::kFlaggedFrameCuts) {
    const long held = static_cast<long>(length);
    cases.push_back({"CutAt" + std::to_string(length), Sheet(kFlaggedFrame).substr(0, length), length < 14 ? 2 : 5,
                     length < 14 ? SheetWithoutHeaderText("SHEET.BMP") : kFileSize + Short(kFrameSize, held)});
  }
  const std::vector<MalformedCase> fields = {
      // The size field.
      {"SizeField57", FrameWith({{field::kFileSize, 57}}), 3, SheetSizeBelowMinimumText("SHEET.BMP", 57)},
      {"SizeFieldMinusOne", FrameWith({{field::kFileSize, 0xFFFFFFFF}}), 3, SheetSizeBelowMinimumText("SHEET.BMP", -1)},
      {"SizeFieldMostNegative", FrameWith({{field::kFileSize, 0x80000000}}), 3,
       SheetSizeBelowMinimumText("SHEET.BMP", -2147483648L)},
      {"SizeField58LeavesTheColourTableOutside", FrameWith({{field::kFileSize, 58}}), 5, PastSizeField(58, kFrameSize)},
      {"SizeFieldBelowTheRows", FrameWith({{field::kFileSize, kFrameSize - 6}}), 5,
       PastSizeField(kFrameSize - 6, kFrameSize)},
      {"SizeFieldFarBeyondTheFile", FrameWith({{field::kFileSize, 0x7FFFFFFF}}), 5,
       "FileSize = 2147483647 \n" + Short(2147483647, kFrameSize)},
      // Width and height.
      {"WidthZero", FrameWith({{field::kWidth, 0}}), 11, kBadDimensions},
      {"WidthNegative", FrameWith({{field::kWidth, 0xFFFFFFF8}}), 11, kBadDimensions},
      {"WidthHighBitsIgnored", FrameWith({{field::kWidth, 0x00010008}}), 0, Converted(256), 256},
      {"NoRows", FrameWith({{field::kHeight, 0}}), 11, kBadDimensions},
      {"Rows601", FrameWith({{field::kHeight, 601}}), 6, kTooTall},
      {"TopDown", Sheet(kFlaggedFrame, {.topDown = true}), 0, Converted(256), 256},
      {"TopDown601Rows", FrameWith({{field::kHeight, static_cast<uint32_t>(-601)}}, {.topDown = true}), 6, kTooTall},
      {"RowsPastTheEnd", FrameWith({{field::kHeight, 9}}), 5, PastSizeField(kFrameSize, kFrameSize + 8)},
      // The colour count.
      {"ColoursUsed0", Sheet(kFlaggedFrame), 0, Converted(256), 256},
      {"ColoursUsed257", FrameWith({{field::kColoursUsed, 257}}), 7, kTooManyColours},
      {"ColoursUsed300", FrameWith({{field::kColoursUsed, 300}}), 7, kTooManyColours},
      {"ColoursUsed65537CountsAsOne", FrameWith({{field::kColoursUsed, 65537}}), 0, Converted(1), 1},
      {"ColoursUsed0x8000IsNegative", FrameWith({{field::kColoursUsed, 0x8000}}), 7, kTooManyColours},
      {"ColoursUsed0xFFFFIsNegative", FrameWith({{field::kColoursUsed, 0xFFFF}}), 7, kTooManyColours},
      // Depth and compression: 1, 4 and 8 bits, uncompressed, RLE8 at 8 bits
      // and RLE4 at 4 are read.
      {"TwoBits", FrameWith({{field::kBitsPerPixel, 2, 2}}), 8, kNotEightBit},
      {"SixteenBits", FrameWith({{field::kBitsPerPixel, 16, 2}}), 8, kNotEightBit},
      {"TwentyFourBits", FrameWith({{field::kBitsPerPixel, 24, 2}}), 8, kNotEightBit},
      {"RunLength4AtEightBits", FrameWith({{field::kCompression, 2}}), 9, kCompressed},
      {"RunLength8AtFourBits", FrameWith({{field::kBitsPerPixel, 4, 2}, {field::kCompression, 1}}), 9, kCompressed},
      {"BitFields", FrameWith({{field::kCompression, 3}}), 9, kCompressed},
      {"Jpeg", FrameWith({{field::kCompression, 4}}), 9, kCompressed},
      // Where the tables and rows lie.
      {"PixelOffsetZero", FrameWith({{field::kPixelOffset, 0}}), 0, Converted(256), 256},
      {"PixelOffsetInsideTheHeaders", FrameWith({{field::kPixelOffset, 20}}), 0, Converted(256), 256},
      {"PixelOffsetInsideTheColourTable", FrameWith({{field::kPixelOffset, 54 + 1023}}), 0, Converted(256), 256},
      {"PixelOffsetOneByteLate", FrameWith({{field::kPixelOffset, 1079}}), 5, PastSizeField(kFrameSize, kFrameSize + 1)},
      {"PixelOffsetPastTheEnd", FrameWith({{field::kPixelOffset, 5000}}), 5, PastSizeField(kFrameSize, 5000 + 64)},
      // The colour table follows the 240-byte header.
      {"InfoHeaderPastTheEnd", FrameWith({{field::kInfoSize, 0xF0}}), 5,
       PastSizeField(kFrameSize, 14 + 240 + 1024 + 64)},
      // 16 colours written where the depth implies 256: the file has 182 bytes.
      {"ColourTablePastTheEnd", Sheet(kFlaggedFrame, {.colours = 16}), 5,
       "FileSize = 182 \n" + SheetPastSizeFieldText("SHEET.BMP", 182, kFrameSize, 182)},
      // The first check that fails decides.
      {"TooTallBeforeTooManyColours", FrameWith({{field::kHeight, 601}, {field::kColoursUsed, 300}}), 6, kTooTall},
      {"TooManyColoursBeforeDepth", FrameWith({{field::kColoursUsed, 300}, {field::kBitsPerPixel, 24, 2}}), 7, kTooManyColours},
      {"DepthBeforeCompression", FrameWith({{field::kBitsPerPixel, 24, 2}, {field::kCompression, 3}}), 8, kNotEightBit},
      {"CompressionBeforeWidth", FrameWith({{field::kCompression, 3}, {field::kWidth, 0}}), 9, kCompressed},
      {"WidthBeforeNegativeColours", FrameWith({{field::kWidth, 0}, {field::kColoursUsed, 0x8000}}), 11, kBadDimensions},
      {"NegativeColoursBeforeRowsPastTheEnd", FrameWith({{field::kColoursUsed, 0x8000}, {field::kHeight, 9}}), 7, kTooManyColours},
  };
  cases.insert(cases.end(), fields.begin(), fields.end());
  const std::vector<MalformedCase> runLength = RunLengthCases();
  cases.insert(cases.end(), runLength.begin(), runLength.end());
  return cases;
}

class MalformedSheetTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSheetTest, EndsWithItsStatusAndMessagesAndWritesOnlyWhatItConverts) {
  const MalformedCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", c.bytes);
  WriteFile(dir / "SET.TXT", "BODY\n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + c.err);
  std::map<std::string, std::string> files = Files(dir.path());
  if (c.status == 0) {
    EXPECT_EQ(ParseCel(files["BODY.Cel"]), MakeCel(3, 2, "a\nb"));
    EXPECT_EQ(files["Kiss.Kcf"], Palette(c.colours, 0));
    files.erase("BODY.Cel");
    files.erase("Kiss.Kcf");
  }
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"SHEET.BMP", c.bytes}, {"SET.TXT", "BODY\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Sheets, MalformedSheetTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::test
