// Starter configurations as GnomeKiss, the KiSS viewer in Debian, opens
// them: no error, and on its playfield every figure as it was drawn on the
// sheet, a partner's pixels where they were drawn in the first frame, in the
// sheet's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "cases.h"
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

// The pixels of the playfield that the screen shows otherwise, with it at
// `at`, the first few named in `first`.
int CountDifferences(const test::RgbaPicture& screen, Playfield& field, std::pair<int, int> at, std::string* first) {
  int count = 0;
  std::ostringstream named;
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      if (ScreenAt(screen, at.first + x, at.second + y) == field.At(x, y) || ++count > 5) continue;
      named << " (" << x << "," << y << ")";
    }
  }
  if (first != nullptr) *first = named.str();
  return count;
}

// Where on the screen the playfield shows with the fewest pixels not as
// they must be, among the places where its first row shows; (-1, -1) when
// its first row shows nowhere.
std::pair<int, int> Find(const test::RgbaPicture& screen, Playfield& field) {
  std::pair<int, int> best{-1, -1};
  int fewest = field.width * field.height + 1;
  for (int y = 0; y + field.height <= screen.height; ++y) {
    for (int x = 0; x + field.width <= screen.width; ++x) {
      int matched = 0;
      while (matched < field.width && ScreenAt(screen, x + matched, y) == field.At(matched, 0)) ++matched;
      if (matched < field.width) continue;
      const int differences = CountDifferences(screen, field, {x, y}, nullptr);
      if (differences < fewest) {
        fewest = differences;
        best = {x, y};
      }
    }
  }
  return best;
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
  ASSERT_EQ(view.failure, "") << view.output;
  EXPECT_TRUE(view.opened) << "GnomeKiss did not open the configuration:\n" << view.output;
  EXPECT_FALSE(view.errors) << "GnomeKiss listed errors:\n" << view.output;
  // The screen stays in the build tree, to look at.
  celpng::Picture picture{view.screen.width, view.screen.height, {}};
  for (size_t i = 0; i < view.screen.rgba.size(); i += 4) {
    picture.pixels.push_back({view.screen.rgba[i], view.screen.rgba[i + 1], view.screen.rgba[i + 2], 255});
  }
  test::WriteFile(fs::path(KISSCUT_SCREENS) / (c.name + ".png"), celpng::EncodePng(picture));
  Playfield field = Expected(c, LoadSheet(set / "SHEET.BMP"));
  const std::pair<int, int> at = Find(view.screen, field);
  ASSERT_NE(at.first, -1) << "the playfield's first row is nowhere on the screen";
  std::string first;
  EXPECT_EQ(CountDifferences(view.screen, field, at, &first), 0) << "pixels not as on the sheet, among them" << first;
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
