// The picture tool: the PNG pictures it renders, read back with libpng, show
// each cel pixel in its palette colour and background as transparent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "png_reader.h"
#include "support.h"

namespace kisscut::test {
namespace {

// Converts a small drawn sheet in a temporary directory, renders the resulting cel at twice its
// size, and compares the picture pixel by pixel, each step stopping the test if its files are
// unusable to the next.
TEST(CelPngTest, RendersACelInItsPaletteWithBackgroundTransparent) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(R"(
.........
.######..
.#....#..
.#.a#.#..
.#.2..#..
.#....#..
.######..
.........
)"));
  // No palette line follows the name, so the palette gets the default name Kiss.Kcf.
  WriteFile(dir / "SET.TXT", "BODY\n");
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  const std::string command = std::string(CELPNG) + " cel " + (dir / "BODY.Cel").string() + " " +
                              (dir / "Kiss.Kcf").string() + " " + (dir / "BODY.png").string() + " --scale 2";
  ASSERT_EQ(std::system(command.c_str()), 0);

  RgbaPicture picture;
  std::string error;
  ASSERT_TRUE(ReadRgbaPng(dir / "BODY.png", picture, error)) << error;
  const sheetart::Grid cel = sheetart::Parse("a#\n2.");
  // Checked before the loop, which would otherwise read past a smaller picture.
  ASSERT_EQ(picture.width, 4);
  ASSERT_EQ(picture.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Halving undoes the scale: picture pixel (3, 2) comes from cel pixel (1, 1), the background
      // one.
      const uint8_t index = cel[static_cast<size_t>(y / 2)][static_cast<size_t>(x / 2)];
      const sheetart::Colour colour = sheetart::DefaultColour(index);
      const std::vector<uint8_t> expected =
          index == 0 ? std::vector<uint8_t>{0, 0, 0, 0} : std::vector<uint8_t>{colour[0], colour[1], colour[2], 255};
      EXPECT_EQ(std::vector<uint8_t>(picture.At(x, y), picture.At(x, y) + 4), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kisscut::test
