// The summary after the conversion and its warnings, run end to end: a sheet
// drawn for each common mistake (soft frame lines, a shaded background, a gap
// in a top side, a frame in the corner, lists one name short or long, many
// pieces, names viewers misread) gives its lines, the same in both languages,
// on 8-bit and 32-bit cels alike; a good sheet gets at most two.
#include <gtest/gtest.h>

#include <functional>

#include "support.h"

namespace kisscut::test {
namespace {

// A sheet, its list and options, and the summary its run ends with, built
// for a language; the status and the design's lines are those of the run
// without the summary, which changes neither.
struct SummaryCase {
  const char* name;
  std::string_view art;
  std::string list;
  std::function<std::string(Language)> summary;
  sheetart::BmpOptions bmp = {};
  std::vector<std::string> options = {};
  int status = 0;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, EndsTheRunWithWhatWasCutAndWhatLooksWrong) {
  const SummaryCase& c = GetParam();
  for (const Language language : {kJa, kEn}) {
    SCOPED_TRACE(language == kJa ? "Japanese" : "English");
    TempDir dir;
    WriteFile(dir / "SHEET.BMP", Sheet(c.art, c.bmp));
    WriteFile(dir / "SET.TXT", c.list);
    std::vector<std::string> args{"SET.TXT", "SHEET.BMP"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = RunKisscut(dir.path(), args, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.summary, c.summary(language));
    EXPECT_TRUE(result.design.ends_with("\n") && !result.design.empty());
  }
}

// White background, black frames, a grey halfway between: the blended pixel
// an anti-aliased corner leaves inside a frame.
const sheetart::BmpOptions kSoftColours{.palette = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};

// Two frames drawn with soft lines: the grey inside each corner is taken
// for a marker, and the skirt on the right is cut as the shirt's partner.
constexpr std::string_view kSoftLines = R"(
...................
.#######..#######..
.#2....#..#2....#..
.#.abc.#..#..d..#..
.#.....#..#.ddd.#..
.#.....#..#.....#..
.#######..#######..
...................
)";

// The background shades from the top-left pixel's colour to others: the
// edge holds eleven besides it, and two specks of shade inside are cut as
// pieces too small for a cel.
constexpr std::string_view kShadedBackground = R"(
.123456789ab
1..........2
2...1......3
3..........4
4.......2..5
5..........6
6789abcdef17
)";

// A gap of two pixels in the top side: the frame falls apart into pieces
// and its name is left over.
constexpr std::string_view kGapInATopSide = R"(
..............
.####..######.
.#..........#.
.#..abc.....#.
.#..........#.
.#..........#.
.#..........#.
.############.
..............
)";

// The frame is drawn in the sheet's top-left corner, so its colour is taken
// for the background.
constexpr std::string_view kFrameInTheCorner = R"(
#######......
#.....#......
#.abc.#......
#.....#......
#.....#......
#######......
.............
)";

// Frames against the top and left edges, away from the corner: the
// top-left pixel's colour runs along both edges, but it is no frame's, as
// the pixel inside the corner has it too; the edges are the background's,
// so the frames lose their outer sides and fall apart.
constexpr std::string_view kFramesOnTheEdges = R"(
.......#######
.......#.....#
.......#.abc.#
.......#.....#
.......#.....#
.......#######
#######.......
#.....#.......
#.abc.#.......
#.....#.......
#.....#.......
#######.......
..............
)";

// Specks all over: each a piece too small for a cel.
constexpr std::string_view kManyPieces = R"(
..........
.#.#.#.#..
..........
.#.#.#.#..
..........
.#.#.#.#..
..........
)";

// One speck.
constexpr std::string_view kOnePiece = R"(
........
........
..#.....
........
........
)";

const std::string kLongCel = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234.Cel";  // 35 bytes

INSTANTIATE_TEST_SUITE_P(
    Sheets, SummaryTest,
    ::testing::Values(
        SummaryCase{"GoodSheetOneLine", sheetart::kTwoFrames, "A\nB\n",
                    [](Language l) { return CutText(2, 2, l); }},
        SummaryCase{"GoodPairTwoLines", sheetart::kPair, "SHIRT\n",
                    [](Language l) { return CutText(1, 2, l) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "22", 2, 2}}, l); }},
        SummaryCase{"SoftLines", kSoftLines, "SHIRT\nSKIRT\n",
                    [](Language l) {
                      return CutText(1, 2, l) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 2, 2}}, l) +
                             UnusedText({"SKIRT.Cel"}, l) + SoftMarkerText(1, 1, "2", l);
                    },
                    kSoftColours},
        SummaryCase{"SoftLinesInFullColour", kSoftLines, "SHIRT\nSKIRT\n",
                    [](Language l) {
                      return CutText(1, 2, l) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "#808080", 2, 2}}, l) +
                             UnusedText({"SKIRT.Cel"}, l) + SoftMarkerText(1, 1, "#808080", l);
                    },
                    kSoftColours, {"--cels=32"}},
        SummaryCase{"ShadedBackground", kShadedBackground, "A\n",
                    [](Language l) {
                      return CutText(0, 0, l) + UnusedText({"A.Cel"}, l) + TooSmallPiecesText(2, l) +
                             EdgeColoursText(15, l);
                    }},
        SummaryCase{"ShadedBackgroundInFullColour", kShadedBackground, "A\n",
                    [](Language l) {
                      return CutText(0, 0, l) + UnusedText({"A.Cel"}, l) + TooSmallPiecesText(2, l) +
                             EdgeColoursText(15, l);
                    },
                    {}, {"--cels=32"}},
        SummaryCase{"GapInATopSide", kGapInATopSide, "SHIRT\n",
                    [](Language l) { return CutText(0, 0, l) + UnusedText({"SHIRT.Cel"}, l) + TooSmallPiecesText(6, l); }},
        SummaryCase{"FrameInTheCorner", kFrameInTheCorner, "SHIRT\n",
                    [](Language l) {
                      return CutText(0, 0, l) + UnusedText({"SHIRT.Cel"}, l) + TooSmallPiecesText(2, l) +
                             CornerFrameText(6, 5, l);
                    }},
        SummaryCase{"FrameInTheCornerInFullColour", kFrameInTheCorner, "SHIRT\n",
                    [](Language l) {
                      return CutText(0, 0, l) + UnusedText({"SHIRT.Cel"}, l) + TooSmallPiecesText(2, l) +
                             CornerFrameText(6, 5, l);
                    },
                    {}, {"--cels=32"}},
        SummaryCase{"FramesOnTheEdgesAwayFromTheCorner", kFramesOnTheEdges, "",
                    [](Language l) { return CutText(0, 0, l) + TooSmallPiecesText(11, l); }},
        SummaryCase{"ListOneNameShort", sheetart::kTwoFrames, "A\n",
                    [](Language l) { return CutText(2, 2, l) + UnnamedText({"Kiss0000.Cel"}, l); }},
        SummaryCase{"EmptyList", sheetart::kTwoFrames, "",
                    [](Language l) { return CutText(2, 2, l) + UnnamedText({"Kiss0000.Cel", "Kiss0001.Cel"}, l); }},
        SummaryCase{"ListTwoNamesLong", sheetart::kTwoFrames, "A\nB\nC\n%PAL\nD\n",
                    [](Language l) { return CutText(2, 2, l) + UnusedText({"C.Cel", "D.Cel"}, l); }},
        SummaryCase{"ManyPieces", kManyPieces, "",
                    [](Language l) { return CutText(0, 0, l) + TooSmallPiecesText(12, l); }},
        SummaryCase{"OnePiece", kOnePiece, "",
                    [](Language l) { return CutText(0, 0, l) + TooSmallPiecesText(1, l); }},
        SummaryCase{"NamesViewersMisread", sheetart::kPair, "%PAL~1.pal\n" + kLongCel.substr(0, kLongCel.size() - 4) + "\n",
                    [](Language l) {
                      return CutText(1, 2, l) +
                             PairsText({{kLongCel, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234_.Cel", "22", 2, 2}}, l) +
                             LongNameText(kLongCel, l) + LongNameText("ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234_.Cel", l) +
                             PaletteCharactersText("PAL~1.pal", l) + PaletteExtensionText("PAL~1.pal", l);
                    }},
        SummaryCase{"CelNotEndingInCel", sheetart::kTwoFrames, "A.bmp\nB.CEL\n%COLOURS.KCF\n",
                    [](Language l) { return CutText(2, 2, l) + CelExtensionText("A.bmp", l); }}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// The summary's lines as they read, in Japanese (Shift-JIS, in the C
// locale) and in English, for a sheet of soft lines whose pair ran the list short.
TEST(SummaryTextTest, ReadsAsTheIssueWordsIt) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(kSoftLines, kSoftColours));
  WriteFile(dir / "SET.TXT", "");
  const RunResult english = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.locale = "en_US.UTF-8"});
  EXPECT_EQ(english.summary,
            "1 frame cut into 2 cels.\n"
            "Kiss0000.Cel and Kiss0000_.Cel, a pair marked in colour 2 at (2, 2).\n"
            "The list ran out of names; named automatically: Kiss0000.Cel. Add a name to the list for each frame, in "
            "the order they are met: by top-left corner, row by row from the top, each row from the left.\n"
            "The frame at (1, 1) is marked in colour 2, a blend of its frame's colour and the background's: are the "
            "frame lines soft-edged? Draw frames without smoothing (anti-aliasing), and mark a pair in a colour of its "
            "own.\n");
  const RunResult japanese = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(japanese.summary,
            Sjis("1 個の枠を 2 個のセルに切り抜きました\n"
            "Kiss0000.Cel と Kiss0000_.Cel : (2, 2) の色 2 の印で組にしました\n"
            "リストの名前が足りないので、自動で名前を付けました : Kiss0000.Cel。枠ごとに名前をリストに書き足してください "
            "(枠は左上の角で、上の行から、行の中は左から順に数えます)\n"
            "(1, 1) の枠の印の色 2 は、枠の色と背景の色の中間の色です。枠の線がぼかされているかもしれません。"
            "枠はアンチエイリアスなしで描き、組の印には別の色を使ってください\n"));
}

// A marker of a colour of its own pairs frames without a word of warning,
// and a frame whose top row runs to the edge is no frame in the corner.
TEST(SummaryTextTest, MarkersOfTheirOwnColourAndFramesAwayFromTheCornerGiveNoWarning) {
  TempDir dir;
  // Index 2 red: no blend of black and white.
  WriteFile(dir / "SHEET.BMP",
            Sheet(kSoftLines, {.palette = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}}}));
  WriteFile(dir / "SET.TXT", "SHIRT\n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.locale = "en_US.UTF-8"});
  EXPECT_EQ(result.summary, CutText(1, 2, kEn) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 2, 2}}, kEn));
}

}  // namespace
}  // namespace kisscut::test
