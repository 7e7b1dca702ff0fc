// Full-colour sheets: sheets painted with gradients and soft edges, on a
// transparent and on an opaque background, saved as RGBA, RGB and grey PNGs
// of 8 and 16 bits; every 32-bit cel holds exactly the sheet's pixels in its
// box, the background and every fully transparent pixel as alpha 0, and the
// run says why its cels are 32-bit ones. A sheet that 8-bit cels hold, or
// one asked for them, keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>

#include "support.h"

namespace kisscut::test {
namespace {

using Rgba = std::array<uint8_t, 4>;  // red, green, blue, alpha
using Picture = std::vector<std::vector<Rgba>>;

// A pair (its marker 'm' at the corner's diagonal, the partner's 'm' pixels
// taking the drawing's under them) and a flagged frame ('f'), drawn with an
// opaque gradient ('g'), soft edges ('s': the gradient partly transparent)
// and pixels an editor erased ('e': alpha 0 over a colour of their own).
constexpr std::string_view kSoftSheet = R"(
...............................
.##########...##########.......
.#m.......#...#m.......#.......
.#.ggss...#...#.mmm..g.#.......
.#.gsegg..#...#.mmm..s.#.......
.#.ssgg...#...#........#.......
.#........#...#........#.......
.##########...##########.......
...............................
.#######.......................
.#.f...#.......................
.#.sgs.#.......................
.#.gesg#.......................
.#.....#.......................
.#######.......................
...............................
)";

// A flagged frame filled with an opaque gradient of 380 colours.
std::string ManyColoursSheet() {
  std::string art = "\n" + std::string(44, '.') + "\n." + std::string(40, '#') + "...\n";
  for (int y = 0; y < 12; ++y) art += ".#" + std::string(y == 0 ? "f" : "g") + std::string(37, 'g') + "#...\n";
  return art + "." + std::string(40, '#') + "...\n" + std::string(44, '.') + "\n";
}

constexpr Rgba kOpaqueBack = {250, 240, 230, 255};
constexpr Rgba kTransparentBack = {12, 34, 56, 0};

Rgba Gradient(int x, int y) {
  return {static_cast<uint8_t>(20 + x * 5 % 200), static_cast<uint8_t>(30 + y * 11 % 200),
          static_cast<uint8_t>(230 - x * 3 % 150), 255};
}

// The colour of a character of the art at (x, y).
Rgba Painted(char c, int x, int y, const Rgba& back) {
  switch (c) {
    case '#': return {10, 10, 10, 255};
    case 'f': return {0, 200, 0, 255};
    case 'm': return {200, 0, 200, 255};
    case 'g': return Gradient(x, y);
    case 's': {
      Rgba soft = Gradient(x, y);
      soft[3] = static_cast<uint8_t>(30 + (x * 29 + y * 13) % 200);
      return soft;
    }
    case 'e': return {static_cast<uint8_t>(x * 3), 77, static_cast<uint8_t>(y * 5), 0};
    default: return back;
  }
}

Rgba Grey(const Rgba& c) {
  const auto level = static_cast<uint8_t>((c[0] + c[1] + c[2]) / 3);
  return {level, level, level, c[3]};
}

Picture Paint(std::string_view art, const Rgba& back, bool grey) {
  Picture picture;
  std::vector<std::string_view> lines;
  for (size_t at = art.find_first_not_of('\n'); at != std::string_view::npos && at < art.size();) {
    const size_t end = art.find('\n', at);
    lines.push_back(art.substr(at, end - at));
    at = end == std::string_view::npos ? end : end + 1;
  }
  for (size_t y = 0; y < lines.size(); ++y) {
    std::vector<Rgba> row;
    for (size_t x = 0; x < lines[y].size(); ++x) {
      const Rgba c = Painted(lines[y][x], static_cast<int>(x), static_cast<int>(y), back);
      row.push_back(grey ? Grey(c) : c);
    }
    picture.push_back(std::move(row));
  }
  return picture;
}

// The PNG of `picture` of colour type `type` (2 RGB, 4 grey with alpha, 6
// RGBA) and `depth` bits; 16-bit samples lie within 100 of the 8-bit
// value's, so that they round to it.
std::string PngOf(const Picture& picture, sheetart::PngType type, int depth, bool interlaced = false) {
  sheetart::PngSamples samples;
  for (size_t y = 0; y < picture.size(); ++y) {
    std::vector<uint16_t> row;
    for (size_t x = 0; x < picture[y].size(); ++x) {
      const Rgba& c = picture[y][x];
      std::vector<uint8_t> values = {c[0], c[1], c[2], c[3]};
      if (type == sheetart::PngType::kRgb) values = {c[0], c[1], c[2]};
      if (type == sheetart::PngType::kGreyAlpha) values = {c[0], c[3]};
      for (uint8_t v : values) {
        const int noise = static_cast<int>((x * 7 + y * 3) % 201) - 100;
        row.push_back(depth == 8 ? v : static_cast<uint16_t>(std::clamp(v * 257 + noise, 0, 65535)));
      }
    }
    samples.push_back(std::move(row));
  }
  return sheetart::JoinPng(
      sheetart::PngChunks(samples, static_cast<int>(picture[0].size()), {.type = type, .bitDepth = depth, .interlaced = interlaced}));
}

// The picture as the cels should show it: the background and every fully
// transparent pixel all zero, each marked pixel of a partner the drawing's
// beside it, and nothing of the frames the scan reported.
Picture Expected(Picture picture, const std::vector<FrameReport>& frames) {
  const Rgba back = picture[0][0];
  for (auto& row : picture) {
    for (Rgba& c : row) {
      if (c[3] == 0 || c == back) c = {};
    }
  }
  for (const FrameReport& frame : frames) {
    const int d = frame.PartnerOffset;
    if (d == 0) continue;
    const Rgba marker = picture[static_cast<size_t>(frame.y0 + 1)][static_cast<size_t>(frame.x0 + 1)];
    for (int y = frame.y0 + 2; y < frame.y1; ++y) {
      auto& row = picture[static_cast<size_t>(y)];
      for (int x = frame.x0 + 2; x < frame.x1; ++x) {
        if (row[static_cast<size_t>(x + d)] != marker) continue;
        row[static_cast<size_t>(x + d)] = row[static_cast<size_t>(x)];
        row[static_cast<size_t>(x)] = {};
      }
    }
  }
  return picture;
}

// Checks that `file` is the 32-bit cel of `bounds` holding `expected`'s
// pixels there, blue, green, red, alpha.
void ExpectCel(const std::string& file, const CelBounds& bounds, const Picture& expected) {
  ASSERT_GE(file.size(), 32u);
  const auto byte = [&file](size_t at) { return static_cast<uint8_t>(file[at]); };
  const auto le16 = [&byte](size_t at) { return byte(at) | byte(at + 1) << 8; };
  EXPECT_EQ(file.substr(0, 6), std::string("KiSS\x20\x20", 6));
  ASSERT_FALSE(bounds.Empty());
  const int width = bounds.right - bounds.left + 1;
  const int height = bounds.bottom - bounds.top + 1;
  EXPECT_EQ(le16(8), width);
  EXPECT_EQ(le16(10), height);
  EXPECT_EQ(le16(12), bounds.xOffset);
  EXPECT_EQ(le16(14), bounds.yOffset);
  ASSERT_EQ(file.size(), 32u + 4u * static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& c = expected[static_cast<size_t>(bounds.top + y)][static_cast<size_t>(bounds.left + x)];
      const size_t at = 32 + 4 * static_cast<size_t>(y * width + x);
      EXPECT_EQ((Rgba{byte(at + 2), byte(at + 1), byte(at), byte(at + 3)}), c) << "at " << x << ", " << y;
    }
  }
}

struct FullColourCase {
  std::string name;
  std::string art;
  Rgba back;
  sheetart::PngType type;
  int depth;
  std::vector<std::string> options;
  std::string why;  // the line that says why the cels are 32-bit ones
  int cels;         // how many cels the sheet gives
  bool interlaced = false;
};

class FullColourTest : public ::testing::TestWithParam<FullColourCase> {};

TEST_P(FullColourTest, EveryCelHoldsTheSheetsPixelsInItsBox) {
  const FullColourCase& c = GetParam();
  const bool grey = c.type == sheetart::PngType::kGreyAlpha;
  const Picture painted = Paint(c.art, c.back, grey);
  MemoryHost host;
  host.files = {{"SHEET.PNG", PngOf(painted, c.type, c.depth, c.interlaced)}, {"SET.TXT", "A\nB\nC\nD\n%PAL.KCF\n"}};
  // Through the typed conversion, whose result holds the frames.
  std::vector<Name> args{{"kisscut"}};
  for (const std::string& option : c.options) args.push_back({option});
  args.insert(args.end(), {{"--cnf"}, {"SET.TXT"}, {"SHEET.PNG"}});
  Conversion conversion;
  Name invalid;
  ASSERT_EQ(ParseOptions(args, conversion.options, invalid), Request::kConvert);
  conversion.inputs = {args[1], args[2]};
  conversion.language = Language::kEnglish;
  const Result result = Convert(host, conversion);
  ASSERT_EQ(result.status, 0) << host.error.bytes;
  const std::string& err = host.error.bytes;
  EXPECT_NE(err.find("n_Color  = 0 \nLx       = " + std::to_string(painted[0].size()) + " \n"), std::string::npos) << err;
  EXPECT_NE(err.find("ALx = " + std::to_string(4 * painted[0].size()) + " \n" + c.why), std::string::npos) << err;

  const Picture expected = Expected(painted, result.frames);
  int cels = 0;
  for (const FrameReport& frame : result.frames) {
    EXPECT_FALSE(frame.TooSmall) << frame.x0 << ", " << frame.y0;
    for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
      if (!*cel) continue;
      SCOPED_TRACE((*cel)->CelName.bytes);
      ++cels;
      ExpectCel(host.files[(*cel)->CelName.bytes], (*cel)->Bounds, expected);
    }
  }
  EXPECT_EQ(cels, c.cels);
  // Colour 0, which viewers paint the playfield with: the background's, or
  // white when it shows nothing; the cels use no other.
  const Rgba colour0 = c.back[3] == 0 ? Rgba{255, 255, 255, 0} : grey ? Grey(c.back) : c.back;
  std::string palette = std::string(32 + 768, '\0');
  std::copy_n("KiSS\x10\x18\0\0\0\x01\x01", 11, palette.begin());
  std::copy_n(colour0.begin(), 3, palette.begin() + 32);
  EXPECT_EQ(host.files["PAL.KCF"], palette);
  EXPECT_NE(host.files["SET.CNF"].find("%PAL.KCF"), std::string::npos) << host.files["SET.CNF"];
}

const std::string kTranslucent = "Writing 32-bit cels: the sheet has partly transparent pixels.\n";
const std::string kManyColours = "Writing 32-bit cels: the sheet has more than 256 colours.\n";
const std::string kAsked = "Writing 32-bit cels, as --cels=32 asks.\n";
using sheetart::PngType;

INSTANTIATE_TEST_SUITE_P(
    Sheets, FullColourTest,
    ::testing::Values(
        FullColourCase{"SoftEdgesOnTransparentRgba8", std::string(kSoftSheet), kTransparentBack, PngType::kRgba, 8, {},
                       kTranslucent, 3},
        FullColourCase{"SoftEdgesOnOpaqueRgba8", std::string(kSoftSheet), kOpaqueBack, PngType::kRgba, 8, {},
                       kTranslucent, 3},
        FullColourCase{"SoftEdgesOnOpaqueRgba8Interlaced", std::string(kSoftSheet), kOpaqueBack, PngType::kRgba, 8,
                       {}, kTranslucent, 3, true},
        FullColourCase{"SoftEdgesOnTransparentRgba16Rounded", std::string(kSoftSheet), kTransparentBack,
                       PngType::kRgba, 16, {}, kTranslucent, 3},
        FullColourCase{"SoftEdgesOnOpaqueGreyAlpha16", std::string(kSoftSheet), kOpaqueBack, PngType::kGreyAlpha, 16,
                       {}, kTranslucent, 3},
        // A translucent background: its colour, exactly, is background.
        FullColourCase{"SoftEdgesOnTranslucentBackground", std::string(kSoftSheet), {250, 240, 230, 128}, PngType::kRgba,
                       8, {}, kTranslucent, 3},
        FullColourCase{"SoftEdgesInFixedBoxes", std::string(kSoftSheet), kTransparentBack, PngType::kRgba, 8, {"-O-"},
                       kTranslucent, 3},
        FullColourCase{"ManyColoursOnOpaqueRgb", ManyColoursSheet(), kOpaqueBack, PngType::kRgb, 8, {}, kManyColours,
                       1},
        FullColourCase{"ManyColoursOnTransparentRgba16", ManyColoursSheet(), kTransparentBack, PngType::kRgba, 16, {},
                       kManyColours, 1},
        FullColourCase{"ManyColoursOnOpaqueRgbInterlaced", ManyColoursSheet(), kOpaqueBack, PngType::kRgb, 8, {},
                       kManyColours, 1, true},
        FullColourCase{"AskedOfAnOpaqueSheet", "\n........\n.######.\n.#....#.\n.#.gg.#.\n.#.gg.#.\n.#....#.\n.######.\n........\n",
                       kOpaqueBack, PngType::kRgb, 8, {"--cels=32"}, kAsked, 1}),
    [](const auto& info) { return info.param.name; });

// Run as a program: the exact lines it says, in either language, and the
// very files the conversion in memory writes.
TEST(FullColourRunTest, SaysWhyItsCelsAreThirtyTwoBitOnesAndWritesTheSameFiles) {
  const Picture painted = Paint(kSoftSheet, kTransparentBack, false);
  const std::string png = PngOf(painted, PngType::kRgba, 8);
  MemoryHost host;
  host.files = {{"SHEET.PNG", png}, {"SET.TXT", "A\nB\nC\n"}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}), 0);
  for (const Language language : {kJa, kEn}) {
    TempDir dir;
    WriteFile(dir / "SHEET.PNG", png);
    WriteFile(dir / "SET.TXT", "A\nB\nC\n");
    const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.PNG"},
                                        {.locale = language == kJa ? "C" : "en_US.UTF-8"});
    EXPECT_EQ(result.status, 0);
    const std::string why = language == kJa ? Sjis("32 ビットのセルを書きます (半透明の点があります)\n") : kTranslucent;
    EXPECT_EQ(result.design, Banner(language) + MakeLine("SHEET.PNG", "SET.TXT", language) + "FileSize = " +
                              std::to_string(png.size()) + " \nn_Color  = 0 \nLx       = 31 \nLy       = 16 \nALx = 124 \n" +
                              why + Progress(16).End());
    std::map<std::string, std::string> files = Files(dir.path());
    files.erase("SHEET.PNG");
    files.erase("SET.TXT");
    std::map<std::string, std::string> inMemory = host.files;
    inMemory.erase("SHEET.PNG");
    inMemory.erase("SET.TXT");
    EXPECT_EQ(files, inMemory);
    EXPECT_EQ(files.size(), 4u) << "A.Cel, A_.Cel, B.Cel and the palette";
  }
}

// Asked for 8-bit cels, a sheet with soft edges keeps them: each partly
// transparent colour a colour of its own; no line says 32 bits.
TEST(FullColourRunTest, EightBitCelsAsAsked) {
  MemoryHost host;
  host.files = {{"SHEET.PNG", PngOf(Paint(kSoftSheet, kTransparentBack, false), PngType::kRgba, 8)},
                {"SET.TXT", "A\nB\nC\n"}};
  ASSERT_EQ(RunInMemory(host, {"--cels=8", "SET.TXT", "SHEET.PNG"}, kEn), 0) << host.error.bytes;
  EXPECT_EQ(host.error.bytes.find("32-bit"), std::string::npos) << host.error.bytes;
  EXPECT_EQ(host.files["B.Cel"].substr(0, 6), std::string("KiSS\x20\x08", 6));
  EXPECT_EQ(ParseCel(host.files["B.Cel"]).width, 4);
}

// ---------------------------------------------------------------- 32-bit BMP sheets

void PutLe(std::string& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

struct Bmp32Options {
  uint32_t infoSize = 40;
  uint32_t compression = 0;                                    // 0, or 3: bit fields
  std::array<uint32_t, 4> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};  // red, green, blue, alpha
  bool alpha = true;                                           // false: every alpha byte 0
};

// A 32-bit BMP of `picture`, bottom row first, each channel in the byte its
// mask names (masks of whole bytes; others only set the fields).
std::string Bmp32(const Picture& picture, const Bmp32Options& o) {
  const auto width = static_cast<uint32_t>(picture[0].size());
  const auto height = static_cast<uint32_t>(picture.size());
  const bool masksAfter = o.compression == 3 && o.infoSize == 40;
  const uint32_t offset = 14 + o.infoSize + (masksAfter ? 12 : 0);
  std::string out = "BM";
  PutLe(out, offset + 4 * width * height, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  for (uint32_t v : {o.infoSize, width, height}) PutLe(out, v, 4);
  PutLe(out, 1, 2);
  PutLe(out, 32, 2);
  for (uint32_t v : {o.compression, 4 * width * height, 2835u, 2835u, 0u, 0u}) PutLe(out, v, 4);
  if (o.infoSize > 40 || masksAfter) {
    for (size_t i = 0; i < (masksAfter ? 3u : 4u); ++i) PutLe(out, o.masks[i], 4);
  }
  out.resize(offset, '\0');
  for (size_t k = 0; k < height; ++k) {
    for (const Rgba& c : picture[height - 1 - k]) {
      uint32_t pixel = 0;
      for (size_t i = 0; i < 4; ++i) {
        const uint32_t mask = i == 3 && !o.alpha ? 0 : o.masks[i];
        if (mask != 0) pixel |= static_cast<uint32_t>(c[i]) << std::countr_zero(mask) & mask;
      }
      PutLe(out, pixel, 4);
    }
  }
  return out;
}

// What a conversion in memory writes and says from the statistics on.
std::pair<std::map<std::string, std::string>, std::string> Converted(const std::string& sheet,
                                                                     const std::vector<std::string>& options = {}) {
  MemoryHost host;
  host.files = {{"SHEET", sheet}, {"SET.TXT", "A\nB\nC\n"}};
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--cnf", "SET.TXT", "SHEET"});
  EXPECT_EQ(RunInMemory(host, args, kEn), 0) << host.error.bytes;
  host.files.erase("SHEET");
  const std::string& err = host.error.bytes;
  return {host.files, err.substr(std::min(err.size(), err.find("n_Color")))};
}

struct Bmp32Case {
  std::string name;
  std::string art;
  Rgba back;
  Bmp32Options options;
  PngType twin;  // the PNG of the same picture, which gives the same files
};

class Bmp32Test : public ::testing::TestWithParam<Bmp32Case> {};

TEST_P(Bmp32Test, ConvertsAsItsPngTwin) {
  const Bmp32Case& c = GetParam();
  Picture painted = Paint(c.art, c.back, false);
  if (!c.options.alpha) {
    for (auto& row : painted) {
      for (Rgba& pixel : row) pixel[3] = 255;
    }
  }
  const auto [files, said] = Converted(Bmp32(painted, c.options));
  const auto [twinFiles, twinSaid] = Converted(PngOf(painted, c.twin, 8));
  EXPECT_EQ(said, twinSaid);
  EXPECT_EQ(files, twinFiles);
  EXPECT_EQ(files.size(), c.art == kSoftSheet ? 6u : 4u);  // the cels, the palette, the configuration, the list
}

constexpr Bmp32Options kV5RedFirst{.infoSize = 124, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
const std::string kOpaqueFrame = "\n........\n.######.\n.#....#.\n.#.gg.#.\n.#.gg.#.\n.#....#.\n.######.\n........\n";

INSTANTIATE_TEST_SUITE_P(
    Sheets, Bmp32Test,
    ::testing::Values(
        // Alpha in the fourth byte: 32-bit cels.
        Bmp32Case{"WithAlphaSoftEdges", std::string(kSoftSheet), kTransparentBack, {}, PngType::kRgba},
        Bmp32Case{"V5AlphaMaskRedInTheLowByte", std::string(kSoftSheet), kTransparentBack, kV5RedFirst, PngType::kRgba},
        Bmp32Case{"V4AlphaMask", std::string(kSoftSheet), kOpaqueBack, {.infoSize = 108, .compression = 3}, PngType::kRgba},
        // Every alpha byte 0, or no alpha mask: opaque, and 8-bit cels when they hold the sheet.
        Bmp32Case{"AlphaBytesAllZero", kOpaqueFrame, kOpaqueBack, {.alpha = false}, PngType::kRgb},
        Bmp32Case{"BitFieldsWithoutAlphaMask", kOpaqueFrame, kOpaqueBack, {.compression = 3, .alpha = false}, PngType::kRgb},
        Bmp32Case{"ManyColoursWithoutAlpha", ManyColoursSheet(), kOpaqueBack, {.alpha = false}, PngType::kRgb}),
    [](const auto& info) { return info.param.name; });

// An indexed sheet asked for 32-bit cels is turned into full colour where
// its indices lie: a BMP's rows stored bottom row first or top row first,
// padded to 4 bytes, unpacked from 4 bits or run-length encoded, give the
// files the same picture gives as an indexed PNG, and each cel is 32-bit.
TEST(Bmp32Test, IndexedSheetsAskedForThirtyTwoBitsConvertAsTheirPngTwin) {
  const sheetart::Grid grid = sheetart::Parse(R"(
.........
.#######.
.#.....#.
.#.abc.#.
.#.ade.#.
.#.....#.
.#######.
.........
)");
  const auto [twinFiles, twinSaid] = Converted(sheetart::MakePng(grid, {.colours = 16}), {"--cels=32"});
  ASSERT_EQ(twinFiles.count("A.Cel"), 1u) << twinSaid;
  EXPECT_EQ(static_cast<uint8_t>(twinFiles.at("A.Cel")[5]), 32);  // the bits a pixel
  const std::vector<std::pair<std::string, sheetart::BmpOptions>> bmps = {
      {"BottomRowFirst", {.colours = 16, .coloursUsed = 16}},
      {"TopRowFirst", {.topDown = true, .colours = 16, .coloursUsed = 16}},
      {"FourBits", {.colours = 16, .bitsPerPixel = 4}},
      {"RunLength8", {.colours = 16, .coloursUsed = 16, .compression = 1}},
  };
  for (const auto& [name, options] : bmps) {
    SCOPED_TRACE(name);
    const auto [files, said] = Converted(sheetart::MakeBmp(grid, options), {"--cels=32"});
    EXPECT_EQ(files, twinFiles);
  }
}

// Masks that lie: the sheet is damaged, says so, and nothing is written.
TEST(Bmp32Test, MasksThatLieAreRefused) {
  const Picture painted = Paint(kOpaqueFrame, kOpaqueBack, false);
  const std::vector<std::pair<std::string, std::array<uint32_t, 4>>> lies = {
      {"AlphaOverRed", {0xFF0000, 0xFF00, 0xFF, 0xFFFF0000}},
      {"NoRunOfBits", {0xFF0000, 0xFF00, 0x0F0F, 0xFF000000}},
      {"WiderThanEightBits", {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
      {"NoBlue", {0xFF0000, 0xFF00, 0, 0xFF000000}},
  };
  for (const auto& [name, masks] : lies) {
    SCOPED_TRACE(name);
    MemoryHost host;
    const std::string bmp = Bmp32(painted, {.infoSize = 108, .compression = 3, .masks = masks});
    host.files = {{"SHEET.BMP", bmp}, {"SET.TXT", "A\n"}};
    EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP"}, kEn), 5);
    EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(
        "FileSize = " + std::to_string(bmp.size()) +
        " \nThe sheet SHEET.BMP is damaged: its 32-bit colour masks overlap, are no run of bits, or are wider than 8 bits.\n"))
        << host.error.bytes;
    EXPECT_EQ(host.written, std::vector<std::string>{});
  }
}

// A size field that ends before the masks after a 40-byte header: the masks
// are not read, and the sheet is told as damaged for its size field.
TEST(Bmp32Test, MasksPastTheSizeFieldAreNotRead) {
  std::string bmp = Bmp32(Paint(kOpaqueFrame, kOpaqueBack, false), {.compression = 3});
  Patch(bmp, 2, 58, 4);
  MemoryHost host;
  host.files = {{"SHEET.BMP", bmp}, {"SET.TXT", "A\n"}};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP"}, kEn), 5);
  EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with("FileSize = 58 \n" + SheetPastSizeFieldText("SHEET.BMP", 58, 66 + 256, static_cast<long>(bmp.size()), kEn)))
      << host.error.bytes;
  EXPECT_EQ(host.written, std::vector<std::string>{});
}


// An indexed sheet whose pixels take a partly transparent palette entry
// (tRNS) has 32-bit cels holding that alpha, interlaced or not.
TEST(FullColourRunTest, APartlyTransparentPaletteEntryInUseMakesFullColour) {
  std::vector<uint8_t> alpha(256, 255);
  alpha[10] = 128;
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    MemoryHost host;
    host.files = {{"SHEET.PNG", sheetart::MakePng(sheetart::Parse(sheetart::kFlaggedFrame),
                                                  {.interlaced = interlaced, .alpha = alpha})},
                  {"SET.TXT", "A\nB\nC\n"}};
    ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}, kEn), 0) << host.error.bytes;
    EXPECT_NE(host.error.bytes.find(kTranslucent), std::string::npos) << host.error.bytes;
    int halfShown = 0;
    for (const auto& [name, bytes] : host.files) {
      if (!name.ends_with(".Cel")) continue;
      ASSERT_EQ(bytes.substr(0, 6), std::string("KiSS\x20\x20", 6)) << name;
      for (size_t at = 32 + 3; at < bytes.size(); at += 4) halfShown += static_cast<uint8_t>(bytes[at]) == 128;
    }
    EXPECT_GT(halfShown, 0);
  }
}

}  // namespace
}  // namespace kisscut::test
