// The picture tool: the PNG pictures it renders, read back with libpng, show
// each cel pixel in its palette colour and background as transparent.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support.h"

namespace kisscut::test {
namespace {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // four bytes a pixel, rows top first
};

// Reads a PNG file as 8-bit RGBA with libpng.
Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng cannot decode " << path << ": " << image.message;
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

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
  WriteFile(dir / "SET.TXT", "BODY\n");
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  const std::string command = std::string(CELPNG) + " cel " + (dir / "BODY.Cel").string() + " " +
                              (dir / "Kiss.Kcf").string() + " " + (dir / "BODY.png").string() + " --scale 2";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const Picture picture = ReadPng(dir / "BODY.png");
  const sheetart::Grid cel = sheetart::Parse("a#\n2.");
  ASSERT_EQ(picture.width, 4u);
  ASSERT_EQ(picture.height, 4u);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t index = cel[y / 2][x / 2];
      const sheetart::Colour colour = sheetart::DefaultColour(index);
      const std::vector<uint8_t> expected =
          index == 0 ? std::vector<uint8_t>{0, 0, 0, 0} : std::vector<uint8_t>{colour[0], colour[1], colour[2], 255};
      const auto at = picture.rgba.begin() + 4 * (y * 4 + x);
      EXPECT_EQ(std::vector<uint8_t>(at, at + 4), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kisscut::test
