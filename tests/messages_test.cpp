// What the program says, end to end, in each of its languages: every failure
// with its status and its line (a PNG sheet's among them), the reasons for the usage text, messages
// that never run into each other, the language each locale chooses, and a
// whole conversion in English.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;
using std::string_literals::operator""s;

// A blank 8 × 8 sheet, and one with a frame too small to cut.
const std::string kBlankSheet = Sheet("........\n........\n........\n........\n........\n........\n........\n........\n");

// Takes `bytes` by value, so the shared constant sheet a caller passes stays as it is. `width` is
// the field's size in bytes: 4 for most header fields, but the bit depth needs 2, or the patch
// would run into the compression field behind it.
std::string Patched(std::string bytes, size_t at, uint32_t value, int width = 4) {
  Patch(bytes, at, value, width);
  return bytes;
}

// One run of the program and the message it must give. A case need not be a failure by status: a
// frame too small to cut is reported, yet the run ends with 0.
struct FailureCase {
  // Written into the fresh directory before the run, contents by file name; a file that a case
  // leaves out is often the very thing that goes wrong.
  std::string name;
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  int status;
  // A function rather than a string because each case runs once per language; the test calls it
  // with the language of its run. The usage cases return several lines, which must then follow one
  // another without a gap.
  std::function<std::string(Language)> line;  // the message, as a whole line
};

class FailureTest : public ::testing::TestWithParam<std::tuple<FailureCase, Language>> {};

TEST_P(FailureTest, WritesOneLineThatSaysWhatIsWrong) {
  const auto& [c, language] = GetParam();
  TempDir dir;
  for (const auto& [name, bytes] : c.files) WriteFile(dir / name, bytes);
  const RunResult result =
      RunKisscut(dir.path(), c.args, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
  EXPECT_EQ(result.status, c.status);
  const std::string line = c.line(language);
  const size_t at = result.design.find(line);
  EXPECT_TRUE(at != std::string::npos && (at == 0 || result.design[at - 1] == '\n')) << result.design;
  EXPECT_TRUE(result.design.ends_with("\n")) << "the last line is ended";
}

namespace field = sheetart::field;
// Names the palette PAL and the first cel BODY. It has to stand above `kFailures`, which copies
// it: constants of one file are initialised in the order they are written.
const std::string kList = "%PAL\nBODY\n";

// The blank sheet as an indexed PNG, its chunks changed by `change`.
std::string BlankPng(const std::function<void(std::vector<sheetart::PngChunk>&)>& change = {}) {
  // Builds the PNG as a list of chunks so that a case can damage one of them before they are
  // joined. The cases rely on the order: the header is chunk 0, PLTE chunk 1 and the compressed
  // data chunk 2.
  const sheetart::PngOptions options{.colours = 4};
  std::vector<sheetart::PngChunk> chunks =
      sheetart::PngChunks(sheetart::SamplesOf(sheetart::Blank(8, 8), options), 8, options);
  // The default argument is an empty std::function, and calling that would throw.
  if (change) change(chunks);
  return sheetart::JoinPng(chunks);
}

// A PNG's failure: the sheet SHEET.PNG holds `png`.
FailureCase PngFailure(std::string name, std::string png, int status, std::function<std::string(Language)> line) {
  return {std::move(name), {{"SET.TXT", kList}, {"SHEET.PNG", std::move(png)}}, {"SET.TXT", "SHEET.PNG"}, status,
          std::move(line)};
}

// A PNG damaged by `change`, with its message.
FailureCase Damaged(std::string name, PngFault fault, std::string chunk,
                    const std::function<void(std::vector<sheetart::PngChunk>&)>& change) {
  // The lambda captures `fault` and `chunk` by value because it is kept in the case and called
  // long after this function has returned.
  return PngFailure(std::move(name), BlankPng(change), 5,
                    [fault, chunk](Language l) { return PngDamagedText(fault, "SHEET.PNG", chunk, l); });
}

// A BMP's failure: the blank sheet with `rows` as its RLE8 rows.
FailureCase RunLengthFailure(std::string name, std::string rows, DibFault fault, int x = 0, int y = 0,
                             sheetart::BmpOptions options = {}) {
  options.compression = 1;
  options.storedRows = std::move(rows);
  return {std::move(name), {{"SET.TXT", kList}, {"SHEET.BMP", sheetart::MakeBmp(sheetart::Blank(8, 8), options)}},
          {"SET.TXT", "SHEET.BMP"}, 5, [fault, x, y](Language l) { return RunLengthDamagedText(fault, "SHEET.BMP", x, y, l); }};
}

// One row of 300 pixels, no two of the same colour, which is more than the 256 a palette can hold.
// Red is x % 256 and blue is x / 256: pixel 255 is (255, 0, 0), pixel 256 is (0, 0, 1) and pixel
// 299 is (43, 0, 1).
std::string EveryPixelItsColour() {
  sheetart::PngSamples samples(1);
  for (uint16_t x = 0; x < 300; ++x) samples[0].insert(samples[0].end(), {static_cast<uint16_t>(x % 256), 0, static_cast<uint16_t>(x / 256)});
  // The width is counted in pixels, 300, although the row holds three samples for each, 900 in
  // all.
  return sheetart::JoinPng(sheetart::PngChunks(samples, 300, {.type = sheetart::PngType::kRgb}));
}

const std::vector<FailureCase> kFailures = {
    {"SheetCannotBeOpened", {{"SET.TXT", kList}}, {"SET.TXT", "NONE.BMP"}, 1,
     [](Language l) { return SheetCannotBeOpenedText("NONE.BMP", l); }},
    {"SheetNotARegularFile", {{"SET.TXT", kList}}, {"SET.TXT", "."}, 1,
     [](Language l) { return SheetNotRegularText(".", l); }},
    {"SheetShorterThanAHeader", {{"SET.TXT", kList}, {"SHEET.BMP", "BM"}}, {"SET.TXT", "SHEET.BMP"}, 2,
     [](Language l) { return SheetWithoutHeaderText("SHEET.BMP", l); }},
    {"SizeFieldBelow58", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kFileSize, 40)}},
     {"SET.TXT", "SHEET.BMP"}, 3, [](Language l) { return SheetSizeBelowMinimumText("SHEET.BMP", 40, l); }},
    {"SheetEndsEarly", {{"SET.TXT", kList}, {"SHEET.BMP", kBlankSheet.substr(0, 1000)}}, {"SET.TXT", "SHEET.BMP"}, 5,
     [](Language l) { return SheetShortText("SHEET.BMP", 1142, 1000, l); }},
    {"TooTall", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kHeight, 601)}},
     {"SET.TXT", "SHEET.BMP"}, 6, [](Language l) { return SheetText(6, l); }},
    {"TooManyColours", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kColoursUsed, 300)}},
     {"SET.TXT", "SHEET.BMP"}, 7, [](Language l) { return SheetText(7, l); }},
    {"NotEightBit", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kBitsPerPixel, 24, 2)}},
     {"SET.TXT", "SHEET.BMP"}, 8, [](Language l) { return SheetText(8, l); }},
    {"Compressed", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kCompression, 3)}},
     {"SET.TXT", "SHEET.BMP"}, 9, [](Language l) { return SheetText(9, l); }},
    // The file has 1142 bytes, its size field says 6 fewer.
    {"SizeFieldBelowTheRows", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kFileSize, 1136)}},
     {"SET.TXT", "SHEET.BMP"}, 5, [](Language l) { return SheetPastSizeFieldText("SHEET.BMP", 1136, 1142, 1142, l); }},
    RunLengthFailure("RunLengthTopDown", "\0\1"s, DibFault::kRunLengthTopDown, 0, 0, {.topDown = true}),
    RunLengthFailure("RunLengthRunPastTheRow", "\3\0\6\1"s, DibFault::kRunPastRow, 3, 7),
    RunLengthFailure("RunLengthMovePastThePicture", "\0\2\1\x08"s, DibFault::kMovePastPicture, 0, 7),
    RunLengthFailure("RunLengthPastTheLastRow", std::string(16, '\0') + "\1\1", DibFault::kPastLastRow),
    RunLengthFailure("RunLengthWithoutEndOfBitmap", "\x08\1"s, DibFault::kNoEndOfBitmap),
    {"NoWidth", {{"SET.TXT", kList}, {"SHEET.BMP", Patched(kBlankSheet, field::kWidth, 0)}}, {"SET.TXT", "SHEET.BMP"},
     11, [](Language l) { return SheetText(11, l); }},
    {"ListCannotBeOpened", {{"SHEET.BMP", kBlankSheet}}, {"NONE.TXT", "SHEET.BMP"}, 10,
     [](Language l) { return CannotOpenListText("NONE.TXT", l); }},
    {"PaletteCannotBeWritten", {{"SET.TXT", "%NODIR\\PAL\n"}, {"SHEET.BMP", kBlankSheet}}, {"SET.TXT", "SHEET.BMP"},
     10, [](Language l) { return CannotWritePaletteText("NODIR\\PAL.Kcf", OutputResult::kNoDirectory, l); }},
    {"CelCannotBeWritten", {{"SET.TXT", "NODIR\\BODY\n"}, {"SHEET.BMP", Sheet(sheetart::kFlaggedFrame)}},
     {"SET.TXT", "SHEET.BMP"}, 12,
     [](Language l) { return CannotWriteText("NODIR\\BODY.Cel", OutputResult::kNoDirectory, l); }},
    {"FrameTooSmall", {{"SET.TXT", kList}, {"SHEET.BMP", Sheet("....\n.#..\n....\n")}}, {"SET.TXT", "SHEET.BMP"}, 0,
     [](Language l) { return TooSmallText(0, 1, 1, 1, 1, l); }},
    PngFailure("PngShorterThanItsHeader", BlankPng().substr(0, 20), 2,
               [](Language l) { return PngWithoutHeaderText("SHEET.PNG", l); }),
    Damaged("PngEndsEarly", PngFault::kTruncated, "", [](auto& chunks) { chunks.pop_back(); }),
    Damaged("PngChunkLengthTooLarge", PngFault::kBadChunk, "", [](auto& chunks) { chunks[1].type = "PL7E"; }),
    Damaged("PngHeaderWrong", PngFault::kBadHeader, "", [](auto& chunks) { chunks[0].data[9] = 1; }),
    PngFailure("PngBadCrc", BlankPng().replace(50, 1, "x"), 5,
               [](Language l) { return PngDamagedText(PngFault::kBadCrc, "SHEET.PNG", "PLTE", l); }),
    Damaged("PngChunkOutOfPlace", PngFault::kChunkOutOfPlace, "PLTE", [](auto& chunks) { std::swap(chunks[1], chunks[2]); }),
    Damaged("PngChunkMissing", PngFault::kChunkMissing, "PLTE", [](auto& chunks) { chunks.erase(chunks.begin() + 1); }),
    Damaged("PngBadChunkLength", PngFault::kBadChunkLength, "PLTE", [](auto& chunks) { chunks[1].data += "ab"; }),
    Damaged("PngUnknownCriticalChunk", PngFault::kUnknownCriticalChunk, "QQQQ",
            [](auto& chunks) { chunks.insert(chunks.begin() + 1, {"QQQQ", ""}); }),
    Damaged("PngBadCompressedData", PngFault::kBadCompressedData, "", [](auto& chunks) { chunks[2].data[0] = 0; }),
    PngFailure("PngIndexPastPalette", sheetart::MakePng(sheetart::Parse("....\n.7..\n"), {.colours = 4}), 5,
               [](Language l) { return PngIndexPastPaletteText("SHEET.PNG", 1, 1, 7, 4, l); }),
    // Asked for 8-bit cels, a sheet of more colours is refused.
    {"PngTooManyColours", {{"SET.TXT", kList}, {"SHEET.PNG", EveryPixelItsColour()}}, {"--cels=8", "SET.TXT", "SHEET.PNG"},
     7, [](Language l) { return PngTooManyColoursText(300, l); }},
    {"InvalidOption", {}, {"SET.TXT", "-q"}, 1, [](Language l) { return InvalidOptionText("-q", l); }},
    {"UsageForAListThatCannotBeOpened", {}, {"NONE.TXT"}, 100,
     [](Language l) { return ListCannotBeOpenedText("NONE.TXT", l) + UsageText(ProgramName(), l); }},
    {"UsageForAListThatNamesNoSheet", {{"SET.TXT", kList}}, {"SET.TXT"}, 100,
     [](Language l) { return ListNamesNoSheetText("SET.TXT", l) + UsageText(ProgramName(), l); }},
    {"UsageForTooManyArguments", {}, {"A", "B", "C"}, 100, [](Language l) { return UsageText(ProgramName(), l); }},
};

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Values(kJa, kEn)),
                         [](const auto& info) {
                           // The language suffix keeps the names unique, as GoogleTest requires:
                           // TooTall becomes TooTallJa and TooTallEn.
                           return std::get<0>(info.param).name + (std::get<1>(info.param) == kJa ? "Ja" : "En");
                         });

// A name that would steer the terminal shows its controls escaped, in both
// languages: here the sheet's, which the run names twice before it stops.
struct SteeringNameCase {
  std::string name;
  std::string list;   // the cel name file; names the sheet unless `typed` does
  std::string typed;  // the sheet as typed on the command line, if it is
  std::string shown;  // the sheet's name in the messages
};

class SteeringNameTest : public ::testing::TestWithParam<std::tuple<SteeringNameCase, Language>> {};

TEST_P(SteeringNameTest, ShowsItsControlsEscaped) {
  const auto& [c, language] = GetParam();
  TempDir dir;
  WriteFile(dir / "SET.TXT", c.list);
  std::vector<std::string> args = {"SET.TXT"};
  if (!c.typed.empty()) args.push_back(c.typed);
  const RunResult result = RunKisscut(dir.path(), args, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.design, Banner(language) + MakeLine(c.shown, "SET.TXT", language) +
                            SheetCannotBeOpenedText(c.shown, language));
  EXPECT_EQ(Files(dir.path()).size(), 1u) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Names, SteeringNameTest,
    ::testing::Combine(
        ::testing::Values(
            // A window title, a cleared screen: ESC, BEL, ESC.
            SteeringNameCase{"EscapeSequences", "<A\x1B]0;T\x07\x1B[2JB.BMP\n", "", "A\\x1B]0;T\\x07\\x1B[2JB.BMP"},
            SteeringNameCase{"Backspaces", "<ALL\b\b\bB.BMP\n", "", "ALL\\x08\\x08\\x08B.BMP"},
            // A list drops carriage returns; a command line keeps them.
            SteeringNameCase{"CarriageReturn", "BODY\n", "X\rall written.BMP", "X\\x0Dall written.BMP"},
            SteeringNameCase{"Delete", "<A\x7F.BMP\n", "", "A\\x7F.BMP"},
            // UTF-8 lists: U+009B (CSI), U+202E (right-to-left override) and
            // U+2066 (left-to-right isolate); ツ and the rest show as they are.
            SteeringNameCase{"C1ControlInUtf8", "<ツ\xC2\x9B" "2J.BMP\n", "", "ツ\\x9B2J.BMP"},
            SteeringNameCase{"RightToLeftOverride", "<ツ\xE2\x80\xAE" "PMB.EXE\n", "", "ツ\\u202EPMB.EXE"},
            SteeringNameCase{"LeftToRightIsolate", "<A\xE2\x81\xA6" "B.BMP\n", "", "A\\u2066B.BMP"},
            // Shift-JIS lists: the second bytes of ム (0x83 0x80) and ケ
            // (0x83 0x50) are no controls; 0x80 alone is one, and so is 0x83
            // when no second byte follows it.
            SteeringNameCase{"ShiftJisSecondBytes", "<" + Sjis("ムケ.BMP") + "\n", "", Sjis("ムケ.BMP")},
            SteeringNameCase{"ShiftJisLoneBytes", "<A\x80\x83\x1B[2J.BMP\n", "", "A\\x80\\x83\\x1B[2J.BMP"}),
        ::testing::Values(kJa, kEn)),
    [](const auto& info) { return std::get<0>(info.param).name + (std::get<1>(info.param) == kJa ? "Ja" : "En"); });

// A cel that cannot be written between frames too small to cut, in the
// middle of the progress marks: every message stands on a line of its own.
TEST(MessagesTest, NeverRunIntoEachOtherOrIntoTheMarks) {
  sheetart::Grid picture = sheetart::Blank(30, 45);
  sheetart::Outline(picture, 2, 2, 10, 10, 1);
  sheetart::At(picture, 5, 5) = 2;
  sheetart::At(picture, 20, 4) = 3;   // a stray pixel beside the frame
  sheetart::At(picture, 20, 30) = 3;  // and one after the first mark
  TempDir dir;
  const std::string sheet = sheetart::MakeBmp(picture);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / "SET.TXT", "NODIR\\BODY\n");
  for (const Language language : {kJa, kEn}) {
    const RunResult result =
        RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
    EXPECT_EQ(result.status, 12);
    EXPECT_EQ(result.design, Banner(language) + MakeLine("SHEET.BMP", "SET.TXT", language) +
                              Stats(static_cast<long>(sheet.size()), 256, 30, 45) +
                              Progress(45)
                                  .Say(CannotWriteText("NODIR\\BODY.Cel", OutputResult::kNoDirectory, language))
                                  .Say(TooSmallText(0, 20, 20, 4, 4, language))
                                  .Mark()
                                  .Say(TooSmallText(0, 20, 20, 30, 30, language))
                                  .Mark()
                                  .End());
  }
}

// The locale for messages, as setlocale resolves it: LC_ALL, then
// LC_MESSAGES, then LANG, whether or not the locale is installed.
TEST(MessagesTest, FollowTheLocaleForMessages) {
  TempDir dir;
  const struct {
    std::string all;
    std::vector<std::string> environment;
    Language language;
  } cases[] = {
      {"C", {}, kJa},
      {"C.UTF-8", {"LANG=en_US.UTF-8"}, kJa},
      {"en_US.UTF-8", {}, kEn},
      {"", {"LC_MESSAGES=en_GB", "LANG=ja_JP.UTF-8"}, kEn},
      {"", {"LC_MESSAGES=ja_JP.UTF-8", "LANG=en_US.UTF-8"}, kJa},
      // The locale for characters is not the one for messages.
      {"", {"LC_CTYPE=C", "LC_MESSAGES=en_GB"}, kEn},
      {"", {"LC_CTYPE=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"}, kJa},
      {"", {"LANG=en"}, kEn},
      {"", {"LANG=fr_FR.UTF-8"}, kJa},
      {"", {}, kJa},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.all + " " + (c.environment.empty() ? "" : c.environment.front()));
    const RunResult result = RunKisscut(dir.path(), {}, {.locale = c.all, .extraEnvironment = c.environment});
    EXPECT_EQ(result.status, 100);
    // The banner's first words tell the language, whatever character set
    // the Japanese is converted to.
    EXPECT_TRUE(result.design.starts_with(c.language == kJa ? "kisscut : " : "kisscut: makes")) << result.design;
  }
}

TEST(MessagesTest, ExampleSetConvertsInEnglishFromTheFirstLineToTheLast) {
  TempDir dir;
  fs::copy(fs::path(KISSCUT_EXAMPLES) / "doll", dir / "doll");
  const RunResult result = RunKisscut(dir.path(), {"doll/SET.TXT"}, {.locale = "en_US.UTF-8"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "kisscut: makes KiSS cels and a KiSS palette from a bitmap\n"
                        "Made by the kisscut project\n"
                        "Written by the kisscut developers\n"
                        "make Cel from SHEET.BMP & doll/SET.TXT\n" +
                            Stats(32278, 256, 240, 130) + "- 006 -++++++\n"
                            "5 frames cut into 6 cels.\n"
                            "SHIRT.Cel and SHIRT_.Cel, a pair marked in colour 2 at (71, 5).\n");
}

}  // namespace
}  // namespace kisscut::test
