// Cels and palettes as GIMP's KiSS cel loader reads them: every pixel GIMP
// shows, and its transparency, against the sheet the cel was cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "gimp.h"
#include "sheet.h"
#include "support.h"

namespace kisscut::interop {
namespace {

using test::PrintTo;
using test::RunResult;
using test::TempDir;

// Sheet pixels from (left, top) to (right, bottom), both included.
struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Which of the drawing's pixels a cel holds: all of them, or for a pair those
// left to the first cel or those moved to its partner.
enum class Share { kAll, kLeftBehind, kMoved };

// A cel the conversion must write, and where its pixels lie on the sheet.
struct ExpectedCel {
  std::string name;
  Rect place;        // the sheet pixels it is cut from; a partner's lie in the first frame
  int xOffset = 0;   // where GIMP must put the layer
  int yOffset = 0;
  Share share = Share::kAll;
};

// One conversion: a sheet, its cel name file and options, and the cels it
// must give.
struct Case {
  std::string name;
  std::string sheet;  // the BMP file
  std::string list;   // the cel name file
  std::vector<std::string> options = {};
  std::vector<Rect> moved = {};  // for a pair: the first frame's pixels beneath the partner's marker spots
  std::vector<ExpectedCel> cels = {};
};

// ------------------------------------------------------------ the sheets

const fs::path kExample = fs::path(KISSCUT_EXAMPLES) / "doll";

// The example set's sheet (examples/make_sheet.cpp draws it); its background
// is colour 15 and its outlines colour 0. The shirt's partner frame lies 56
// columns right of the shirt's, its marker spots over both sleeves.
const std::vector<Rect> kSleeves = {{75, 12, 82, 30}, {108, 12, 115, 30}};

Case ExampleSet() {
  return {.name = "ExampleSet",
          .sheet = test::ReadFile(kExample / "SHEET.BMP"),
          .list = test::ReadFile(kExample / "SET.TXT"),
          .moved = kSleeves,
          .cels = {{"BODY.Cel", {15, 8, 51, 114}, 11, 4},  // arms to legs, top of the hair
                   {"SHIRT.Cel", {83, 12, 107, 44}, 13, 8, Share::kLeftBehind},
                   {"SHIRT_.Cel", {75, 12, 115, 30}, 5, 8, Share::kMoved},
                   {"SHOES.Cel", {188, 18, 230, 30}},
                   {"SKIRT.Cel", {75, 66, 115, 94}, 5, 6},
                   {"HAT.Cel", {129, 66, 171, 92}, 3, 6}}};
}

// With -O- every flagged frame gives its fixed box, from the drawing area's
// corner to two pixels inside the right and bottom sides.
Case ExampleSetFixedBoxes() {
  return {.name = "ExampleSetFixedBoxes",
          .sheet = test::ReadFile(kExample / "SHEET.BMP"),
          .list = test::ReadFile(kExample / "SET.TXT"),
          .options = {"-O-"},
          .moved = kSleeves,
          .cels = {{"BODY.Cel", {6, 6, 61, 123}},
                   {"SHIRT.Cel", {72, 6, 117, 48}, 0, 0, Share::kLeftBehind},
                   {"SHIRT_.Cel", {72, 6, 117, 48}, 0, 0, Share::kMoved},
                   {"SHOES.Cel", {188, 18, 230, 30}},
                   {"SKIRT.Cel", {72, 62, 117, 98}},
                   {"HAT.Cel", {128, 62, 173, 96}}}};
}

// A flagged frame with its corner at (1, 1) and a drawing 4 wide and 2 high
// at (6, 4), a hole in it; an unflagged frame with a drawing 3 wide and 4
// high at (18, 4).
constexpr std::string_view kFrames = R"(
............................
.############..###########..
.#.2........#..#.........#..
.#..........#..#.........#..
.#....ab.c..#..#...d.....#..
.#....dddd..#..#..e.e....#..
.#..........#..#..eee....#..
.#..........#..#...f.....#..
.#..........#..#.........#..
.############..###########..
............................
)";

// A flagged pair with corners at (1, 1) and (14, 1): the partner's marker
// spots lie over 'b' and 'c' of the drawing at (5, 4).
constexpr std::string_view kPair = R"(
............................
.##########...##########....
.#m2......#...#m2......#....
.#........#...#........#....
.#...abcd.#...#....mm..#....
.#...abcd.#...#.....m..#....
.#...aaaa.#...#........#....
.#........#...#........#....
.##########...##########....
............................
)";

// A flagged frame with nothing drawn in it.
constexpr std::string_view kEmptyFrame = R"(
.........
.######..
.#.2..#..
.#....#..
.#....#..
.#....#..
.######..
.........
)";

// Colour 7 is the background; colour 0 is drawn, in a drawing 4 wide and 3
// high at (4, 3) with a hole at (5, 4).
constexpr std::string_view kBackgroundSeven = R"(
777777777777
7##########7
7#77777777#7
7#77.a..77#7
7#77a7a.77#7
7#77....77#7
7#77777777#7
7##########7
777777777777
)";

// A flagged frame from (1, 1) to (1010, 10) whose drawing, of many colours
// with holes, fills columns 5 to 1007 of rows 4 to 7: a cel 1003 pixels wide.
std::string WideSheet() {
  sheetart::Grid grid = sheetart::Blank(1012, 12);
  sheetart::Outline(grid, 1, 1, 1010, 10, 1);
  sheetart::At(grid, 3, 2) = 2;  // the flag
  for (int y = 4; y <= 7; ++y) {
    for (int x = 5; x <= 1007; ++x) {
      const bool hole = y == 5 && x % 9 == 0;
      sheetart::At(grid, x, y) = hole ? 0 : static_cast<uint8_t>(2 + (x + 3 * y) % 60);
    }
  }
  return sheetart::MakeBmp(grid);
}

std::vector<Case> Cases() {
  return {
      ExampleSet(),
      ExampleSetFixedBoxes(),
      {.name = "FlaggedFrameWithOffsets",
       .sheet = test::Sheet(kFrames),
       .list = "%SET\nBODY\nARM\n",
       .cels = {{"BODY.Cel", {6, 4, 9, 5}, 5, 3}, {"ARM.Cel", {18, 4, 20, 7}}}},
      {.name = "FlaggedFrameAsFixedBox",
       .sheet = test::Sheet(kFrames),
       .list = "%SET\nBODY\nARM\n",
       .options = {"-O-"},
       .cels = {{"BODY.Cel", {3, 3, 10, 7}}, {"ARM.Cel", {18, 4, 20, 7}}}},
      {.name = "Pair",
       .sheet = test::Sheet(kPair),
       .list = "%SET\nBODY\n",
       .moved = {{6, 4, 7, 4}, {7, 5, 7, 5}},
       .cels = {{"BODY.Cel", {5, 4, 8, 6}, 4, 3, Share::kLeftBehind},
                {"BODY_.Cel", {6, 4, 7, 5}, 5, 3, Share::kMoved}}},
      {.name = "EmptyFrame",
       .sheet = test::Sheet(kEmptyFrame),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {3, 3, 3, 3}}}},  // one transparent pixel
      {.name = "CelWiderThan1000Pixels",
       .sheet = WideSheet(),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {5, 4, 1007, 7}, 4, 3}}},
      {.name = "BackgroundNotIndexZero",
       .sheet = test::Sheet(kBackgroundSeven),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {4, 3, 7, 5}}}},
  };
}

// ------------------------------------------------------------ the conversions

// A case's conversion and what GIMP made of the cels it wrote.
struct Outcome {
  RunResult run;
  SheetPixels sheet;
  std::map<std::string, GimpView> views;  // every cel written, by file name
};

bool IsInput(const std::string& name) { return name == "SHEET.BMP" || name == "SET.TXT"; }
bool IsPalette(const std::string& name) { return name.ends_with(".Kcf"); }

// Converts every case, each in a directory of its own, then shows all the
// cels to GIMP in one run: GIMP takes seconds to start.
class Conversions {
 public:
  Conversions() {
    for (const Case& c : Cases()) Convert(c);
    gimp_ = ShowInGimp(FindGimp(), cels_, work_ / "gimp");
    for (size_t i = 0; i < owners_.size() && i < gimp_.views.size(); ++i) {
      outcomes_[owners_[i].first].views[owners_[i].second] = gimp_.views[i];
    }
  }

  const Outcome& Of(const std::string& name) const { return outcomes_.at(name); }
  const GimpRun& Gimp() const { return gimp_; }

 private:
  // Runs kisscut on the case's sheet; the cels it writes wait for GIMP.
  void Convert(const Case& c) {
    const fs::path dir = work_ / c.name;
    fs::create_directory(dir);
    test::WriteFile(dir / "SHEET.BMP", c.sheet);
    test::WriteFile(dir / "SET.TXT", c.list);
    std::vector<std::string> args{"SET.TXT", "SHEET.BMP"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome& outcome = outcomes_[c.name];
    outcome.run = test::RunKisscut(dir, args);
    outcome.sheet = LoadSheet(dir / "SHEET.BMP");
    const fs::path palette = PaletteIn(dir);
    for (const auto& [name, bytes] : test::Files(dir)) {
      if (IsInput(name) || IsPalette(name)) continue;
      cels_.push_back({dir / name, palette});
      owners_.emplace_back(c.name, name);
    }
  }

  // The palette the conversion in `dir` wrote.
  static fs::path PaletteIn(const fs::path& dir) {
    for (const auto& [name, bytes] : test::Files(dir)) {
      if (IsPalette(name)) return dir / name;
    }
    ADD_FAILURE() << "no palette written in " << dir;
    return dir / "missing.Kcf";
  }

  TempDir work_;
  std::map<std::string, Outcome> outcomes_;
  std::vector<CelAndPalette> cels_;                         // every cel written
  std::vector<std::pair<std::string, std::string>> owners_;  // the case and file name of each
  GimpRun gimp_;
};

// ------------------------------------------------------------ the comparison

// Whether GIMP must show sheet pixel (x, y) of `cel` opaque: it is not the
// sheet's background, and it belongs to this cel of a pair.
bool Opaque(const Case& c, const ExpectedCel& cel, const SheetPixels& sheet, int x, int y) {
  if (sheet.At(x, y) == sheet.Background()) return false;
  if (cel.share == Share::kAll) return true;
  bool moved = false;
  for (const Rect& spot : c.moved) moved = moved || spot.Contains(x, y);
  return moved == (cel.share == Share::kMoved);
}

// The pixels of `shown` that are not what the sheet has at the cel's place:
// an opaque pixel of the sheet's colour, or a transparent one. Empty when
// every pixel matches.
std::string Differences(const Case& c, const ExpectedCel& cel, const SheetPixels& sheet, const RgbaPicture& shown) {
  int count = 0;
  std::ostringstream first;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const int sx = cel.place.left + x;
      const int sy = cel.place.top + y;
      const uint8_t* pixel = shown.At(x, y);
      const sheetart::Colour& colour = sheet.colours[sheet.At(sx, sy)];
      const bool opaque = Opaque(c, cel, sheet, sx, sy);
      const bool same = opaque ? pixel[3] == 255 && pixel[0] == colour[0] && pixel[1] == colour[1] &&
                                     pixel[2] == colour[2]
                               : pixel[3] == 0;
      if (same || ++count > 5) continue;
      first << "\n  (" << x << "," << y << ") shows rgba " << +pixel[0] << "," << +pixel[1] << "," << +pixel[2] << ","
            << +pixel[3] << " for sheet pixel (" << sx << "," << sy << ") of index " << +sheet.At(sx, sy) << ", "
            << (opaque ? "opaque" : "transparent");
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + first.str();
}

class GimpReadsCelsTest : public ::testing::TestWithParam<Case> {
 public:
  static void SetUpTestSuite() { conversions_ = std::make_unique<Conversions>(); }
  static void TearDownTestSuite() { conversions_.reset(); }

 protected:
  static void CheckCel(const Case& c, const ExpectedCel& cel) {
    const Outcome& outcome = conversions_->Of(c.name);
    const auto found = outcome.views.find(cel.name);
    ASSERT_NE(found, outcome.views.end()) << "not written";
    const GimpView& view = found->second;
    ASSERT_TRUE(view.loaded) << "GIMP's cel loader refused it; GIMP wrote:\n" << conversions_->Gimp().output;
    ASSERT_EQ(view.error, "") << "in the PNG GIMP exported";
    EXPECT_EQ(std::pair(view.xOffset, view.yOffset), std::pair(cel.xOffset, cel.yOffset)) << "offsets";
    ASSERT_EQ(std::pair(view.picture.width, view.picture.height), std::pair(cel.place.Width(), cel.place.Height()))
        << "width and height";
    EXPECT_EQ(Differences(c, cel, outcome.sheet, view.picture), "");
  }

  static inline std::unique_ptr<Conversions> conversions_;
};

std::vector<std::string> Names(const std::map<std::string, GimpView>& views) {
  std::vector<std::string> names;
  for (const auto& [name, view] : views) names.push_back(name);
  return names;
}

std::vector<std::string> Names(const std::vector<ExpectedCel>& cels) {
  std::vector<std::string> names;
  for (const ExpectedCel& cel : cels) names.push_back(cel.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(GimpReadsCelsTest, ShowsEachCelAsTheSheetHasIt) {
  const Case& c = GetParam();
  const Outcome& outcome = conversions_->Of(c.name);
  ASSERT_EQ(outcome.run.status, 0) << outcome.run.err;
  ASSERT_EQ(conversions_->Gimp().status, 0) << conversions_->Gimp().output;
  EXPECT_EQ(Names(outcome.views), Names(c.cels)) << "the cels written";
  for (const ExpectedCel& cel : c.cels) {
    SCOPED_TRACE(cel.name);
    CheckCel(c, cel);
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, GimpReadsCelsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::interop

// Without GIMP the suite is skipped (exit status 77, as ctest is told), or
// fails where KISSCUT_INTEROP_REQUIRED is set, as in CI.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (kisscut::interop::FindGimp().empty()) {
    const bool required = std::getenv("KISSCUT_INTEROP_REQUIRED") != nullptr;
    std::cout << "GIMP is not installed (no gimp-console or gimp in PATH; Debian's package is gimp): "
              << (required ? "the interop suite cannot run, and KISSCUT_INTEROP_REQUIRED is set" : "interop suite skipped")
              << "\n";
    return required ? 1 : 77;
  }
  return RUN_ALL_TESTS();
}
