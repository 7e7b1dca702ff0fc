// Cutting cels from sheets, whole conversions in memory: frames, the size
// rule, bounds and offsets, paired frames, names, progress marks, and cels
// that cannot be written.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "cels/cels.h"
#include "image/image.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

using sheetart::Grid;

using sheetart::At;
using sheetart::Blank;
using sheetart::Outline;
using sheetart::Slice;

using Prepare = std::function<void(MemoryHost&)>;

class CelsTest : public ::testing::Test {
 protected:
  // Converts `picture` with the cel name file `list` and the options given,
  // in a host that `prepare` may add to.
  RunResult Convert(const Grid& picture, std::string_view list, const std::vector<std::string>& options = {},
                    const Prepare& prepare = [](MemoryHost&) {}) {
    picture_ = picture;
    sheet_ = sheetart::MakeBmp(picture);
    host = MemoryHost();
    host.files = {{"SHEET.BMP", sheet_}, {"SET.TXT", std::string(list)}};
    prepare(host);
    std::vector<std::string> args{"SET.TXT", "SHEET.BMP"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult result;
    result.status = RunInMemory(host, args);
    result.err = host.error.bytes;
    std::tie(result.design, result.summary) = SplitAtSummary(result.err);
    EXPECT_EQ(host.files["SHEET.BMP"], sheet_) << "the sheet is never changed";
    EXPECT_EQ(host.files["SET.TXT"], list) << "the list is never changed";
    return result;
  }
  RunResult Convert(std::string_view art, std::string_view list, const std::vector<std::string>& options = {},
                    const Prepare& prepare = [](MemoryHost&) {}) {
    return Convert(sheetart::Parse(art), list, options, prepare);
  }

  int Width() const { return static_cast<int>(picture_.front().size()); }
  int Height() const { return static_cast<int>(picture_.size()); }

  // What a run writes before its progress header.
  std::string Begin() const {
    return Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(static_cast<long>(sheet_.size()), 256, Width(), Height());
  }
  // The progress header and what follows it.
  Progress Scan() const { return Progress(Height()); }

  // The cels written, by path; every other file must be an input, a file the
  // test made or the palette.
  std::map<std::string, Cel> Cels() const {
    std::map<std::string, Cel> cels;
    for (const std::string& path : host.written) {
      if (!path.ends_with(".Kcf")) cels[path] = ParseCel(host.files.at(path));
    }
    return cels;
  }

  MemoryHost host;
  Grid picture_;
  std::string sheet_;
};

// ------------------------------------------------------------ bounds and offsets

// A frame with its corner at (10, 20), its top side ending at column 60 and
// its left side at row 70, the flag pixel at (12, 21) set or not, and a
// drawing of colour 5 over the given columns and rows.
Grid BigFrame(bool flag, int left, int top, int right, int bottom) {
  Grid grid = Blank(65, 75);
  Outline(grid, 10, 20, 60, 70, 1);
  if (flag) At(grid, 12, 21) = 3;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) At(grid, x, y) = 5;
  }
  return grid;
}

struct BoundsCase {
  std::string name;
  bool flag;
  std::vector<std::string> options;
  int left, top, right, bottom;              // the drawing
  int celLeft, celTop, celRight, celBottom;  // what the cel holds
  int xOffset, yOffset;
};

class CelBoundsTest : public CelsTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(CelBoundsTest, CutsTheCelTheFlagAndOffsetModeAskFor) {
  const BoundsCase& c = GetParam();
  const Grid picture = BigFrame(c.flag, c.left, c.top, c.right, c.bottom);
  const RunResult result = Convert(picture, "BODY\n", c.options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan().Mark(3).End());
  Cel expected{c.celRight - c.celLeft + 1, c.celBottom - c.celTop + 1, c.xOffset, c.yOffset,
               Slice(picture, c.celLeft, c.celTop, c.celRight, c.celBottom)};
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", expected}}));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CelBoundsTest,
    ::testing::Values(BoundsCase{"FlaggedTrimmedWithOffsets", true, {}, 15, 25, 30, 40, 15, 25, 30, 40, 5, 5},
                      BoundsCase{"UnflaggedTrimmedWithoutOffsets", false, {}, 15, 25, 30, 40, 15, 25, 30, 40, 0, 0},
                      BoundsCase{"UnflaggedIgnoresOffsetMode", false, {"-O-"}, 15, 25, 30, 40, 15, 25, 30, 40, 0, 0},
                      BoundsCase{"FlaggedFixedBox", true, {"-O-"}, 15, 25, 30, 40, 12, 22, 58, 68, 0, 0},
                      BoundsCase{"LaterOptionWins", true, {"-o-", "-O"}, 15, 25, 30, 40, 15, 25, 30, 40, 5, 5},
                      BoundsCase{"OnlyTheThirdCharacterCounts", true, {"-O-", "-Ox-"}, 15, 25, 30, 40, 15, 25, 30, 40,
                                 5, 5},
                      BoundsCase{"OffsetsCountFromTheCorner", true, {}, 12, 22, 30, 40, 12, 22, 30, 40, 2, 2},
                      BoundsCase{"LastContentColumnAndRowWidenATrimmedCel", false, {}, 40, 50, 59, 69, 40, 50, 59, 69,
                                 0, 0},
                      BoundsCase{"LastContentColumnAndRowLieOutsideTheFixedBox", true, {"-o-"}, 40, 50, 59, 69, 12, 22,
                                 58, 68, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(CelsTest, CelFileHeaderIsWrittenExactly) {
  const Grid picture = BigFrame(true, 15, 25, 30, 40);
  ASSERT_EQ(Convert(picture, "BODY\n").status, 0);
  const std::string cel = host.files.at("BODY.Cel");
  EXPECT_EQ(cel.substr(0, 32), std::string("KiSS\x20\x08\0\0\x10\0\x10\0\x05\0\x05\0", 16) + std::string(16, '\0'));
  EXPECT_EQ(cel.size(), 32u + 16 * 16);
}

// ------------------------------------------------------------ the size rule

TEST_F(CelsTest, SmallestFrameGivesATwoByTwoFixedBoxWhateverItHolds) {
  const RunResult result = Convert(R"(
.........
.######..
.#.2ab#..
.#.cd.#..
.#.e..#..
.#....#..
.######..
.........
)",
                                   "BODY\n", {"-O-"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan().End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "cd\ne.")}}));
}

TEST_F(CelsTest, TooSmallFramesStrayPixelsAndLinesAreErasedWithoutTakingAName) {
  const RunResult result = Convert(R"(
..................
.#####............
.#...#............
.#.a.#...2........
.#...#............
.#####............
.#####............
.....3333333333...
..................
.......########...
.......#......#...
.......#..b...#...
.......#......#...
.......#......#...
.......########...
..................
)",
                                   "BODY\nARM\n");
  EXPECT_EQ(result.status, 0);
  // Top side of 5 pixels with a left side of 6; a stray pixel; a line.
  EXPECT_EQ(result.design, Begin() + Scan()
                                       .Say(TooSmallText(4, 5, 1, 6, 1))
                                       .Say(TooSmallText(0, 9, 9, 3, 3))
                                       .Say(TooSmallText(0, 14, 5, 7, 7))
                                       .End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "b")}}));
}

TEST_F(CelsTest, FrameWithItsLeftSideBrokenBelowTheCornerIsRejectedPieceByPiece) {
  const RunResult result = Convert(R"(
..........
.#######..
.......#..
.#.....#..
.#.....#..
.#.....#..
.#.....#..
.#######..
..........
)",
                                   "BODY\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan()
                                       .Say(TooSmallText(0, 7, 1, 1, 1))
                                       .Say(TooSmallText(0, 7, 7, 7, 2))
                                       .Say(TooSmallText(0, 1, 1, 7, 3))
                                       .Say(TooSmallText(0, 6, 2, 7, 7))
                                       .End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{}));
}

// ------------------------------------------------------------ several frames

TEST_F(CelsTest, FramesOfTwoColoursSideBySideAreCutEach) {
  // The second frame's corner is the column right after the first frame's
  // top side: the scan goes on from there.
  const RunResult result = Convert(R"(
.................
.#######2222222..
.#.....#2.....2..
.#..a..#2..b..2..
.#.....#2.....2..
.#.....#2.....2..
.#.....#2.....2..
.#######2222222..
.................
)",
                                   "A\nB\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan().End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"A.Cel", MakeCel(0, 0, "a")}, {"B.Cel", MakeCel(0, 0, "b")}}));
}

using sheetart::kTwoFrames;

TEST_F(CelsTest, FramesSideBySideAreCutLeftFirst) {
  const RunResult result = Convert(kTwoFrames, "BODY\nARM\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "a")}, {"ARM.Cel", MakeCel(0, 0, "b")}}));
}

TEST_F(CelsTest, FramesWhoseTopSidesTouchAreMeasuredAsOne) {
  const RunResult result = Convert(R"(
................
.##############.
.#.....##.....#.
.#..a..##..b..#.
.#.....##.....#.
.#.....##.....#.
.#.....##.....#.
.##############.
................
)",
                                   "BODY\nARM\n");
  EXPECT_EQ(result.status, 0);
  // The touching sides lie in the content area and become drawing.
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, R"(
a..##..b
...##...
...##...
...##...
)")}}));
}

TEST_F(CelsTest, FrameInsideAnotherBecomesPartOfTheOuterCel) {
  const RunResult result = Convert(R"(
..............
.############.
.#..........#.
.#..######..#.
.#..#....#..#.
.#..#.a..#..#.
.#..#....#..#.
.#..#....#..#.
.#..######..#.
.#..........#.
.############.
..............
)",
                                   "BODY\nARM\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, R"(
######
#....#
#.a..#
#....#
#....#
######
)")}}));
}

// ------------------------------------------------------------ paired frames

using sheetart::kPair;

TEST_F(CelsTest, PairedFrameMovesTheMarkedPixelsToItsPartner) {
  const RunResult result = Convert(kPair, "BODY\nARM\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan().End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "..c\na.c")},
                                                {"BODY_.Cel", MakeCel(0, 0, "ab\n.b")}}));
}

TEST_F(CelsTest, EachFrameOfAPairIsCutByItsOwnFlagPixel) {
  // Only the partner is flagged ('3' beside its marker): its cel carries the
  // offsets of the moved pixels from its own corner, the first cel none.
  const RunResult result = Convert(sheetart::kPairPartnerFlagged, "BODY\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "a.c\na.c")},
                                                {"BODY_.Cel", MakeCel(3, 2, "b\nb")}}));
}

// A pair wider than the sixteen pixels moved at once, the marked spots
// scattered over the whole width, over drawing and over background.
TEST_F(CelsTest, WidePairMovesEveryMarkedPixel) {
  constexpr int kSide = 41;  // x1 - x0 and y1 - y0 of both frames
  constexpr uint8_t kFrame = 1, kMarker = 22;
  Grid picture(kSide + 3, std::vector<uint8_t>(2 * kSide + 6, 0));
  for (const int x0 : {1, kSide + 4}) {
    for (int i = 0; i <= kSide; ++i) {
      picture[1][static_cast<size_t>(x0 + i)] = picture[static_cast<size_t>(1 + i)][static_cast<size_t>(x0)] = kFrame;
    }
    picture[2][static_cast<size_t>(x0 + 1)] = kMarker;
  }
  Grid first = Slice(picture, 3, 3, kSide, kSide);  // the content areas
  Grid partner = first;
  for (size_t y = 0; y < first.size(); ++y) {
    for (size_t x = 0; x < first[y].size(); ++x) {
      first[y][x] = static_cast<uint8_t>((x + y) % 5 == 0 ? 0 : 2 + (x * 7 + y) % 19);
      partner[y][x] = static_cast<uint8_t>((x * x + y) % 3 == 0 ? kMarker : (x + 2 * y) % 4 == 0 ? 0 : 3);
      picture[y + 3][x + 3] = first[y][x];
      picture[y + 3][x + 3 + kSide + 3] = partner[y][x];
      if (partner[y][x] == kMarker) {
        partner[y][x] = first[y][x];
        first[y][x] = 0;
      }
    }
  }
  ASSERT_EQ(Convert(picture, "BODY\n").status, 0);
  const std::map<std::string, Cel> cels = Cels();
  ASSERT_EQ(cels.size(), 2u);
  // Both drawings reach every side of their content areas.
  EXPECT_EQ(cels.at("BODY.Cel").pixels, first);
  EXPECT_EQ(cels.at("BODY_.Cel").pixels, partner);
}

TEST_F(CelsTest, PartnerOfAnAutomaticNameAndOfAnotherExtension) {
  for (const auto& [list, first, partner] :
       {std::tuple<std::string, std::string, std::string>{"", "Kiss0000.Cel", "Kiss0000_.Cel"},
        {"ARM.XYZ\n", "ARM.XYZ", "ARM_.Cel"}}) {
    ASSERT_EQ(Convert(kPair, list).status, 0);
    EXPECT_EQ(Cels().size(), 2u);
    EXPECT_TRUE(Cels().contains(first) && Cels().contains(partner)) << list;
  }
}

// A frame marked m whose first candidate to the right is no partner: each
// frame is cut on its own, and every list name goes to its own frame.
struct CandidateCase {
  std::string name;
  std::string_view art;
  std::map<std::string, Cel> cels;
};

class CandidateTest : public CelsTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidateTest, EveryFrameIsCutOnItsOwn) {
  const CandidateCase& c = GetParam();
  const RunResult result = Convert(c.art, "A\nB\nC\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cels(), c.cels);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CandidateTest,
    ::testing::Values(
        // The middle frame, marked n, stands between the m frame and its match.
        CandidateCase{"WithAnotherMarkerColourStopsTheSearch", R"(
............................
.#######..#######..#######..
.#m....#..#n....#..#m....#..
.#.a...#..#..b..#..#.mm..#..
.#.....#..#.....#..#.....#..
.#.....#..#.....#..#.....#..
.#.....#..#.....#..#.....#..
.#######..#######..#######..
............................
)",
                      {{"A.Cel", MakeCel(0, 0, "a")}, {"B.Cel", MakeCel(0, 0, "b")}, {"C.Cel", MakeCel(0, 0, "mm")}}},
        // The third frame matches the candidate: had the candidate kept its
        // marker, the two would be cut as a pair.
        CandidateCase{"OnePixelTallerLosesItsMarker", R"(
............................
.#######..#######..#######..
.#m....#..#m....#..#m....#..
.#.a...#..#.mm..#..#.mm..#..
.#.....#..#.....#..#.....#..
.#.....#..#.....#..#.....#..
.#.....#..#.....#..#.....#..
.#######..#.....#..#.....#..
..........#######..#######..
............................
)",
                      {{"A.Cel", MakeCel(0, 0, "a")}, {"B.Cel", MakeCel(0, 0, "mm")}, {"C.Cel", MakeCel(0, 0, "mm")}}},
        // The candidate's top side is one pixel longer than the first frame's.
        CandidateCase{"OfAnotherWidthLosesItsMarker", R"(
....................
.#######..########..
.#m....#..#m.....#..
.#.a...#..#.mm...#..
.#.....#..#......#..
.#.....#..#......#..
.#.....#..#......#..
.#######..########..
....................
)",
                      {{"A.Cel", MakeCel(0, 0, "a")}, {"B.Cel", MakeCel(0, 0, "mm")}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CelsTest, PartnerCelThatCannotBeWrittenIsReported) {
  const RunResult result =
      Convert(kPair, "BODY\n", {}, [](MemoryHost& host) { host.directories.insert("BODY_.Cel"); });
  EXPECT_EQ(result.status, 12);
  EXPECT_EQ(result.design, Begin() + Scan().Say(CannotWriteText("BODY_.Cel", OutputResult::kNotAFile)).End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, "..c\na.c")}}));
}

using sheetart::kPairAndAFrame;

struct UnwrittenPairCase {
  std::string name;
  std::string list;
  std::vector<std::pair<std::string, OutputResult>> refused;  // the cels the messages name, in order, and why
  std::map<std::string, Cel> cels;                            // what was written
};

class UnwrittenPairTest : public CelsTest, public ::testing::WithParamInterface<UnwrittenPairCase> {};

// The partner of a frame whose own cel cannot be written is handled with
// its frame all the same: the names that follow stay with their frames.
TEST_P(UnwrittenPairTest, PartnerIsCutWithItsFrameAndLaterNamesStayWithTheirFrames) {
  const UnwrittenPairCase& c = GetParam();
  const RunResult result =
      Convert(kPairAndAFrame, c.list, {}, [](MemoryHost& host) { host.directories.insert("BODY.Cel"); });
  EXPECT_EQ(result.status, 12);
  Progress scan = Scan();
  for (const auto& [refused, why] : c.refused) scan.Say(CannotWriteText(refused, why));
  EXPECT_EQ(result.design, Begin() + scan.End());
  EXPECT_EQ(Cels(), c.cels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrittenPairTest,
    ::testing::Values(
        UnwrittenPairCase{"OwnCelADirectory", "BODY\nARM\n", {{"BODY.Cel", OutputResult::kNotAFile}},
                          {{"BODY_.Cel", MakeCel(0, 0, "ab\n.b")}, {"ARM.Cel", MakeCel(3, 2, "d")}}},
        // Each refusal gives its own reason, the next frame's too.
        UnwrittenPairCase{"OwnCelADirectoryAndTheNextAnInput", "BODY\nSHEET.BMP\n",
                          {{"BODY.Cel", OutputResult::kNotAFile}, {"SHEET.BMP", OutputResult::kAnInput}},
                          {{"BODY_.Cel", MakeCel(0, 0, "ab\n.b")}}},
        UnwrittenPairCase{"BothInAMissingDirectory", "NODIR\\BODY\nARM\n",
                          {{"NODIR\\BODY.Cel", OutputResult::kNoDirectory}, {"NODIR\\BODY_.Cel", OutputResult::kNoDirectory}},
                          {{"ARM.Cel", MakeCel(3, 2, "d")}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CelsTest, DrawingMovedWhollyToThePartnerLeavesAnEmptyCel) {
  const std::string_view art = R"(
...................
.#######..#######..
.#m2...#..#m....#..
.#.a...#..#mmmm.#..
.#.....#..#mmmm.#..
.#.....#..#mmmm.#..
.#.....#..#mmmm.#..
.#######..#######..
...................
)";
  // The transfer area starts one column in from the partner's marker column.
  const RunResult result = Convert(art, "BODY\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", MakeCel(0, 0, ".")},
                                                {"BODY_.Cel", MakeCel(0, 0, "a")}}));
  // With the flag set and -O- the first cel is its fixed box, all background.
  ASSERT_EQ(Convert(art, "BODY\n", {"-O-"}).status, 0);
  EXPECT_EQ(Cels().at("BODY.Cel"), MakeCel(0, 0, "...\n...\n..."));
}

TEST_F(CelsTest, EmptyFrameGivesOneTransparentPixel) {
  ASSERT_EQ(Convert(sheetart::kEmptyFrame, "BODY\n").status, 0);
  EXPECT_EQ(host.files.at("BODY.Cel"), std::string("KiSS\x20\x08\0\0\x01\0\x01\0\0\0\0\0", 16) + std::string(17, '\0'));
}

TEST(PartnerNameTest, ReplacesTheLastDotAndWhatFollows) {
  for (const auto& [name, partner] : std::vector<std::pair<std::string, std::string>>{
           {"ARM.Cel", "ARM_.Cel"}, {"ARM.XYZ", "ARM_.Cel"}, {"Kiss0003.Cel", "Kiss0003_.Cel"},
           {"DIR.X\\ARM", "DIR_.Cel"}, {"ARM", "ARM_.Cel"}, {"A\x81.B", "A\x81.B_.Cel"}}) {
    EXPECT_EQ(PartnerName(Name{name}).bytes, partner) << name;
  }
}

// ------------------------------------------------------------ names


TEST_F(CelsTest, ShiftJisNamesKeepTheSecondBytesOfTheirCharacters) {
  // 表 is 0x95 0x5C and 十 0x8F 0x5C: their second bytes are no `\`, while
  // the `\` after 十 separates a directory.
  const std::string table = Sjis("表");
  const std::string ten = Sjis("十");
  ASSERT_EQ(Convert(kTwoFrames, table + "\n" + ten + "\\" + Sjis("下着") + "\n", {},
                    [&](MemoryHost& host) { host.directories.insert(ten); })
                .status,
            0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{table + ".Cel", MakeCel(0, 0, "a")},
                                                {ten + "/" + Sjis("下着.Cel"), MakeCel(0, 0, "b")}}));
}

TEST_F(CelsTest, NamesLeftOverAreReadAndAPaletteLineAfterThemCounts) {
  ASSERT_EQ(Convert(kTwoFrames, "A\nB\nC\nD\n%SET\n").status, 0);
  EXPECT_EQ(Cels().size(), 2u);
  EXPECT_TRUE(Cels().contains("A.Cel") && Cels().contains("B.Cel"));
  EXPECT_TRUE(host.files.contains("SET.Kcf"));
}

TEST_F(CelsTest, FramesBeyondTheListGetAutomaticNames) {
  ASSERT_EQ(Convert(kTwoFrames, "A\n").status, 0);
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"A.Cel", MakeCel(0, 0, "a")}, {"Kiss0000.Cel", MakeCel(0, 0, "b")}}));
  EXPECT_TRUE(host.files.contains("Kiss.Kcf"));
}

// ------------------------------------------------------------ cels not written

// A first cel that cannot be written: it is reported, the run goes on with
// the next frame, no file but the next cel and the palette changes, and the
// status tells that a cel is missing.
struct RefusedCelCase {
  std::string name;
  std::string line;   // the first cel's line in the list
  std::string shown;  // the name the message gives
  OutputResult why;   // and why it was refused
  Prepare prepare = [](MemoryHost&) {};
};

class RefusedCelTest : public CelsTest, public ::testing::WithParamInterface<RefusedCelCase> {};

TEST_P(RefusedCelTest, IsReportedAndTheRunGoesOn) {
  const RefusedCelCase& c = GetParam();
  const std::string list = c.line + "\nB\n";
  const RunResult result = Convert(kTwoFrames, list, {}, c.prepare);
  EXPECT_EQ(result.status, 12) << "a cel is missing";
  EXPECT_EQ(result.design, Begin() + Scan().Say(CannotWriteText(c.shown, c.why)).End());
  EXPECT_EQ(host.written, (std::vector<std::string>{"B.Cel", "Kiss.Kcf"}));
  EXPECT_EQ(ParseCel(host.files.at("B.Cel")), MakeCel(0, 0, "b"));
}

INSTANTIATE_TEST_SUITE_P(
    Cels, RefusedCelTest,
    ::testing::Values(RefusedCelCase{"InAMissingDirectory", "NODIR\\BODY", "NODIR\\BODY.Cel",
                                     OutputResult::kNoDirectory},
                      RefusedCelCase{"ReadOnly", "OLD", "OLD.Cel", OutputResult::kReadOnly,
                                     [](MemoryHost& host) {
                                       host.files["OLD.Cel"] = "kept";
                                       host.readOnly.insert("OLD.Cel");
                                     }},
                      RefusedCelCase{"NamedLikeTheSheet", "SHEET.BMP", "SHEET.BMP", OutputResult::kAnInput},
                      RefusedCelCase{"NamedLikeTheList", "SET.TXT", "SET.TXT", OutputResult::kAnInput}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ progress marks

Grid Rows(int height, int strayRow) {
  Grid grid(static_cast<size_t>(height), std::vector<uint8_t>(8, 0));
  if (strayRow > 0) grid[static_cast<size_t>(strayRow)][3] = 2;
  return grid;
}

TEST_F(CelsTest, ProgressMarksFollowEveryTwentiethRowWithMessagesBetween) {
  struct Case {
    int height;
    int strayRow;
    std::string marks;
  };
  for (const Case& c : {Case{40, 0, Progress(40).Mark().End()},
                        Case{41, 25, Progress(41).Mark().Say(TooSmallText(0, 3, 3, 25, 25)).End()},
                        Case{61, 0, Progress(61).Mark(2).End()}, Case{2, 0, Progress(2).End()},
                        Case{1, 0, Progress(1).End()}}) {
    SCOPED_TRACE(c.height);
    const RunResult result = Convert(Rows(c.height, c.strayRow), "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") +
                              Stats(static_cast<long>(sheet_.size()), 256, 8, c.height) + c.marks);
    EXPECT_TRUE(host.files.contains("Kiss.Kcf"));
  }
}

// ------------------------------------------------------------ large and degenerate sheets

// The progress marks of a sheet of 600 rows.
constexpr int kMarksFor600Rows = 29;

TEST_F(CelsTest, LongLinesAreMeasuredToTheirEndsAndErasedWhole) {
  Grid picture = Blank(1200, 600);
  for (int x = 1; x <= 1198; ++x) At(picture, x, 1) = 2;  // across the picture
  for (int y = 3; y <= 598; ++y) At(picture, 1, y) = 3;   // down the picture
  // A frame as wide as the picture and 8 rows high, drawn at both ends: its
  // cel is wider than 1000 pixels.
  Outline(picture, 3, 3, 1198, 10, 1);
  At(picture, 5, 5) = 4;
  At(picture, 1197, 9) = 5;
  const RunResult result = Convert(picture, "BODY\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan()
                                       .Say(TooSmallText(0, 1198, 1, 1, 1))
                                       .Say(TooSmallText(0, 1, 1, 598, 3))
                                       .Mark(kMarksFor600Rows)
                                       .End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", Cel{1193, 5, 0, 0, Slice(picture, 5, 5, 1197, 9)}}}));
}

TEST_F(CelsTest, SheetOfStrayPixelsOnlyGivesAMessageForEachAndNoCel) {
  // A checkerboard: no pixel has a neighbour to its right or below it.
  Grid picture = Blank(30, 22);
  Progress scan(22);
  for (int y = 1; y <= 20; ++y) {
    for (int x = 1; x <= 28; ++x) {
      if ((x + y) % 2 == 0) continue;
      At(picture, x, y) = static_cast<uint8_t>(2 + (3 * x + y) % 50);
      scan.Say(TooSmallText(0, x, x, y, y));
    }
  }
  scan.Mark();
  const RunResult result = Convert(picture, "BODY\n%SET\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + scan.End());
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{}));
  EXPECT_TRUE(host.files.contains("SET.Kcf"));
}

TEST_F(CelsTest, HundredsOfMarkedFramesOnOneRowWithoutPartnersAreEachCutAlone) {
  // 300 frames of one colour side by side, their markers alternating, so
  // that every frame's candidate carries the other marker colour.
  constexpr int kFrames = 300;
  Grid picture = Blank(2 + 7 * kFrames, 8);
  std::map<std::string, Cel> expected;
  for (int i = 0; i < kFrames; ++i) {
    const int x0 = 1 + 7 * i;
    Outline(picture, x0, 1, x0 + 5, 6, 1);
    At(picture, x0 + 1, 2) = sheetart::IndexOf(i % 2 == 0 ? 'm' : 'n');
    const auto drawing = static_cast<uint8_t>(2 + i % 50);
    At(picture, x0 + 3, 4) = drawing;
    expected["Kiss" + Decimal(i, 4) + ".Cel"] = Cel{1, 1, 0, 0, {{drawing}}};
  }
  const RunResult result = Convert(picture, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Begin() + Scan().End());
  EXPECT_EQ(Cels(), expected);
}

TEST_F(CelsTest, OneFrameAsLargeAsThePictureIsCutWhole) {
  constexpr int kWidth = 1100;
  constexpr int kHeight = 600;
  Grid picture = Blank(kWidth, kHeight);
  Outline(picture, 1, 1, kWidth - 2, kHeight - 2, 1);
  At(picture, 3, 2) = 2;  // flag pixel
  for (int y = 3; y <= kHeight - 3; ++y) {
    for (int x = 3; x <= kWidth - 3; ++x) At(picture, x, y) = static_cast<uint8_t>(2 + (x + 3 * y) % 40);
  }
  // Trimmed to the drawing, which fills the content area; then the fixed box.
  const RunResult trimmed = Convert(picture, "BODY\n");
  EXPECT_EQ(trimmed.status, 0);
  EXPECT_EQ(trimmed.design, Begin() + Scan().Mark(kMarksFor600Rows).End());
  const Cel content{kWidth - 5, kHeight - 5, 2, 2, Slice(picture, 3, 3, kWidth - 3, kHeight - 3)};
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", content}}));
  const RunResult box = Convert(picture, "BODY\n", {"-O-"});
  EXPECT_EQ(box.status, 0);
  EXPECT_EQ(box.design, Begin() + Scan().Mark(kMarksFor600Rows).End());
  const Cel fixedBox{kWidth - 6, kHeight - 6, 0, 0, Slice(picture, 3, 3, kWidth - 4, kHeight - 4)};
  EXPECT_EQ(Cels(), (std::map<std::string, Cel>{{"BODY.Cel", fixedBox}}));
}

// ------------------------------------------------------------ sheets from real editors

// Each cel as the colours it shows, transparent pixels as nullopt.
using Shown = std::vector<std::vector<std::optional<sheetart::Colour>>>;

std::map<std::string, std::pair<std::array<int, 4>, Shown>> ShownCels(const std::map<std::string, std::string>& files) {
  const std::string palette = files.at("Kiss.Kcf");
  std::map<std::string, std::pair<std::array<int, 4>, Shown>> shown;
  for (const char* name : {"A.Cel", "B.Cel", "C.Cel", "D.Cel"}) {
    const Cel cel = ParseCel(files.at(name));
    Shown colours;
    for (const auto& row : cel.pixels) {
      auto& out = colours.emplace_back();
      for (uint8_t index : row) {
        const auto* entry = reinterpret_cast<const uint8_t*>(palette.data()) + 32 + 3 * index;
        out.push_back(index == 0 ? std::nullopt : std::optional(sheetart::Colour{entry[0], entry[1], entry[2]}));
      }
    }
    shown[name] = {{cel.width, cel.height, cel.xOffset, cel.yOffset}, colours};
  }
  return shown;
}

TEST(RealSheetsTest, EveryWriterGivesTheSameCels) {
  const fs::path data = fs::path(KISSCUT_TEST_DATA) / "writers";
  std::optional<std::map<std::string, std::pair<std::array<int, 4>, Shown>>> reference;
  for (const char* file : {"plain-info40.bmp", "editor-a-info40.bmp", "editor-a-info124.bmp", "editor-b-info40.bmp",
                           "editor-b-info124.bmp", "editor-b-core12.bmp", "editor-a-rle8.bmp", "editor-b-info40-rle8.bmp",
                           "editor-b-info124-rle8.bmp"}) {
    SCOPED_TRACE(file);
    MemoryHost host;
    host.files = {{"SHEET.BMP", ReadFile(data / file)}, {"SET.TXT", "A\nB\nC\nD\n"}};
    ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP"}), 0) << host.error.bytes;
    EXPECT_EQ(host.files.at("Kiss.Kcf").substr(32, 3), "\xC8\xDC\xFF");
    EXPECT_EQ(host.files.size(), 7u);
    const auto shown = ShownCels(host.files);
    EXPECT_EQ(shown.at("A.Cel").first, (std::array<int, 4>{7, 9, 4, 4}));  // flagged: trimmed with offsets
    if (!reference) reference = shown;
    EXPECT_EQ(shown, *reference);
  }
}

// The sheets that GIMP exported as 1- and 4-bit BMPs, RLE4 and RLE8
// (tests/data/gimp-bmp), from these, written as 8-bit BMPs with as many
// colours in their tables as they use.

// 14 colours, 45 pixels wide: three frames, the first with a marker pixel
// and no partner.
constexpr std::string_view kFourteen = R"(
.............................................
.##########.##########.##############........
.#2.......#.#........#.#............#........
.#..4444..#.#..aaaa..#.#..5.6.7.8...#........
.#..4bb4..#.#..a99a..#.#..56789abc..#........
.#..4bb4..#.#..a99a..#.#.....d......#........
.#..4444..#.#..aaaa..#.#..cccccccc..#........
.#........#.#........#.#............#........
.##########.##########.##############........
.............................................
.............................................
)";

// 26 colours, 34 pixels wide: two frames.
constexpr std::string_view kTwentySix = R"(
..................................
.################..############...
.#..............#..#..........#...
.#..abcdefghij..#..#..kkkkkk..#...
.#..23456789pp..#..#..klmnok..#...
.#..............#..#..kkkkkk..#...
.#..............#..#..........#...
.################..############...
..................................
)";

// Two colours, 21 pixels wide: frames and drawings of one colour.
constexpr std::string_view kTwo = R"(
.....................
.#######..#########..
.#.....#..#.......#..
.#.#.#.#..#..###..#..
.#..#..#..#..#.#..#..
.#.#.#.#..#..###..#..
.#.....#..#.......#..
.#######..#########..
.....................
)";

// Each holds its picture's pixels and converts to exactly the cels and
// palette of its 8-bit twin.
TEST(RealSheetsTest, GimpsFewColourSheetsGiveTheirEightBitTwinsFiles) {
  struct GimpSheet {
    const char* file;
    std::string_view art;
    int colours;
    size_t cels;
  };
  const fs::path data = fs::path(KISSCUT_TEST_DATA) / "gimp-bmp";
  const auto convert = [](const std::string& sheet) {
    MemoryHost host;
    host.files = {{"SHEET.BMP", sheet}, {"SET.TXT", "A\nB\nC\n"}};
    const int status = RunInMemory(host, {"SET.TXT", "SHEET.BMP"});
    host.files.erase("SHEET.BMP");
    return std::pair{status, host.files};
  };
  for (const GimpSheet& c : {GimpSheet{"gimp-1bit.bmp", kTwo, 2, 2}, GimpSheet{"gimp-4bit.bmp", kFourteen, 14, 3},
                             GimpSheet{"gimp-4bit-rle4.bmp", kFourteen, 14, 3},
                             GimpSheet{"gimp-8bit-rle8.bmp", kTwentySix, 26, 2}}) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadFile(data / c.file);
    DibFile file;
    DibImage image;
    ASSERT_EQ(ReadDibBytes(bytes, file), Fault::kNone);
    ASSERT_EQ(DecodeDib(std::move(file), image), Fault::kNone);
    EXPECT_EQ(image.n_Color, c.colours);
    sheetart::Grid pixels;
    for (int y = 0; y < image.Ly; ++y) pixels.emplace_back(image.Row(y), image.Row(y) + image.Lx);
    EXPECT_EQ(pixels, sheetart::Parse(c.art));
    const auto gimp = convert(bytes);
    EXPECT_EQ(gimp.first, 0);
    EXPECT_EQ(gimp.second.size(), 2 + c.cels);  // the list, the palette and the cels
    EXPECT_EQ(gimp, convert(Sheet(c.art, {.colours = c.colours, .coloursUsed = static_cast<uint32_t>(c.colours)})));
  }
}

}  // namespace
}  // namespace kisscut::test
