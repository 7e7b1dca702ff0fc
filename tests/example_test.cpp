// The bundled example set: it is what its generator draws, it converts, and
// its cels rendered as pictures show the sheet's colours where the sheet has them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include "image/image.h"
#include "support.h"

namespace kisscut::test {
namespace {

const fs::path kExample = fs::path(KISSCUT_EXAMPLES) / "doll";

int RunTool(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExampleSetTest, CommittedSheetIsWhatTheGeneratorDraws) {
  TempDir dir;
  ASSERT_EQ(RunTool(std::string(MAKE_EXAMPLE_SHEET) + " " + (dir / "SHEET.BMP").string()), 0);
  EXPECT_EQ(ReadFile(dir / "SHEET.BMP"), ReadFile(kExample / "SHEET.BMP"))
      << "run `make example-sheet` after changing the generator";
}

TEST(ExampleSetTest, ConvertsWithTheOneArgumentForm) {
  TempDir dir;
  fs::copy(kExample, dir / "doll");
  const RunResult result = RunKisscut(dir.path(), {"doll/SET.TXT"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, Banner() + MakeLine("SHEET.BMP", "doll/SET.TXT") + Stats(32278, 256, 240, 130) +
                            "- 006 -++++++\n");
  const auto files = Files(dir / "doll");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"BODY.Cel", "DOLL.Kcf", "HAT.Cel", "SET.TXT", "SHEET.BMP", "SHIRT.Cel",
                                             "SHIRT_.Cel", "SHOES.Cel", "SKIRT.Cel"}));
  for (const auto& [name, bytes] : files) {
    if (name.ends_with(".Cel")) ParseCel(bytes);
  }
  EXPECT_EQ(files.at("DOLL.Kcf").size(), 800u);
}

// ------------------------------------------------------------ rendered cels

struct Decoded {
  int width = 0;
  int height = 0;
  std::string rgba;  // four bytes a pixel, rows top first
};

uint32_t Big32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Decodes the PNG files celpng writes: 8-bit RGBA, rows unfiltered.
Decoded DecodePng(const std::string& png) {
  Decoded picture;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string packed;
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = Big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), static_cast<uInt>(length + 4)));
    EXPECT_EQ(Big32(png, at + 8 + length), crc) << type;
    if (type == "IHDR") {
      picture.width = static_cast<int>(Big32(data, 0));
      picture.height = static_cast<int>(Big32(data, 4));
      EXPECT_EQ(data.substr(8), std::string("\x08\x06\0\0\0", 5));
    } else if (type == "IDAT") {
      packed += data;
    }
    at += 12 + length;
  }
  const size_t rowBytes = 1 + 4 * static_cast<size_t>(picture.width);
  std::string raw(rowBytes * static_cast<size_t>(picture.height), '\0');
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  for (int y = 0; y < picture.height; ++y) {
    EXPECT_EQ(raw[static_cast<size_t>(y) * rowBytes], '\0');
    picture.rgba += raw.substr(static_cast<size_t>(y) * rowBytes + 1, rowBytes - 1);
  }
  return picture;
}

struct CelOnSheet {
  std::string name;
  int x0, y0;  // the frame's corner on the sheet
};

TEST(ExampleSetTest, RenderedCelsShowTheSheetsColoursAndAreTransparentOnBackground) {
  TempDir dir;
  fs::copy(kExample, dir.path());
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT"}).status, 0);
  DibImage sheet;
  ASSERT_EQ(LoadDib((dir / "SHEET.BMP").string(), sheet), kLoaded);
  const uint8_t background = sheet.Pixel(0, 0);
  // BODY, SKIRT and HAT carry offsets from their frames' corners; SHOES has none.
  for (const CelOnSheet& c : {CelOnSheet{"BODY", 4, 4}, CelOnSheet{"SKIRT", 70, 60}, CelOnSheet{"HAT", 126, 60}}) {
    SCOPED_TRACE(c.name);
    const std::string cel = ReadFile(dir / (c.name + ".Cel"));
    const Cel parsed = ParseCel(cel);
    ASSERT_EQ(RunTool(std::string(CELPNG) + " cel " + (dir / (c.name + ".Cel")).string() + " " +
                      (dir / "DOLL.Kcf").string() + " " + (dir / (c.name + ".png")).string()),
              0);
    const Decoded png = DecodePng(ReadFile(dir / (c.name + ".png")));
    ASSERT_EQ(png.width, parsed.width);
    ASSERT_EQ(png.height, parsed.height);
    int transparent = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        const uint8_t index = sheet.Pixel(c.x0 + parsed.xOffset + x, c.y0 + parsed.yOffset + y);
        const std::string shown = png.rgba.substr(4 * (static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)), 4);
        if (index == background) {
          EXPECT_EQ(shown[3], '\0') << x << "," << y;
          ++transparent;
        } else {
          const Rgb colour = sheet.ColorTable[index];
          EXPECT_EQ(shown, std::string({static_cast<char>(colour.Red), static_cast<char>(colour.Green),
                                        static_cast<char>(colour.Blue), '\xFF'}))
              << x << "," << y;
        }
      }
    }
    EXPECT_GT(transparent, 0);
  }
}

}  // namespace
}  // namespace kisscut::test
