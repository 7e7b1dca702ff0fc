// The interoperability cases, and which of a case's sheet pixels each cel holds.
#include "cases.h"

#include <filesystem>

#include "support.h"

namespace kisscut::interop {

namespace {

namespace fs = std::filesystem;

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

// kPair without its flags: two cels trimmed to their drawings, without
// offsets.
std::string UnflaggedPair() {
  std::string art(kPair);
  for (size_t at = art.find("#m2"); at != std::string::npos; at = art.find("#m2", at)) art[at + 2] = '.';
  return art;
}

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

}  // namespace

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
      {.name = "UnflaggedPair",
       .sheet = test::Sheet(UnflaggedPair()),
       .list = "%SET\nBODY\n",
       .moved = {{6, 4, 7, 4}, {7, 5, 7, 5}},
       .cels = {{"BODY.Cel", {5, 4, 8, 6}, 0, 0, Share::kLeftBehind},
                {"BODY_.Cel", {6, 4, 7, 5}, 0, 0, Share::kMoved}}},
      {.name = "EmptyFrame",
       .sheet = test::Sheet(sheetart::kEmptyFrame),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {3, 3, 3, 3}}}},  // one transparent pixel
      {.name = "CelWiderThan1000Pixels",
       .sheet = WideSheet(),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {5, 4, 1007, 7}, 4, 3}}},
      // GIMP's own RLE4 export of a sheet of 14 colours (tests/data/gimp-bmp):
      // three unflagged frames, their drawings at (4, 3), (15, 3) and (26, 3).
      {.name = "GimpRunLength4Sheet",
       .sheet = test::ReadFile(fs::path(KISSCUT_TEST_DATA) / "gimp-bmp" / "gimp-4bit-rle4.bmp"),
       .list = "%SET\nBODY\nSHIRT\nHAT\n",
       .cels = {{"BODY.Cel", {4, 3, 7, 6}}, {"SHIRT.Cel", {15, 3, 18, 6}}, {"HAT.Cel", {26, 3, 33, 6}}}},
      {.name = "BackgroundNotIndexZero",
       .sheet = test::Sheet(kBackgroundSeven),
       .list = "%SET\nBODY\n",
       .cels = {{"BODY.Cel", {4, 3, 7, 5}}}},
  };
}

bool Opaque(const Case& c, const ExpectedCel& cel, const SheetPixels& sheet, int x, int y) {
  if (sheet.At(x, y) == sheet.Background()) return false;
  if (cel.share == Share::kAll) return true;
  bool moved = false;
  for (const Rect& spot : c.moved) moved = moved || spot.Contains(x, y);
  return moved == (cel.share == Share::kMoved);
}

}  // namespace kisscut::interop
