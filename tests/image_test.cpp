// The bitmap loader, the PNG decoder and background normalisation.
#include <gtest/gtest.h>

#include "image/image.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

// Copies just the Lx visible pixels of each row, leaving out the padding up to ALx, so the result
// compares directly with a grid from sheetart::Parse.
sheetart::Grid Pixels(const DibImage& image) {
  sheetart::Grid grid;
  for (int y = 0; y < image.Ly; ++y) grid.emplace_back(image.Row(y), image.Row(y) + image.Lx);
  return grid;
}

// Decodes the bytes of a sheet's file.
Fault Load(const std::string& bytes, DibImage& image) {
  DibFile file;
  const Fault fault = ReadDibBytes(bytes, file);
  return fault == Fault::kNone ? DecodeDib(std::move(file), image) : fault;
}

// Seven pixels wide on purpose: BMP rows are padded to a multiple of four bytes, so each row
// carries one padding byte, which the loader has to skip.
constexpr std::string_view kArt = R"(
7777777
7#####7
7#a.b#7
7#####7
7777777
)";

// Here colours is the expected n_Color, and also the index from which the colour table must be
// black.
struct VariantCase {
  std::string name;
  sheetart::BmpOptions options;
  int colours;
};

class LoaderVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(LoaderVariantTest, LoadsTheSamePixelsAndColours) {
  const sheetart::Grid picture = sheetart::Parse(kArt);
  DibImage image;
  ASSERT_EQ(Load(sheetart::MakeBmp(picture, GetParam().options), image), Fault::kNone);
  EXPECT_EQ(image.Lx, 7);
  EXPECT_EQ(image.Ly, 5);
  EXPECT_EQ(image.ALx, 8);
  EXPECT_EQ(image.n_Color, GetParam().colours);
  EXPECT_EQ(Pixels(image), picture);
  for (int i = 0; i < 256; ++i) {
    const auto c = i < GetParam().colours ? sheetart::DefaultColour(i) : sheetart::Colour{0, 0, 0};
    EXPECT_EQ(image.ColourTable[static_cast<size_t>(i)], (Rgb{c[0], c[1], c[2]})) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, LoaderVariantTest,
    ::testing::Values(VariantCase{"FourBits", {.colours = 16, .bitsPerPixel = 4}, 16},
                      VariantCase{"FourBitsFewColours", {.colours = 12, .coloursUsed = 12, .bitsPerPixel = 4}, 12},
                      VariantCase{"RunLength8", {.compression = 1}, 256},
                      VariantCase{"RunLength8Moves", {.compression = 1, .movesOverZero = true}, 256},
                      VariantCase{"RunLength4", {.colours = 16, .bitsPerPixel = 4, .compression = 2}, 16},
                      VariantCase{"RunLength4Moves",
                                  {.colours = 16, .bitsPerPixel = 4, .compression = 2, .movesOverZero = true}, 16}),
    [](const auto& info) { return info.param.name; });

// The variants move the start of the pixel rows. With a 40-byte info header, 39 four-byte entries
// and a gap of 3, the rows begin at 14 + 40 + 156 + 3 = 213, so a loader that assumes 256 entries
// or ignores the stored offset reads wrong pixels.
INSTANTIATE_TEST_SUITE_P(
    Headers, LoaderVariantTest,
    ::testing::Values(VariantCase{"Info40", {}, 256}, VariantCase{"V4Header108", {.infoHeaderSize = 108}, 256},
                      VariantCase{"V5Header124", {.infoHeaderSize = 124}, 256},
                      VariantCase{"Os2Core12", {.infoHeaderSize = 12}, 256},
                      VariantCase{"GapBeforeRows", {.gapBeforePixels = 84}, 256},
                      VariantCase{"FewColoursWithGap", {.colours = 39, .coloursUsed = 39, .gapBeforePixels = 3}, 39}),
    [](const auto& info) { return info.param.name; });

// Rows as editors store them, byte for byte: the leftmost pixel in a byte's
// high bits, RLE4's two indices high half first, runs and stored pixels
// mixed with moves and row ends; what no run sets is index 0.
struct StoredRowsCase {
  std::string name;
  sheetart::BmpOptions options;
  std::string rows;     // bottom row first
  std::string picture;  // top row first
};

class StoredRowsTest : public ::testing::TestWithParam<StoredRowsCase> {};

TEST_P(StoredRowsTest, DecodeToTheirPixels) {
  const StoredRowsCase& c = GetParam();
  const sheetart::Grid picture = sheetart::Parse(c.picture);
  sheetart::BmpOptions options = c.options;
  options.storedRows = c.rows;
  // The picture only gives the header its size.
  DibImage image;
  ASSERT_EQ(Load(sheetart::MakeBmp(picture, options), image), Fault::kNone);
  EXPECT_EQ(Pixels(image), picture);
}

using std::string_literals::operator""s;
constexpr sheetart::BmpOptions kOneBit{.colours = 2, .bitsPerPixel = 1};
constexpr sheetart::BmpOptions kFourBits{.colours = 16, .bitsPerPixel = 4};
constexpr sheetart::BmpOptions kRle8{.compression = 1};
constexpr sheetart::BmpOptions kRle4{.colours = 16, .bitsPerPixel = 4, .compression = 2};

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredRowsTest,
    ::testing::Values(
        // Ten pixels a row: two bytes, padded to four; the bits past the
        // row's end do not count.
        StoredRowsCase{"OneBit", kOneBit, "\xA5\x40\xFF\xFF\x1E\xFF\0\0"s, "...####.##\n#.#..#.#.#\n"},
        // Three pixels a row: two bytes, padded to four.
        StoredRowsCase{"FourBits", kFourBits, "\x12\x3F\0\0\xAB\xC0\0\0"s, "abc\n123\n"},
        // A run, three pixels stored as they are with their padding byte, a
        // run of one; a move right and up over index 0, a run, the end.
        StoredRowsCase{"RunLength8", kRle8, "\2\7\0\3\1\2\3\0\1\4\0\0\0\2\2\1\3\5\0\1"s,
                       "..555.\n......\n771234\n"},
        // Runs take the two indices in turn; five pixels stored take three
        // bytes and a padding one; a row's end leaves the rest index 0.
        StoredRowsCase{"RunLength4", kRle4, "\5\x12\0\0\0\5\x34\x56\x70\0\0\1"s, "34567\n12121\n"},
        // Four pixels stored take two bytes and no padding; a move up from
        // the middle of a row.
        StoredRowsCase{"RunLength4EvenStoredRun", kRle4, "\0\4\xAB\xCD\0\2\0\1\1\x90\0\1"s,
                       "....9\nabcd.\n"}),
    [](const auto& info) { return info.param.name; });

// Every width up to a few words, each depth and encoding: the picture's
// pixels come back whatever the row's length and where its last byte ends.
TEST(StoredRowsTest, EveryWidthDecodesToItsPixels) {
  const std::vector<std::pair<sheetart::BmpOptions, int>> kinds = {
      {kOneBit, 2}, {kFourBits, 16}, {kRle8, 256}, {kRle4, 16},
      {{.compression = 1, .movesOverZero = true}, 256},
      {{.colours = 16, .bitsPerPixel = 4, .compression = 2, .movesOverZero = true}, 16}};
  for (const auto& [options, colours] : kinds) {
    for (int width = 1; width <= 40; ++width) {
      sheetart::Grid picture = sheetart::Blank(width, 3);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
          sheetart::At(picture, x, y) = static_cast<uint8_t>((x / (y + 1) * 7 + y) % colours);
        }
      }
      DibImage image;
      ASSERT_EQ(Load(sheetart::MakeBmp(picture, options), image), Fault::kNone) << width;
      EXPECT_EQ(Pixels(image), picture) << "width " << width << ", " << options.bitsPerPixel << " bits, compression "
                                        << options.compression;
    }
  }
}

// A PNG's colours, numbered as first met from the top-left pixel row by row,
// every fully transparent pixel one colour (the first one's RGB), a partly
// transparent one a colour of its own; 16-bit samples taken by their high
// byte.
TEST(PngDecoderTest, NumbersColoursAsFirstMet) {
  const sheetart::Colour half = sheetart::DefaultColour(12);
  std::vector<sheetart::Colour> palette;
  for (int i = 0; i < 13; ++i) palette.push_back(i == 10 ? half : sheetart::DefaultColour(i));
  std::vector<uint8_t> alpha(13, 255);
  alpha[0] = alpha[5] = 0;
  alpha[10] = 128;
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    const std::string png = sheetart::MakePng(sheetart::Parse("3a.c\n.c53\n"),
                                              {.type = sheetart::PngType::kRgba, .bitDepth = depth, .palette = palette,
                                               .alpha = alpha});
    SheetFile file;
    DibImage image;
    ASSERT_EQ(ReadSheetBytes(png, file), Fault::kNone);
    ASSERT_EQ(DecodeSheet(file, image), Fault::kNone);
    EXPECT_EQ(Pixels(image), (sheetart::Grid{{0, 1, 2, 3}, {2, 3, 2, 0}}));
    EXPECT_EQ(image.n_Color, 4);
    const auto rgb = [](const sheetart::Colour& c) { return Rgb{c[0], c[1], c[2]}; };
    EXPECT_EQ(image.ColourTable[0], rgb(sheetart::DefaultColour(3)));
    EXPECT_EQ(image.ColourTable[1], rgb(half));
    EXPECT_EQ(image.ColourTable[2], rgb(sheetart::DefaultColour(0)));
    EXPECT_EQ(image.ColourTable[3], rgb(half));
    EXPECT_EQ(image.ColourTable[4], Rgb{});
  }
}

// backColor is the index the top-left pixel had before normalising, for example 10 for 'a'.
struct BackgroundCase {
  std::string name;
  std::string before;
  std::string after;
  int backColor;
};

class NormalizeBackgroundTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(NormalizeBackgroundTest, MakesTheTopLeftColourIndex0AndClearsTheBorder) {
  DibImage image;
  ASSERT_EQ(Load(Sheet(GetParam().before), image), Fault::kNone);
  NormalizeBackground(image);
  EXPECT_EQ(image.BackColor, GetParam().backColor);
  EXPECT_EQ(Pixels(image), sheetart::Parse(GetParam().after));
  // The bytes that pad each row to ALx are never touched.
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = image.Lx; x < image.ALx; ++x) EXPECT_EQ(image.Row(y)[x], 0);
  }
}

// The exchange has to precede the clearing of the border. In BorderZerosEndAsZero the middle row
// .7.7. becomes 7.7.7 and then ..7.. once its ends are cleared; in the other order, zeros on the
// border would come out as 7. In OneRow every pixel is border, so nothing survives.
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

// Rows wider than the sixteen pixels exchanged at once, of every width up to
// three times that, so that every split into whole groups and a rest occurs.
TEST(NormalizeBackgroundTest, ExchangesAcrossWideRowsOfEveryWidth) {
  for (int width = 1; width <= 50; ++width) {
    sheetart::Grid before(3, std::vector<uint8_t>(static_cast<size_t>(width)));
    for (int x = 0; x < width; ++x) {
      before[0][static_cast<size_t>(x)] = 7;
      before[1][static_cast<size_t>(x)] = static_cast<uint8_t>(x % 3 == 0 ? 7 : x % 3 == 1 ? 0 : x);
      before[2][static_cast<size_t>(x)] = 7;
    }
    DibImage image;
    ASSERT_EQ(Load(sheetart::MakeBmp(before), image), Fault::kNone);
    NormalizeBackground(image);
    for (int x = 1; x + 1 < width; ++x) {
      const uint8_t was = before[1][static_cast<size_t>(x)];
      EXPECT_EQ(image.Pixel(x, 1), was == 7 ? 0 : was == 0 ? 7 : was) << "width " << width << ", x " << x;
    }
  }
}

// The searches against a byte at a time, over every length and start up to a
// few words and every place of one or two differing pixels.
TEST(PixelSearchTest, FindsWhatAByteAtATimeSearchFinds) {
  for (const uint8_t value : {uint8_t{0}, uint8_t{0xAB}}) {
    for (int to = 0; to <= 72; ++to) {
      for (int from = 0; from <= std::min(to, 9); ++from) {
        // Starting at from - 1 adds the case with no differing pixel, where the searches must
        // return to and from - 1. An empty range, from equal to to, has only that case.
        for (int a = from - 1; a < to; ++a) {
          for (const int b : {a, to - 1}) {
            // The eight extra bytes keep data() usable when to is 0, and keep a read slightly past
            // to inside the vector.
            std::vector<uint8_t> row(static_cast<size_t>(to) + 8, value);
            if (a >= from) row[static_cast<size_t>(a)] = static_cast<uint8_t>(value + 1);
            // This differs from value in the top bit alone, while the write above changes low
            // bits. When b equals a it replaces that write, leaving a single differing pixel.
            if (a >= from && b >= from) row[static_cast<size_t>(b)] = static_cast<uint8_t>(value ^ 0x80);
            int first = from, last = to - 1;
            while (first < to && row[static_cast<size_t>(first)] == value) ++first;
            while (last >= from && row[static_cast<size_t>(last)] == value) --last;
            EXPECT_EQ(FirstPixelNot(row.data(), from, to, value), first) << from << " " << to << " " << a << " " << b;
            EXPECT_EQ(LastPixelNot(row.data(), from, to, value), last) << from << " " << to << " " << a << " " << b;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kisscut::test
