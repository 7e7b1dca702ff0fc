// The bundled example set: it is what its generator draws, it converts, its
// cels show the sheet's colours where the sheet has them, and its sheet
// saved as PNG by real editors converts as the BMP does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <tuple>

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
  // The summary: five frames, one of them the pair marked at the shirt's
  // top-left corner.
  EXPECT_EQ(result.err, Banner() + MakeLine("SHEET.BMP", "doll/SET.TXT") + Stats(32278, 256, 240, 130) +
                            "- 006 -++++++\n" + CutText(5, 6) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 71, 5}}));
  const auto files = Files(dir / "doll");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"BODY.Cel", "DOLL.Kcf", "HAT.Cel", "SET-JA.TXT", "SET.TXT", "SHEET.BMP",
                                             "SHIRT.Cel", "SHIRT_.Cel", "SHOES.Cel", "SKIRT.Cel"}));
  for (const auto& [name, bytes] : files) {
    if (name.ends_with(".Cel")) ParseCel(bytes);
  }
  EXPECT_EQ(files.at("DOLL.Kcf").size(), 800u);
}

// The guide's UTF-8 list names the same cels in Japanese.
TEST(ExampleSetTest, Utf8ListGivesTheSameCelsUnderJapaneseNames) {
  TempDir dir;
  fs::copy(kExample, dir.path());
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT"}).status, 0);
  ASSERT_EQ(RunKisscut(dir.path(), {"SET-JA.TXT"}).status, 0);
  for (const auto& [ascii, japanese] : std::vector<std::pair<std::string, std::string>>{
           {"BODY.Cel", "からだ.Cel"}, {"SHIRT.Cel", "シャツ.Cel"}, {"SHIRT_.Cel", "シャツ_.Cel"},
           {"SHOES.Cel", "くつ.Cel"}, {"SKIRT.Cel", "スカート.Cel"}, {"HAT.Cel", "ぼうし.Cel"},
           {"DOLL.Kcf", "ドール.Kcf"}}) {
    EXPECT_EQ(ReadFile(dir / japanese), ReadFile(dir / ascii)) << japanese;
  }
  EXPECT_EQ(Files(dir.path()).size(), 17u);
}

// The shirt's own cel cannot be written (a directory has its name): its
// partner, the sleeves, is still written under its own name, and every cel
// after it gets its own drawing, the same as under the English names.
TEST(ExampleSetTest, CelThatCannotBeWrittenLeavesEveryOtherCelWithItsOwnDrawing) {
  TempDir dir;
  fs::copy(kExample, dir.path());
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT"}).status, 0);
  fs::create_directory(dir / "シャツ.Cel");
  const RunResult result = RunKisscut(dir.path(), {"SET-JA.TXT"});
  EXPECT_EQ(result.status, 12);
  EXPECT_EQ(result.err, Banner() + MakeLine("SHEET.BMP", "SET-JA.TXT") + Stats(32278, 256, 240, 130) +
                            Progress(130).Say(CannotWriteText("シャツ.Cel", OutputResult::kNotAFile)).Mark(6).End() +
                            CutText(5, 6) + PairsText({{"シャツ.Cel", "シャツ_.Cel", "2", 71, 5}}) +
                            PaletteCharactersText("ドール.Kcf"));
  for (const auto& [ascii, japanese] : std::vector<std::pair<std::string, std::string>>{
           {"BODY.Cel", "からだ.Cel"}, {"SHIRT_.Cel", "シャツ_.Cel"}, {"SHOES.Cel", "くつ.Cel"},
           {"SKIRT.Cel", "スカート.Cel"}, {"HAT.Cel", "ぼうし.Cel"}, {"DOLL.Kcf", "ドール.Kcf"}}) {
    EXPECT_EQ(ReadFile(dir / japanese), ReadFile(dir / ascii)) << japanese;
  }
  EXPECT_FALSE(fs::exists(dir / "Kiss0000.Cel"));
  EXPECT_EQ(Files(dir.path()).size(), 16u);
}

// ------------------------------------------------------------ what the cels show

struct CelOnSheet {
  std::string name;
  int x0, y0;  // the frame's corner on the sheet
};

DibImage Decoded(const std::string& sheet) {
  DibFile file;
  DibImage image;
  EXPECT_EQ(ReadDibBytes(sheet, file), Fault::kNone);
  EXPECT_EQ(DecodeDib(std::move(file), image), Fault::kNone);
  return image;
}

// Each cel, looked up in the palette kisscut wrote, shows the sheet's colours
// at the cel's place, and is transparent (index 0) where the sheet shows
// background.
TEST(ExampleSetTest, CelsInTheirPaletteShowTheSheetsColours) {
  TempDir dir;
  fs::copy(kExample, dir.path());
  ASSERT_EQ(RunKisscut(dir.path(), {"SET.TXT"}).status, 0);
  const DibImage sheet = Decoded(ReadFile(dir / "SHEET.BMP"));
  const uint8_t background = sheet.Pixel(0, 0);
  const std::string palette = ReadFile(dir / "DOLL.Kcf");
  // BODY, SKIRT and HAT carry offsets from their frames' corners.
  for (const CelOnSheet& c : {CelOnSheet{"BODY", 4, 4}, CelOnSheet{"SKIRT", 70, 60}, CelOnSheet{"HAT", 126, 60}}) {
    SCOPED_TRACE(c.name);
    const Cel cel = ParseCel(ReadFile(dir / (c.name + ".Cel")));
    int transparent = 0;
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        const uint8_t index = cel.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const uint8_t painted = sheet.Pixel(c.x0 + cel.xOffset + x, c.y0 + cel.yOffset + y);
        if (painted == background) {
          EXPECT_EQ(index, 0) << x << "," << y;
          ++transparent;
          continue;
        }
        const Rgb colour = sheet.ColourTable[painted];
        EXPECT_EQ(palette.substr(32 + 3 * size_t{index}, 3),
                  std::string({static_cast<char>(colour.Red), static_cast<char>(colour.Green),
                               static_cast<char>(colour.Blue)}))
            << x << "," << y;
      }
    }
    EXPECT_GT(transparent, 0);
  }
}

// ------------------------------------------------------------ the sheet as PNG

struct PngSave {
  std::string file;  // in tests/data/png
  bool indexedAsTheBmp;  // the BMP's indices and colour table: exactly its files
};

class ExampleAsPngTest : public ::testing::TestWithParam<PngSave> {};

// The colour a cel's pixel shows through its palette, or none where it is
// transparent.
std::optional<std::string> Shown(const Cel& cel, const std::string& palette, int x, int y) {
  const uint8_t index = cel.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
  if (index == 0) return std::nullopt;
  return palette.substr(32 + 3 * size_t{index}, 3);
}

TEST_P(ExampleAsPngTest, ConvertsToTheBmpsCelsOrTheSamePictures) {
  const std::string png = ReadFile(fs::path(KISSCUT_TEST_DATA) / "png" / GetParam().file);
  MemoryHost bmp;
  bmp.files = {{"SET.TXT", ReadFile(kExample / "SET.TXT")}, {"SHEET.BMP", ReadFile(kExample / "SHEET.BMP")}};
  ASSERT_EQ(RunInMemory(bmp, {"SET.TXT"}), 0);
  TempDir dir;
  WriteFile(dir / "SET.TXT", ReadFile(kExample / "SET.TXT"));
  WriteFile(dir / "SHEET.PNG", png);
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.PNG"});
  ASSERT_EQ(result.status, 0) << result.err;
  auto files = Files(dir.path());
  EXPECT_EQ(files.extract("SHEET.PNG").mapped(), png);
  bmp.files.erase("SHEET.BMP");
  ASSERT_EQ(files.size(), bmp.files.size());
  if (GetParam().indexedAsTheBmp) {
    EXPECT_EQ(files, bmp.files);
    return;
  }
  const std::string& palette = files.at("DOLL.Kcf");
  const std::string& bmpPalette = bmp.files.at("DOLL.Kcf");
  for (const auto& [name, bytes] : bmp.files) {
    if (!name.ends_with(".Cel")) continue;
    SCOPED_TRACE(name);
    const Cel expected = ParseCel(bytes);
    const Cel cel = ParseCel(files.at(name));
    ASSERT_EQ(std::tie(cel.width, cel.height, cel.xOffset, cel.yOffset),
              std::tie(expected.width, expected.height, expected.xOffset, expected.yOffset));
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        EXPECT_EQ(Shown(cel, palette, x, y), Shown(expected, bmpPalette, x, y)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editors, ExampleAsPngTest,
                         ::testing::Values(PngSave{"sheet-gimp-indexed.png", true},
                                           PngSave{"sheet-gimp-indexed-interlaced.png", true},
                                           PngSave{"sheet-gimp-rgb.png", false},
                                           PngSave{"sheet-gimp-rgba-transparent.png", false},
                                           PngSave{"sheet-imagemagick.png", false},
                                           PngSave{"sheet-imagemagick-rgb.png", false},
                                           PngSave{"sheet-imagemagick-rgb16.png", false},
                                           PngSave{"sheet-imagemagick-rgba-interlaced.png", false}),
                         [](const auto& info) {
                           std::string name = info.param.file.substr(0, info.param.file.size() - 4);
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace kisscut::test
