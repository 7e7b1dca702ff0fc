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

#include "cases.h"
#include "gimp.h"
#include "sheet.h"
#include "support.h"

namespace kisscut::interop {
namespace {

using test::PrintTo;
using test::RunResult;
using test::TempDir;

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

// A 32-bit cel, cut from a PNG of soft edges: GIMP's loader shows every
// pixel as painted, straight alpha, and the background transparent.
TEST(GimpReadsFullColourCelsTest, ShowsEveryPixelAsPainted) {
  constexpr std::string_view kArt = R"(
..........
.######...
.#....#...
.#.ab.#...
.#.cd.#...
.#....#...
.######...
..........
)";
  std::vector<uint8_t> alpha(256, 255);
  alpha[11] = 128;
  alpha[12] = 1;
  alpha[13] = 254;
  const sheetart::Grid grid = sheetart::Parse(kArt);
  TempDir dir;
  test::WriteFile(dir / "SHEET.PNG", sheetart::MakePng(grid, {.type = sheetart::PngType::kRgba, .alpha = alpha}));
  test::WriteFile(dir / "SET.TXT", "SOFT\n");
  const RunResult run = test::RunKisscut(dir.path(), {"SET.TXT", "SHEET.PNG"});
  ASSERT_EQ(run.status, 0) << run.err;
  const GimpRun gimp = ShowInGimp(FindGimp(), {{dir / "SOFT.Cel", dir / "Kiss.Kcf"}}, dir / "gimp");
  ASSERT_EQ(gimp.status, 0) << gimp.output;
  ASSERT_EQ(gimp.views.size(), 1u);
  const GimpView& view = gimp.views[0];
  ASSERT_TRUE(view.loaded) << gimp.output;
  ASSERT_EQ(view.error, "");
  EXPECT_EQ(std::pair(view.xOffset, view.yOffset), std::pair(0, 0));
  ASSERT_EQ(std::pair(view.picture.width, view.picture.height), std::pair(2, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      const uint8_t index = grid[static_cast<size_t>(3 + y)][static_cast<size_t>(3 + x)];
      const sheetart::Colour colour = sheetart::DefaultColour(index);
      const uint8_t* shown = view.picture.At(x, y);
      EXPECT_EQ((std::array<int, 4>{shown[0], shown[1], shown[2], shown[3]}),
                (std::array<int, 4>{colour[0], colour[1], colour[2], alpha[index]}))
          << x << ", " << y;
    }
  }
}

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
