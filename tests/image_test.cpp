// The bitmap loader and background normalisation.
#include <gtest/gtest.h>

#include "image/image.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

sheetart::Grid Pixels(const DibImage& image) {
  sheetart::Grid grid;
  for (int y = 0; y < image.Ly; ++y) grid.emplace_back(image.Row(y), image.Row(y) + image.Lx);
  return grid;
}

// Loads `bytes` as a sheet in a fresh directory.
int Load(const std::string& bytes, DibImage& image) {
  TempDir dir;
  WriteFile(dir / "S.BMP", bytes);
  return LoadDib((dir / "S.BMP").string(), image);
}

constexpr std::string_view kArt = R"(
7777777
7#####7
7#a.b#7
7#####7
7777777
)";

struct VariantCase {
  std::string name;
  sheetart::BmpOptions options;
  int colours;
};

class LoaderVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(LoaderVariantTest, LoadsTheSamePixelsAndColours) {
  const sheetart::Grid picture = sheetart::Parse(kArt);
  DibImage image;
  ASSERT_EQ(Load(sheetart::MakeBmp(picture, GetParam().options), image), kLoaded);
  EXPECT_EQ(image.Lx, 7);
  EXPECT_EQ(image.Ly, 5);
  EXPECT_EQ(image.ALx, 8);
  EXPECT_EQ(image.n_Color, GetParam().colours);
  EXPECT_EQ(Pixels(image), picture);
  for (int i = 0; i < 256; ++i) {
    const auto c = i < GetParam().colours ? sheetart::DefaultColour(i) : sheetart::Colour{0, 0, 0};
    EXPECT_EQ(image.ColorTable[static_cast<size_t>(i)], (Rgb{c[0], c[1], c[2]})) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LoaderVariantTest,
    ::testing::Values(VariantCase{"Info40", {}, 256}, VariantCase{"V4Header108", {.infoHeaderSize = 108}, 256},
                      VariantCase{"V5Header124", {.infoHeaderSize = 124}, 256},
                      VariantCase{"Os2Core12", {.infoHeaderSize = 12}, 256},
                      VariantCase{"GapBeforeRows", {.gapBeforePixels = 84}, 256},
                      VariantCase{"FewColoursWithGap", {.colours = 39, .colorsUsed = 39, .gapBeforePixels = 3}, 39}),
    [](const auto& info) { return info.param.name; });

TEST(ColorCountTest, FollowsColoursUsedOrElseTheDepth) {
  EXPECT_EQ(ColorCount(16, 8), 16);
  EXPECT_EQ(ColorCount(300, 8), 300);
  EXPECT_EQ(ColorCount(-32768, 8), -32768);
  EXPECT_EQ(ColorCount(0, 1), 2);
  EXPECT_EQ(ColorCount(0, 4), 16);
  EXPECT_EQ(ColorCount(0, 8), 256);
  EXPECT_EQ(ColorCount(0, 24), 0);
  EXPECT_EQ(ColorCount(0, 32), 0);
}

struct BackgroundCase {
  std::string name;
  std::string before;
  std::string after;
  int backColor;
};

class NormalizeBackgroundTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(NormalizeBackgroundTest, MakesTheTopLeftColourIndex0AndClearsTheBorder) {
  DibImage image;
  ASSERT_EQ(Load(Sheet(GetParam().before), image), kLoaded);
  NormalizeBackground(image);
  EXPECT_EQ(image.BackColor, GetParam().backColor);
  EXPECT_EQ(Pixels(image), sheetart::Parse(GetParam().after));
  // The bytes that pad each row to ALx are never touched.
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = image.Lx; x < image.ALx; ++x) EXPECT_EQ(image.Row(y)[x], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, NormalizeBackgroundTest,
                         ::testing::Values(BackgroundCase{"Background0", R"(
.ab
c#d
ef.
)",
                                                          R"(
...
.#.
...
)",
                                                          0},
                                           BackgroundCase{"Background7Exchanged", R"(
7.7.7
7.#77
77777
)",
                                                          R"(
.....
.7#..
.....
)",
                                                          7},
                                           BackgroundCase{"BorderZerosEndAsZero", R"(
77...
.7.7.
7.7.7
)",
                                                          R"(
.....
..7..
.....
)",
                                                          7},
                                           BackgroundCase{"OneRow", "a#b2\n", "....\n", 10}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::test
