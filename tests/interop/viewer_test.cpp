// Configurations as GnomeKiss, the KiSS viewer in Debian, opens them: no
// error; the starter configurations' playfields every figure as it was
// drawn on the sheet, a partner's pixels where they were drawn in the first
// frame, in the sheet's colours, and a sheet drawn in registration dressed
// on set 1; a doll of 32-bit cels alpha blended over the playfield; a set
// arranged in the web page each of its sets as the page showed it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <iostream>
#include <sstream>

#include "cases.h"
#include "png_reader.h"
#include "sheets.h"
#include "celpng/png.h"
#include "gnomekiss.h"
#include "sheet.h"
#include "support.h"

namespace kisscut::interop {
namespace {

using test::RunResult;
using test::TempDir;

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The playfield as it must show a case's sheet: its drawings where they
// were drawn, a figure split by a partner frame whole, on the background's
// colour (the palette's colour 0); no frame, marker or flag.
struct Playfield {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

Rgb ColourOf(const SheetPixels& sheet, uint8_t index) {
  const sheetart::Colour& colour = sheet.colours[index];
  return {colour[0], colour[1], colour[2]};
}

Playfield Expected(const Case& c, const SheetPixels& sheet) {
  Playfield field{sheet.width, sheet.height, {}};
  field.pixels.assign(static_cast<size_t>(field.width) * static_cast<size_t>(field.height),
                      ColourOf(sheet, sheet.Background()));
  for (const ExpectedCel& cel : c.cels) {
    for (int y = cel.place.top; y <= cel.place.bottom; ++y) {
      for (int x = cel.place.left; x <= cel.place.right; ++x) {
        if (Opaque(c, cel, sheet, x, y)) field.At(x, y) = ColourOf(sheet, sheet.At(x, y));
      }
    }
  }
  return field;
}

Rgb ScreenAt(const test::RgbaPicture& screen, int x, int y) {
  const uint8_t* p = screen.At(x, y);
  return {p[0], p[1], p[2]};
}

// Whether the screen shows `expected` at (x, y), each channel within
// `tolerance`.
bool Shows(const test::RgbaPicture& screen, int x, int y, Rgb expected, int tolerance) {
  const Rgb shown = ScreenAt(screen, x, y);
  return std::abs(shown.red - expected.red) <= tolerance && std::abs(shown.green - expected.green) <= tolerance &&
         std::abs(shown.blue - expected.blue) <= tolerance;
}

// The pixels of the playfield that the screen shows otherwise, with it at
// `at`, the first few named in `first`.
int CountDifferences(const test::RgbaPicture& screen, Playfield& field, std::pair<int, int> at, std::string* first,
                     int tolerance = 0) {
  int count = 0;
  std::ostringstream named;
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      if (Shows(screen, at.first + x, at.second + y, field.At(x, y), tolerance) || ++count > 5) continue;
      named << " (" << x << "," << y << ")";
    }
  }
  if (first != nullptr) *first = named.str();
  return count;
}

// Where on the screen the playfield shows with the fewest pixels not as
// they must be, among the places where its first row shows; (-1, -1) when
// its first row shows nowhere.
std::pair<int, int> Find(const test::RgbaPicture& screen, Playfield& field, int tolerance = 0) {
  std::pair<int, int> best{-1, -1};
  int fewest = field.width * field.height + 1;
  for (int y = 0; y + field.height <= screen.height; ++y) {
    for (int x = 0; x + field.width <= screen.width; ++x) {
      int matched = 0;
      while (matched < field.width && Shows(screen, x + matched, y, field.At(matched, 0), tolerance)) ++matched;
      if (matched < field.width) continue;
      const int differences = CountDifferences(screen, field, {x, y}, nullptr, tolerance);
      if (differences < fewest) {
        fewest = differences;
        best = {x, y};
      }
    }
  }
  return best;
}

// The playfield of a picture of it, pixel for pixel.
Playfield OfPicture(const test::RgbaPicture& picture) {
  Playfield field{picture.width, picture.height, {}};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) field.pixels.push_back(ScreenAt(picture, x, y));
  }
  return field;
}

// The playfield drawn in `art` (one character a colour index) in the
// colours of `sheet`.
Playfield OfArt(std::string_view art, const SheetPixels& sheet) {
  const sheetart::Grid grid = sheetart::Parse(art);
  Playfield field{static_cast<int>(grid.front().size()), static_cast<int>(grid.size()), {}};
  for (const auto& row : grid) {
    for (const uint8_t index : row) field.pixels.push_back(ColourOf(sheet, index));
  }
  return field;
}

// Keeps `screen` in the build tree as `name`.png, to look at.
void Keep(const test::RgbaPicture& screen, const std::string& name) {
  celpng::Picture picture{screen.width, screen.height, {}};
  for (size_t i = 0; i < screen.rgba.size(); i += 4) {
    picture.pixels.push_back({screen.rgba[i], screen.rgba[i + 1], screen.rgba[i + 2], 255});
  }
  test::WriteFile(fs::path(KISSCUT_SCREENS) / (name + ".png"), celpng::EncodePng(picture));
}

// Expects `screen` to show `field` somewhere, every pixel as it must be
// (within `tolerance` a channel).
void ExpectShows(const test::RgbaPicture& screen, Playfield field, int tolerance = 0) {
  const std::pair<int, int> at = Find(screen, field, tolerance);
  ASSERT_NE(at.first, -1) << "the playfield's first row is nowhere on the screen";
  std::string first;
  EXPECT_EQ(CountDifferences(screen, field, at, &first, tolerance), 0)
      << "pixels not as they must be (within " << tolerance << " a channel), among them" << first;
}

// Expects GnomeKiss to have opened the configuration without an error.
void ExpectOpened(const ViewerRun& view) {
  ASSERT_EQ(view.failure, "") << view.output;
  EXPECT_TRUE(view.opened) << "GnomeKiss did not open the configuration:\n" << view.output;
  EXPECT_FALSE(view.errors) << "GnomeKiss listed errors:\n" << view.output;
}

class GnomeKissTest : public ::testing::TestWithParam<Case> {};

TEST_P(GnomeKissTest, OpensTheConfigurationAndShowsEveryFigureAsDrawn) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path set = dir / "set";
  fs::create_directories(set);
  test::WriteFile(set / "SHEET.BMP", c.sheet);
  test::WriteFile(set / "SET.TXT", c.list);
  std::vector<std::string> args{"SET.TXT", "SHEET.BMP", "--cnf"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult result = test::RunKisscut(set, args);
  ASSERT_EQ(result.status, 0) << result.err;
  const ViewerRun view = OpenInGnomeKiss(set / "SET.CNF", dir / "viewer");
  ExpectOpened(view);
  Keep(view.screen, c.name);
  ExpectShows(view.screen, Expected(c, LoadSheet(set / "SHEET.BMP")));
}

// True when no cel of the case shows a pixel: such a sheet gets no
// configuration.
bool ShowsNothing(const Case& c) {
  const SheetPixels sheet = LoadSheetBytes(c.sheet);
  for (const ExpectedCel& cel : c.cels) {
    for (int y = cel.place.top; y <= cel.place.bottom; ++y) {
      for (int x = cel.place.left; x <= cel.place.right; ++x) {
        if (Opaque(c, cel, sheet, x, y)) return false;
      }
    }
  }
  return true;
}

// The cases with a configuration to open. GnomeKiss's window shows a
// playfield whole up to about 600 × 400 pixels: a wider sheet's scrolls.
std::vector<Case> ShownWhole() {
  std::vector<Case> cases = Cases();
  std::erase_if(cases, [](const Case& c) { return LoadSheetBytes(c.sheet).width > 500 || ShowsNothing(c); });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sets, GnomeKissTest, ::testing::ValuesIn(ShownWhole()),
                         [](const auto& info) { return info.param.name; });

// A doll painted in full colour with soft edges: a frame ('#') around a
// figure whose pixels are partly transparent, on an opaque or a transparent
// background (index 0), the playfield then the colour --playfield names.
constexpr std::string_view kSoftDoll = R"(
..............
.##########...
.#........#...
.#..abcd..#...
.#.efghij.#...
.#..klmn..#...
.#...op...#...
.#........#...
.##########...
..............
)";

struct SoftCase {
  std::string name;
  uint8_t backgroundAlpha;
  std::vector<std::string> options;
  Rgb playfield;  // the colour the playfield shows under the figure
};

void PrintTo(const SoftCase& c, std::ostream* os) { *os << c.name; }

class GnomeKissFullColourTest : public ::testing::TestWithParam<SoftCase> {};

// The figure's alpha, by index: from nearly nothing to nearly opaque.
std::vector<uint8_t> SoftAlpha(uint8_t background) {
  std::vector<uint8_t> alpha(256, 255);
  alpha[0] = background;
  const uint8_t figure[] = {255, 200, 128, 64, 1, 254, 32, 160, 96, 230, 16, 140, 180, 50, 120, 255};
  for (size_t i = 0; i < std::size(figure); ++i) alpha[10 + i] = figure[i];
  return alpha;
}

// The figure's pixels over the playfield's colour, alpha blended.
Playfield Blended(const sheetart::Grid& grid, const std::vector<uint8_t>& alpha, Rgb under) {
  Playfield field{static_cast<int>(grid[0].size()), static_cast<int>(grid.size()), {}};
  field.pixels.assign(static_cast<size_t>(field.width) * static_cast<size_t>(field.height), under);
  const auto blend = [](int over, int below, int a) {
    return static_cast<uint8_t>((over * a + below * (255 - a) + 127) / 255);
  };
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      const uint8_t index = grid[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (index < 10) continue;  // background and frame
      const sheetart::Colour colour = sheetart::DefaultColour(index);
      field.At(x, y) = {blend(colour[0], under.red, alpha[index]), blend(colour[1], under.green, alpha[index]),
                        blend(colour[2], under.blue, alpha[index])};
    }
  }
  return field;
}

TEST_P(GnomeKissFullColourTest, ShowsTheDollAsPaintedOverThePlayfield) {
  const SoftCase& c = GetParam();
  const sheetart::Grid grid = sheetart::Parse(kSoftDoll);
  const std::vector<uint8_t> alpha = SoftAlpha(c.backgroundAlpha);
  TempDir dir;
  const fs::path set = dir / "set";
  fs::create_directories(set);
  test::WriteFile(set / "SHEET.PNG", sheetart::MakePng(grid, {.type = sheetart::PngType::kRgba, .alpha = alpha}));
  test::WriteFile(set / "SET.TXT", "SOFT\n");
  std::vector<std::string> args{"SET.TXT", "SHEET.PNG", "--cnf"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult result = test::RunKisscut(set, args);
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(fs::exists(set / "SOFT.Cel"));
  const ViewerRun view = OpenInGnomeKiss(set / "SET.CNF", dir / "viewer");
  ExpectOpened(view);
  Keep(view.screen, c.name);
  ExpectShows(view.screen, Blended(grid, alpha, c.playfield), 2);
}

Rgb Background() {
  const sheetart::Colour colour = sheetart::DefaultColour(0);
  return {colour[0], colour[1], colour[2]};
}

INSTANTIATE_TEST_SUITE_P(Dolls, GnomeKissFullColourTest,
                         ::testing::Values(SoftCase{"OpaqueBackground", 255, {}, Background()},
                                           SoftCase{"TransparentBackground", 0, {"--playfield=336699"}, {0x33, 0x66, 0x99}}),
                         [](const auto& info) { return info.param.name; });

// A sheet drawn in registration: set 0 shows it as drawn, set 1 the doll
// dressed.
TEST(GnomeKissSets, SheetDrawnInRegistrationShowsDressedOnSet1) {
  TempDir dir;
  const fs::path set = dir / "set";
  fs::create_directories(set);
  test::WriteFile(set / "SHEET.BMP", test::Sheet(sheetart::kInRegistration));
  test::WriteFile(set / "SET.TXT", "BODY\nSHIRT\nHAT\nCHARM\n");
  const RunResult result = test::RunKisscut(set, {"SET.TXT", "SHEET.BMP", "--cnf"});
  ASSERT_EQ(result.status, 0) << result.err;
  const ViewerRun view = OpenInGnomeKiss(set / "SET.CNF", dir / "viewer", {1});
  ExpectOpened(view);
  ASSERT_EQ(view.sets.size(), 1u);
  Keep(view.sets[0], "InRegistration-set1");
  ExpectShows(view.sets[0], OfArt(sheetart::kInRegistrationDressed, LoadSheet(set / "SHEET.BMP")));
}

// The example set as the page's test dressed it, on two sets, and the page's
// playfield on each (web/tests/arranged.test.mjs keeps them in
// tests/interop/arranged): GnomeKiss shows each set as the page did.
TEST(GnomeKissSets, SetArrangedInThePageShowsEachSetAsThePageDid) {
  const fs::path arranged = KISSCUT_ARRANGED;
  TempDir dir;
  const fs::path set = dir / "set";
  fs::copy(arranged / "set", set);
  // Set 1 first, so that the key of set 0 is seen to change the playfield.
  const ViewerRun view = OpenInGnomeKiss(set / "SET.CNF", dir / "viewer", {1, 0});
  ExpectOpened(view);
  ASSERT_EQ(view.sets.size(), 2u);
  for (const auto& [shown, number] : {std::pair(&view.sets[0], 1), std::pair(&view.sets[1], 0)}) {
    SCOPED_TRACE("set " + std::to_string(number));
    const std::string name = "set" + std::to_string(number);
    Keep(*shown, "Arranged-" + name);
    test::RgbaPicture page;
    std::string error;
    ASSERT_TRUE(test::ReadRgbaPng(arranged / (name + ".png"), page, error)) << error;
    ExpectShows(*shown, OfPicture(page));
  }
}

}  // namespace
}  // namespace kisscut::interop

// Without GnomeKiss, Xvfb, xdotool or xwd the suite is skipped (exit status
// 77, as ctest is told), or fails where KISSCUT_INTEROP_REQUIRED is set, as
// in CI.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const std::string why = kisscut::interop::WhyNoViewer(); !why.empty()) {
    const bool required = std::getenv("KISSCUT_INTEROP_REQUIRED") != nullptr;
    std::cout << why << ": " << (required ? "the viewer suite cannot run, and KISSCUT_INTEROP_REQUIRED is set"
                                          : "viewer suite skipped")
              << "\n";
    return required ? 1 : 77;
  }
  return RUN_ALL_TESTS();
}
