// PNG sheets read as they come: a bomb ends in a few megabytes whatever the
// header's picture, behind the largest picture too, and a fault of the file
// found after one of its picture data is the one told.
#include <gtest/gtest.h>
#include <malloc.h>

#include "support.h"

namespace kisscut::test {
namespace {

using sheetart::PngChunk;

std::string FileSizeOf(const std::string& png) { return "FileSize = " + std::to_string(png.size()) + " \n"; }

// An indexed PNG of `width` × `height` blank pixels whose picture data is
// `data`, with the chunks `after` it before IEND.
std::string BlankWithData(int width, int height, std::string data, bool interlaced = false,
                          std::vector<PngChunk> after = {}) {
  const sheetart::PngOptions options{.interlaced = interlaced};
  auto chunks = sheetart::PngChunks(sheetart::SamplesOf(sheetart::Blank(width, height), options), width, options);
  chunks[chunks.size() - 2] = {"IDAT", std::move(data)};
  chunks.insert(chunks.end() - 1, after.begin(), after.end());
  return sheetart::JoinPng(chunks);
}


struct Bomb {
  std::string name;
  int width, height;
  bool interlaced;
};

class PngBombTest : public ::testing::TestWithParam<Bomb> {};

// The run takes the picture and a few megabytes, not the gigabyte, and
// calls the file damaged.
TEST_P(PngBombTest, EndsAsDamagedInAFewMegabytesBesidesThePicture) {
  const Bomb& bomb = GetParam();
  TempDir dir;
  WriteFile(dir / "SET.TXT", "");
  size_t size = 0;
  {
    // 1 GiB of zeros from 6.5 MB, past the picture of any header.
    const std::string png = BlankWithData(bomb.width, bomb.height, sheetart::ZerosZlib(size_t{1} << 30), bomb.interlaced);
    WriteFile(dir / "BOMB.PNG", png);
    size = png.size();
  }
  // The run's peak counts the pages it shared with the tests before it
  // started: give the file's back first.
  malloc_trim(0);
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "BOMB.PNG"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.design, Banner() + MakeLine("BOMB.PNG", "SET.TXT") + "FileSize = " + std::to_string(size) + " \n" +
                            PngDamagedText(PngFault::kBadCompressedData, "BOMB.PNG"));
  const long pictureKiB = (bomb.width + 3) / 4 * 4 * static_cast<long>(bomb.height) / 1024;
  EXPECT_LT(result.peakKiB - StartingPeakKiB(), pictureKiB + 4 * 1024);
  EXPECT_EQ(Files(dir.path()).size(), 2u);  // the sheet and the list alone
}

INSTANTIATE_TEST_SUITE_P(Bombs, PngBombTest,
                         ::testing::Values(Bomb{"Smallest", 1, 1, false}, Bomb{"EightByEightInterlaced", 8, 8, true},
                                           Bomb{"Largest", kMaxWidth, kMaxRows, false},
                                           Bomb{"LargestInterlaced", kMaxWidth, kMaxRows, true}),
                         [](const auto& info) { return info.param.name; });

struct Precedence {
  std::string name;
  std::string png;
  PngFault fault;
  std::string chunk;
};

// Faults of the file are told before faults of the picture data, even when
// the data's comes first in the file.
std::vector<Precedence> PrecedenceCases() {
  const std::string zeros = sheetart::ZerosZlib(1 << 20);
  const std::string ok = sheetart::StoredZlib(std::string(8 * 9, '\0'));
  std::string badIend = BlankWithData(8, 8, zeros);
  badIend.back() = static_cast<char>(badIend.back() ^ 1);
  std::string badData = ok;
  badData[2] = '\x06';  // block type 3
  return {
      {"BombThenBadIendCrc", badIend, PngFault::kBadCrc, "IEND"},
      {"BombThenEndsEarly", BlankWithData(8, 8, zeros).substr(0, 33 + 780 + zeros.size() + 12), PngFault::kTruncated, ""},
      {"BadDataThenUnknownCriticalChunk", BlankWithData(8, 8, badData, false, {{"ZZZZ", ""}}),
       PngFault::kUnknownCriticalChunk, "ZZZZ"},
      {"BadDataThenDataSplit", BlankWithData(8, 8, badData, false, {{"tEXt", "a"}, {"IDAT", ""}}),
       PngFault::kChunkOutOfPlace, "IDAT"},
      {"DataInTwoChunksTheSecondsCrcWrong",
       [&] {
         std::string png = BlankWithData(8, 8, ok.substr(0, 20), false, {{"IDAT", ok.substr(20)}});
         png[png.size() - 13] = static_cast<char>(png[png.size() - 13] ^ 1);
         return png;
       }(),
       PngFault::kBadCrc, "IDAT"},
  };
}

class PngPrecedenceTest : public ::testing::TestWithParam<Precedence> {};

TEST_P(PngPrecedenceTest, TellsTheFaultOfTheFile) {
  const Precedence& c = GetParam();
  MemoryHost host;
  host.files = {{"SHEET.PNG", c.png}, {"SET.TXT", ""}};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}), 5);
  EXPECT_EQ(SplitAtSummary(host.error.bytes).first, Banner() + MakeLine("SHEET.PNG", "SET.TXT") + FileSizeOf(c.png) +
                                  PngDamagedText(c.fault, "SHEET.PNG", c.chunk));
}

INSTANTIATE_TEST_SUITE_P(Faults, PngPrecedenceTest, ::testing::ValuesIn(PrecedenceCases()),
                         [](const auto& info) { return info.param.name; });

// An RGB picture whose pixel at (x, y) has colour `colour(x, y)` of 24 bits.
template <typename Colour>
std::string RgbPicture(int width, int height, Colour colour) {
  sheetart::PngSamples samples;
  for (int y = 0; y < height; ++y) {
    std::vector<uint16_t> row;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      row.insert(row.end(), {static_cast<uint16_t>(c & 0xFF), static_cast<uint16_t>(c >> 8 & 0xFF), static_cast<uint16_t>(c >> 16)});
    }
    samples.push_back(std::move(row));
  }
  return sheetart::JoinPng(sheetart::PngChunks(samples, width, {.type = sheetart::PngType::kRgb}));
}

struct ManyColours {
  std::string name;
  std::string png;
  int colours;
};

// Asked for 8-bit cels, the colours of a picture of more than 256 are
// counted exactly, each once however often it comes.
TEST(PngColourCountTest, CountsEachColourOnce) {
  const std::vector<ManyColours> cases = {
      {"300RepeatedOnEveryRow", RgbPicture(1000, 20, [](int x, int) { return static_cast<uint32_t>(x % 300); }), 300},
      {"1000Over600000Pixels", RgbPicture(2000, 300, [](int x, int y) { return static_cast<uint32_t>((x + y) % 1000); }), 1000},
      {"EveryPixelItsOwn360000", RgbPicture(600, 600, [](int x, int y) { return static_cast<uint32_t>(y * 600 + x); }), 360000},
  };
  for (const ManyColours& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.files = {{"SHEET.PNG", c.png}, {"SET.TXT", ""}};
    EXPECT_EQ(RunInMemory(host, {"--cels=8", "SET.TXT", "SHEET.PNG"}), 7);
    EXPECT_EQ(SplitAtSummary(host.error.bytes).first,
              Banner() + MakeLine("SHEET.PNG", "SET.TXT") + FileSizeOf(c.png) + PngTooManyColoursText(c.colours));
  }
}

// Rows filtered with `filter` (0 to 4, each row its own when 5) as a PNG
// writer filters them, each pixel `pixel` bytes.
std::string Filtered(const std::vector<std::string>& rows, int filter, size_t pixel) {
  std::string out;
  std::string above(rows.front().size(), '\0');
  for (size_t y = 0; y < rows.size(); ++y) {
    const int type = filter == 5 ? static_cast<int>(y % 5) : filter;
    const std::string& row = rows[y];
    out.push_back(static_cast<char>(type));
    for (size_t i = 0; i < row.size(); ++i) {
      const int x = static_cast<uint8_t>(row[i]);
      const int a = i >= pixel ? static_cast<uint8_t>(row[i - pixel]) : 0;
      const int b = static_cast<uint8_t>(above[i]);
      const int c = i >= pixel ? static_cast<uint8_t>(above[i - pixel]) : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const int predicted[5] = {0, a, b, (a + b) / 2, paeth};
      out.push_back(static_cast<char>(x - predicted[type]));
    }
    above = row;
  }
  return out;
}

struct FilterCase {
  std::string name;
  sheetart::PngOptions options;
  size_t pixel;  // bytes a pixel
  int width = 13, height = 7;
};

// Rows filtered in each way give the picture the same rows unfiltered
// give: an indexed PNG (1 byte a pixel, rows unfiltered in the picture
// itself), RGB (3) and RGBA of 16 bits (8), with samples of few values so
// that the Paeth filter's ties come often. Rows of 32 such RGBA pixels take
// 257 bytes: the unpacked bytes' first piece (128 KiB) ends one byte into
// row 510.
TEST(PngFilterTest, EachFilterGivesThePictureOfTheRowsUnfiltered) {
  const std::vector<FilterCase> cases = {
      {"Indexed", {.colours = 4}, 1},
      {"Rgb", {.type = sheetart::PngType::kRgb, .palette = {{0, 0, 0}, {0, 1, 2}, {2, 2, 1}, {1, 0, 0}}}, 3},
      {"Rgba16", {.type = sheetart::PngType::kRgba, .bitDepth = 16, .palette = {{0, 0, 0}, {0, 1, 2}, {2, 2, 1}, {1, 0, 0}}}, 8},
      {"Rgba16PieceEndingInAFirstPixel",
       {.type = sheetart::PngType::kRgba, .bitDepth = 16, .palette = {{0, 0, 0}, {0, 1, 2}, {2, 2, 1}, {1, 0, 0}}}, 8, 32, 520},
  };
  for (const FilterCase& c : cases) {
    const sheetart::Grid pixels = [&c] {
      sheetart::Grid grid = sheetart::Blank(c.width, c.height);
      uint32_t seed = 7;
      for (auto& row : grid) {
        for (uint8_t& pixel : row) pixel = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16 & 3);
      }
      return grid;
    }();
    const auto chunks = sheetart::PngChunks(sheetart::SamplesOf(pixels, c.options), c.width, c.options);
    const std::string plain = sheetart::JoinPng(chunks);
    MemoryHost expected;
    expected.files = {{"SHEET.PNG", plain}, {"SET.TXT", "BODY\n"}};
    ASSERT_EQ(RunInMemory(expected, {"SET.TXT", "SHEET.PNG"}), 0);
    // The rows as stored: the stored block's data less each row's filter byte.
    const std::string data = chunks[chunks.size() - 2].data;
    // Stored blocks of at most 65535 bytes, each behind its 5-byte header.
    std::string stored;
    for (size_t at = 2; at + 4 < data.size(); at += 5 + 65535) {
      stored += data.substr(at + 5, std::min<size_t>(65535, data.size() - 4 - at - 5));
    }
    const size_t width = stored.size() / pixels.size();
    std::vector<std::string> rows;
    for (size_t y = 0; y < pixels.size(); ++y) rows.push_back(stored.substr(y * width + 1, width - 1));
    for (int filter = 1; filter <= 5; ++filter) {
      SCOPED_TRACE(c.name + " filter " + std::to_string(filter));
      auto filtered = chunks;
      filtered[filtered.size() - 2].data = sheetart::StoredZlib(Filtered(rows, filter, c.pixel));
      MemoryHost host;
      host.files = {{"SHEET.PNG", sheetart::JoinPng(filtered)}, {"SET.TXT", "BODY\n"}};
      EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}), 0);
      host.files.erase("SHEET.PNG");
      expected.files.erase("SHEET.PNG");
      EXPECT_EQ(host.files, expected.files);
    }
  }
}

// The first place where `sheet`'s full-colour picture differs from `rows`
// of RGBA samples, or nothing.
std::string FirstDifference(const kisscut::Sheet& sheet, const std::vector<std::string>& rows) {
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; 4 * x < rows[y].size(); ++x) {
      const auto sample = [&](size_t i) { return static_cast<uint8_t>(rows[y][4 * x + i]); };
      const Bgra painted{sample(2), sample(1), sample(0), sample(3)};
      if (!(sheet.Full.At(static_cast<int>(x), static_cast<int>(y)) == painted)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// From the row after its 257th colour on, an RGBA sheet's rows of 8 bits are
// unfiltered in its full-colour picture itself, blue first: each filter
// gives every pixel as stored, the row above read as the picture holds it
// (also the first, which came the other way), and so does a row where a
// piece of the unpacked bytes ends inside a pixel: rows of 70 pixels take
// 281 bytes, and the first piece (128 KiB) ends 125 bytes into row 466.
TEST(PngFilterTest, FullColourRowsUnfilteredInThePictureGiveEachPixel) {
  constexpr int kWidth = 70, kHeight = 600;
  std::vector<std::string> rows;
  sheetart::PngSamples samples;
  uint32_t seed = 11;
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    std::vector<uint16_t> values;
    for (int i = 0; i < 4 * kWidth; ++i) {
      const auto value = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
      row.push_back(static_cast<char>(value));
      values.push_back(value);
    }
    rows.push_back(row);
    samples.push_back(values);
  }
  const auto chunks = sheetart::PngChunks(samples, kWidth, {.type = sheetart::PngType::kRgba});
  for (int filter = 0; filter <= 5; ++filter) {
    SCOPED_TRACE("filter " + std::to_string(filter));
    auto filtered = chunks;
    filtered[filtered.size() - 2].data = sheetart::StoredZlib(Filtered(rows, filter, 4));
    SheetFile file;
    kisscut::Sheet sheet;
    ASSERT_EQ(ReadSheetBytes(sheetart::JoinPng(filtered), file), Fault::kNone);
    ASSERT_EQ(DecodeSheet(file, CelDepth::kFitting, sheet), Fault::kNone);
    ASSERT_EQ(sheet.Why, FullColour::kManyColours);
    EXPECT_EQ(FirstDifference(sheet, rows), "");
  }
}

// In an interlaced PNG the first pixel past the palette is told in the
// picture's order, whichever pass comes first: (0, 4) comes in pass 3,
// (1, 6) and (1, 0) in pass 6.
TEST(PngInterlacedTest, TellsThePicturesFirstIndexPastThePalette) {
  const std::vector<std::pair<std::vector<std::pair<int, int>>, std::pair<int, int>>> cases = {
      {{{0, 4}, {1, 6}}, {0, 4}},
      {{{0, 4}, {1, 0}}, {1, 0}},
  };
  for (const auto& [bad, first] : cases) {
    sheetart::Grid pixels = sheetart::Blank(8, 8);
    for (auto [x, y] : bad) sheetart::At(pixels, x, y) = 9;
    const std::string png = sheetart::MakePng(pixels, {.interlaced = true, .colours = 5});
    MemoryHost host;
    host.files = {{"SHEET.PNG", png}, {"SET.TXT", ""}};
    EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}), 5);
    EXPECT_EQ(SplitAtSummary(host.error.bytes).first, Banner() + MakeLine("SHEET.PNG", "SET.TXT") + FileSizeOf(png) +
                                    PngIndexPastPaletteText("SHEET.PNG", first.first, first.second, 9, 5));
  }
}

}  // namespace
}  // namespace kisscut::test
