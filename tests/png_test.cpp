// PNG sheets, end to end: a table of PNG files of every colour type and bit
// depth, interlaced or not, and damaged in every way the reader tells
// apart. One that converts gives exactly the files and messages its BMP twin
// gives (converted in memory): for an indexed PNG the BMP of the same
// indices and colour table, for any other the BMP whose colours are numbered
// as first met. One that is refused gives its status, its exact message and
// no file at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <thread>

#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;
using sheetart::Grid;
using sheetart::MakePng;
using sheetart::PngChunk;
using sheetart::PngOptions;
using sheetart::PngType;

// Only indices 0 and 1, 11 pixels a row, so that rows of 1, 2 and 4 bits end
// inside a byte.
constexpr std::string_view kTwoColours = R"(
...........
.########..
.#.#.....#.
.#...##..#.
.#....#..#.
.#.......#.
.#########.
...........
...........
)";

// Indices 0 to 3.
constexpr std::string_view kFourColours = R"(
...........
.#########.
.#.3.....#.
.#...22..#.
.#....2..#.
.#.......#.
.#########.
...........
...........
)";

// The flagged frame on a background of index 5, with the frame drawn in two
// indices of the same colour (1 and 2): a frame is found by its index, not by
// its colour.
constexpr std::string_view kTwoIndicesOneColour = R"(
5555555555
5#######55
5#.3...255
5#..a..255
5#..b..255
5#.....255
5#.....255
5#22222255
5555555555
)";

// Colours 0 and 5 fully transparent, 10 half and 12 the same colour opaque.
constexpr std::string_view kTransparency = R"(
..........
.######...
.#.3...#..
.#.ac..#5.
.#.ca..#5.
.#.....#..
.#######..
..........
)";

std::vector<sheetart::Colour> SameColourAt(std::vector<std::pair<int, int>> pairs) {
  std::vector<sheetart::Colour> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(sheetart::DefaultColour(i));
  for (auto [to, from] : pairs) palette[static_cast<size_t>(to)] = palette[static_cast<size_t>(from)];
  return palette;
}

std::vector<uint8_t> AlphaOf(std::vector<std::pair<int, uint8_t>> entries) {
  std::vector<uint8_t> alpha(256, 255);
  for (auto [index, value] : entries) alpha[static_cast<size_t>(index)] = value;
  return alpha;
}

sheetart::Colour PaletteColour(const PngOptions& options, int index) {
  return static_cast<size_t>(index) < options.palette.size() ? options.palette[static_cast<size_t>(index)]
                                                              : sheetart::DefaultColour(index);
}

// The colour a pixel of `index` shows in a PNG drawn with `options`.
struct Shown {
  sheetart::Colour rgb;
  int alpha;
  // Which colour it is: every fully transparent one the same.
  std::array<int, 4> Identity() const {
    return alpha == 0 ? std::array<int, 4>{-1, -1, -1, 0} : std::array<int, 4>{rgb[0], rgb[1], rgb[2], alpha};
  }
};

Shown ShownBy(const PngOptions& options, uint8_t index) {
  const bool grey = options.type == PngType::kGrey || options.type == PngType::kGreyAlpha;
  const bool alpha = options.type == PngType::kGreyAlpha || options.type == PngType::kRgba ||
                     options.type == PngType::kIndexed;
  const auto level = static_cast<uint8_t>(index * 255 / ((1 << std::min(options.bitDepth, 8)) - 1));
  const bool keyed = options.transparent == index;
  return {grey ? sheetart::Colour{level, level, level} : PaletteColour(options, index),
          keyed ? 0 : alpha && index < options.alpha.size() ? options.alpha[index] : 255};
}

// The BMP twin of `pixels` drawn as a PNG with `options`: the same indices
// and colour table, or the colours numbered as first met, each number's
// colour its first pixel's; every pixel that shows nothing in the top-left
// pixel's index, which is white when it shows nothing itself.
std::string Twin(const Grid& pixels, const PngOptions& options) {
  std::vector<sheetart::Colour> palette;
  Grid numbered = pixels;
  const auto hideTransparent = [&] {
    const uint8_t back = numbered[0][0];
    for (size_t y = 0; y < pixels.size(); ++y) {
      for (size_t x = 0; x < pixels[y].size(); ++x) {
        if (ShownBy(options, pixels[y][x]).alpha == 0) numbered[y][x] = back;
      }
    }
    if (ShownBy(options, pixels[0][0]).alpha == 0) palette[back] = {255, 255, 255};
  };
  if (options.type == PngType::kIndexed) {
    for (int i = 0; i < options.colours; ++i) palette.push_back(PaletteColour(options, i));
  } else {
    std::vector<std::array<int, 4>> met;
    for (auto& row : numbered) {
      for (uint8_t& pixel : row) {
        const Shown shown = ShownBy(options, pixel);
        auto at = std::find(met.begin(), met.end(), shown.Identity());
        if (at == met.end()) {
          palette.push_back(shown.rgb);
          at = met.insert(met.end(), shown.Identity());
        }
        pixel = static_cast<uint8_t>(at - met.begin());
      }
    }
  }
  hideTransparent();
  const int colours = static_cast<int>(palette.size());
  return sheetart::MakeBmp(numbered, {.colours = colours, .coloursUsed = static_cast<uint32_t>(colours), .palette = palette});
}

struct PngCase {
  std::string name;
  std::string png;
  int status = 0;
  std::string err;         // a refused PNG: after the "make Cel from" line
  std::string twin = {};   // a PNG that converts: its BMP twin
};

PngCase Converts(std::string name, std::string_view art, const PngOptions& options) {
  const Grid pixels = sheetart::Parse(art);
  return {std::move(name), MakePng(pixels, options), 0, "", Twin(pixels, options)};
}

std::string FileSizeOf(const std::string& png) { return "FileSize = " + std::to_string(png.size()) + " \n"; }

PngCase Refused(std::string name, std::string png, int status, const std::string& message) {
  std::string err = status == 2 ? message : FileSizeOf(png) + message;
  return {std::move(name), std::move(png), status, std::move(err)};
}

PngCase Damaged(std::string name, std::string png, PngFault fault, std::string_view chunk = "") {
  return Refused(std::move(name), std::move(png), 5, PngDamagedText(fault, "SHEET.PNG", chunk));
}

// The frame as an indexed PNG of 8 bits, chunk by chunk.
std::vector<PngChunk> FrameChunks(const PngOptions& options = {}) {
  return sheetart::PngChunks(sheetart::SamplesOf(sheetart::Parse(sheetart::kFlaggedFrame), options), 8, options);
}

std::string Joined(std::vector<PngChunk> chunks) { return sheetart::JoinPng(chunks); }

// The chunks with `chunk` put before the one at `at`.
std::vector<PngChunk> Inserted(std::vector<PngChunk> chunks, size_t at, PngChunk chunk) {
  chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
  return chunks;
}

// The chunks with the one at `at` replaced by `chunk` (or taken out).
std::vector<PngChunk> Replaced(std::vector<PngChunk> chunks, size_t at, std::optional<PngChunk> chunk) {
  if (chunk) {
    chunks[at] = std::move(*chunk);
  } else {
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return chunks;
}

// The frame's file with the byte at `at` changed to `value`.
std::string FrameWithByte(size_t at, uint8_t value, const PngOptions& options = {}) {
  std::string png = Joined(FrameChunks(options));
  png[at] = static_cast<char>(value);
  return png;
}

// An RGB picture of `width` × `height` pixels (at most 768 × 256) of as many
// colours, a different one each, and its BMP twin.
sheetart::Colour ColourOfPixel(int x, int y) {
  return {static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y), static_cast<uint8_t>(x / 256)};
}

std::string EveryPixelItsColour(int width, int height) {
  sheetart::PngSamples samples;
  for (int y = 0; y < height; ++y) {
    std::vector<uint16_t> row;
    for (int x = 0; x < width; ++x) {
      const sheetart::Colour c = ColourOfPixel(x, y);
      row.insert(row.end(), {c[0], c[1], c[2]});
    }
    samples.push_back(std::move(row));
  }
  return sheetart::JoinPng(sheetart::PngChunks(samples, width, {.type = PngType::kRgb}));
}

std::string EveryPixelItsColourTwin(int width, int height) {
  Grid numbered = sheetart::Blank(width, height);
  std::vector<sheetart::Colour> palette;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      sheetart::At(numbered, x, y) = static_cast<uint8_t>(palette.size());
      palette.push_back(ColourOfPixel(x, y));
    }
  }
  const int colours = width * height;
  return sheetart::MakeBmp(numbered, {.colours = colours, .coloursUsed = static_cast<uint32_t>(colours), .palette = palette});
}

// Offsets in the indexed frame's file (8 × 8 pixels, 256 colours): the
// signature, IHDR (25 bytes), PLTE (12 + 768) and IDAT (12 + 2 + 5 + 72 + 4).
constexpr size_t kIhdrData = 16;
constexpr size_t kPlte = 33;
constexpr size_t kIdat = kPlte + 12 + 768;
constexpr size_t kIdatData = kIdat + 8;
constexpr size_t kIend = kIdat + 12 + 83;

// A blank picture whose data unpacks to `size` zero bytes, in pictures whose
// rows end inside a byte and whose interlaced passes are partly empty.
struct BlankPicture {
  std::string name;
  int width, height;
  PngOptions options;
  size_t size;  // the bytes its rows take with their filter bytes
};

std::string BlankOfZeros(const BlankPicture& blank, size_t size) {
  const Grid pixels = sheetart::Blank(blank.width, blank.height);
  const auto chunks = sheetart::PngChunks(sheetart::SamplesOf(pixels, blank.options), blank.width, blank.options);
  return Joined(Replaced(chunks, chunks.size() - 2, PngChunk{"IDAT", sheetart::ZerosZlib(size)}));
}

// The picture data must unpack to exactly what the header's picture takes:
// a byte more or less is a damaged file.
std::vector<PngCase> PictureDataOfEachLength() {
  const std::vector<BlankPicture> blanks = {
      {"Indexed8Bits11By9", 11, 9, {}, 9 * (1 + 11)},
      {"Indexed1Bit11By9", 11, 9, {.bitDepth = 1, .colours = 2}, 9 * (1 + 2)},
      // The seven passes' rows: 2 × (1 + 2), 2 × (1 + 1), 1 × (1 + 3),
      // 3 × (1 + 3), 2 × (1 + 6), 5 × (1 + 5) and 4 × (1 + 11).
      {"Indexed8Bits11By9Interlaced", 11, 9, {.interlaced = true}, 6 + 4 + 4 + 12 + 14 + 30 + 48},
      // Rows of 2, 1, 1, 1, 1, 1 and 2 bytes.
      {"Indexed1Bit11By9Interlaced", 11, 9, {.bitDepth = 1, .interlaced = true, .colours = 2}, 4 + 4 + 2 + 6 + 4 + 10 + 12},
      // One pixel: the first pass alone has any.
      {"Indexed8Bits1By1Interlaced", 1, 1, {.interlaced = true}, 2},
      // Zeros are black.
      {"Rgb16Bits3By2Interlaced", 3, 2, {.type = PngType::kRgb, .bitDepth = 16, .interlaced = true, .palette = {{0, 0, 0}}},
       (1 + 6) + (1 + 6) + (1 + 6) + 1 * (1 + 18)},
  };
  std::vector<PngCase> cases;
  for (const BlankPicture& blank : blanks) {
    cases.push_back({blank.name + "DataExactlyAsLong", BlankOfZeros(blank, blank.size), 0, "",
                     Twin(sheetart::Blank(blank.width, blank.height), blank.options)});
    cases.push_back(Damaged(blank.name + "DataAByteLonger", BlankOfZeros(blank, blank.size + 1), PngFault::kBadCompressedData));
    cases.push_back(Damaged(blank.name + "DataAByteShorter", BlankOfZeros(blank, blank.size - 1), PngFault::kBadCompressedData));
  }
  return cases;
}

std::vector<PngCase> Cases() {
  const PngOptions indexed;
  const PngOptions interlaced{.interlaced = true};
  std::vector<PngCase> cases = {
      // Indexed, each depth: the indices and the palette as stored.
      Converts("Indexed1Bit", kTwoColours, {.bitDepth = 1, .colours = 2}),
      Converts("Indexed2Bits", kFourColours, {.bitDepth = 2, .colours = 4}),
      Converts("Indexed4Bits", sheetart::kFlaggedFrame, {.bitDepth = 4, .colours = 16}),
      Converts("Indexed8Bits", sheetart::kFlaggedFrame, indexed),
      Converts("Indexed8BitsFewColours", sheetart::kFlaggedFrame, {.colours = 12}),
      Converts("Indexed1BitInterlaced", kTwoColours, {.bitDepth = 1, .interlaced = true, .colours = 2}),
      Converts("Indexed8BitsInterlaced", sheetart::kPair, interlaced),
      Converts("IndexedPaletteOfFewerEntriesThanTheDepthAllows", kFourColours, {.bitDepth = 4, .colours = 5}),
      Converts("IndexedSameColourTwice", kTwoIndicesOneColour, {.palette = SameColourAt({{2, 1}, {3, 5}})}),
      Converts("IndexedTransparentEntryIsBackground", sheetart::kFlaggedFrame, {.alpha = AlphaOf({{0, 0}, {10, 0}})}),
      // A partly transparent entry no pixel takes needs no 32-bit cels.
      Converts("IndexedTranslucentEntryUnused", sheetart::kFlaggedFrame, {.alpha = AlphaOf({{0, 0}, {200, 128}})}),
      Converts("IndexedInManyIdatChunks", sheetart::kPair, {.idatSize = 7}),
      // Grey, RGB and RGBA: colours numbered as first met.
      Converts("Grey1Bit", kTwoColours, {.type = PngType::kGrey, .bitDepth = 1}),
      Converts("Grey2Bits", kFourColours, {.type = PngType::kGrey, .bitDepth = 2}),
      Converts("Grey4Bits", sheetart::kFlaggedFrame, {.type = PngType::kGrey, .bitDepth = 4}),
      Converts("Grey8Bits", kTwoIndicesOneColour, {.type = PngType::kGrey}),
      Converts("Grey16Bits", sheetart::kFlaggedFrame, {.type = PngType::kGrey, .bitDepth = 16}),
      Converts("GreyWithTransparentColour", sheetart::kFlaggedFrame, {.type = PngType::kGrey, .transparent = 0}),
      Converts("GreyAlpha8Bits", kTransparency, {.type = PngType::kGreyAlpha, .alpha = AlphaOf({{5, 0}, {10, 255}})}),
      Converts("GreyAlpha16Bits", kTransparency,
               {.type = PngType::kGreyAlpha, .bitDepth = 16, .alpha = AlphaOf({{0, 0}, {5, 0}})}),
      Converts("Rgb8Bits", sheetart::kPair, {.type = PngType::kRgb}),
      Converts("Rgb8BitsSameColourTwiceIsOneColour", kTwoIndicesOneColour,
               {.type = PngType::kRgb, .palette = SameColourAt({{2, 1}, {3, 5}})}),
      Converts("Rgb16Bits", sheetart::kPair, {.type = PngType::kRgb, .bitDepth = 16}),
      Converts("Rgb8BitsInterlaced", sheetart::kPair, {.type = PngType::kRgb, .interlaced = true}),
      Converts("RgbWithTransparentColour", sheetart::kFlaggedFrame, {.type = PngType::kRgb, .transparent = 10}),
      // Every fully transparent pixel is background, whatever its RGB; two
      // indices of one colour are one colour.
      Converts("Rgba8BitsTransparentBackground", kTransparency,
               {.type = PngType::kRgba, .palette = SameColourAt({{12, 10}}), .alpha = AlphaOf({{0, 0}, {5, 0}})}),
      Converts("Rgba16BitsInterlaced", kTransparency,
               {.type = PngType::kRgba, .bitDepth = 16, .interlaced = true, .alpha = AlphaOf({{0, 0}, {5, 0}})}),
  };

  const std::string frame = Joined(FrameChunks());
  const std::vector<PngChunk> chunks = FrameChunks();  // IHDR, PLTE, IDAT, IEND
  const PngChunk text{"tEXt", std::string("Comment\0made for the test", 25)};
  const std::vector<PngCase> more = {
      // Chunks the picture does not need are passed over, before and after
      // the picture data.
      {"AncillaryChunksArePassedOver",
       Joined(Inserted(Inserted(Inserted(chunks, 3, text), 1, {"gAMA", std::string("\0\0\xB1\x8F", 4)}), 1, text)), 0,
       "", Twin(sheetart::Parse(sheetart::kFlaggedFrame), indexed)},
      // The limits, from the header.
      {"Width32767", MakePng(sheetart::Blank(32767, 1), {.bitDepth = 1, .colours = 2}), 0, "",
       sheetart::MakeBmp(sheetart::Blank(32767, 1), {.colours = 2, .coloursUsed = 2})},
      Refused("Width32768", MakePng(sheetart::Blank(32768, 1), {.bitDepth = 1, .colours = 2}), 11, SheetText(11)),
      {"Rows600", MakePng(sheetart::Blank(3, 600), {.bitDepth = 1, .colours = 2}), 0, "",
       sheetart::MakeBmp(sheetart::Blank(3, 600), {.colours = 2, .coloursUsed = 2})},
      Refused("Rows601", MakePng(sheetart::Blank(3, 601), {.bitDepth = 1, .colours = 2}), 6, SheetText(6)),
      // The same limits for a sheet that would give 32-bit cels.
      Refused("Rgba16Rows601", MakePng(sheetart::Blank(3, 601), {.type = PngType::kRgba, .bitDepth = 16}), 6, SheetText(6)),
      Refused("RgbaWidth32768", MakePng(sheetart::Blank(32768, 1), {.type = PngType::kRgba}), 11, SheetText(11)),
      // 256 colours convert to 8-bit cels (more to 32-bit ones, below).
      {"Rgb256Colours", EveryPixelItsColour(16, 16), 0, "", EveryPixelItsColourTwin(16, 16)},
      // Shorter than the signature: not a PNG, so read as a BMP. Shorter than
      // the header: status 2.
      Refused("SevenBytes", frame.substr(0, 7), 2, SheetWithoutHeaderText("SHEET.PNG")),
      Refused("SignatureAlone", frame.substr(0, 8), 2, PngWithoutHeaderText("SHEET.PNG")),
      Refused("HeaderCutShort", frame.substr(0, 32), 2, PngWithoutHeaderText("SHEET.PNG")),
      // Cut short: after the header, inside the palette, inside the picture
      // data, and before IEND.
      Damaged("EndsAfterTheHeader", frame.substr(0, 33), PngFault::kTruncated),
      Damaged("EndsInTheChunkLength", frame.substr(0, kPlte + 3), PngFault::kTruncated),
      Damaged("EndsInThePalette", frame.substr(0, kPlte + 100), PngFault::kTruncated),
      Damaged("EndsInThePictureData", frame.substr(0, kIdatData + 40), PngFault::kTruncated),
      Damaged("EndsInTheCrc", frame.substr(0, kIend - 2), PngFault::kTruncated),
      Damaged("EndsBeforeIend", frame.substr(0, kIend), PngFault::kTruncated),
      Damaged("AncillaryChunkPastTheEnd", Joined(Inserted(chunks, 3, text)).substr(0, kIend + 20), PngFault::kTruncated),
      // Checksums.
      Damaged("BadIhdrCrc", FrameWithByte(kPlte - 1, 0), PngFault::kBadCrc, "IHDR"),
      Damaged("BadPlteCrc", FrameWithByte(kPlte + 8 + 30, 0x77), PngFault::kBadCrc, "PLTE"),
      Damaged("BadIdatCrc", FrameWithByte(kIdatData + 20, 0x77), PngFault::kBadCrc, "IDAT"),
      Damaged("BadIendCrc", FrameWithByte(frame.size() - 1, 0), PngFault::kBadCrc, "IEND"),
      // Picture data that does not unpack: a wrong zlib header, a stored
      // block whose length is not the complement it carries, a wrong Adler-32,
      // too little data, and a row filter that does not exist.
      Damaged("BadZlibHeader", Joined(Replaced(chunks, 2, PngChunk{"IDAT", "\x78\x02" + chunks[2].data.substr(2)})),
              PngFault::kBadCompressedData),
      Damaged("BadStoredBlockLength", Joined(Replaced(chunks, 2, PngChunk{"IDAT", chunks[2].data.substr(0, 5) + "\x01" + chunks[2].data.substr(6)})),
              PngFault::kBadCompressedData),
      Damaged("BadAdler32", Joined(Replaced(chunks, 2, PngChunk{"IDAT", chunks[2].data.substr(0, 79) + "\xFF\xFF\xFF\xFF"})),
              PngFault::kBadCompressedData),
      Damaged("TooLittlePictureData", Joined(Replaced(chunks, 2, PngChunk{"IDAT", sheetart::StoredZlib(std::string(71, '\0'))})),
              PngFault::kBadCompressedData),
      Damaged("UnknownRowFilter", Joined(Replaced(chunks, 2, PngChunk{"IDAT", sheetart::StoredZlib("\x05" + std::string(71, '\0'))})),
              PngFault::kBadCompressedData),
      // The header.
      Damaged("FirstChunkNotTheHeader", Joined(Replaced(chunks, 0, PngChunk{"PLTE", std::string(13, '\0')})), PngFault::kBadHeader),
      Damaged("HeaderOf12Bytes", Joined(Replaced(chunks, 0, PngChunk{"IHDR", chunks[0].data.substr(0, 12)})), PngFault::kBadHeader),
      Damaged("WidthZero", FrameWithByte(kIhdrData + 3, 0), PngFault::kBadHeader),
      Damaged("HeightZero", FrameWithByte(kIhdrData + 7, 0), PngFault::kBadHeader),
      Damaged("ColourType5", FrameWithByte(kIhdrData + 9, 5), PngFault::kBadHeader),
      Damaged("IndexedOf16Bits", FrameWithByte(kIhdrData + 8, 16), PngFault::kBadHeader),
      Damaged("Depth3", FrameWithByte(kIhdrData + 8, 3), PngFault::kBadHeader),
      Damaged("CompressionMethod1", FrameWithByte(kIhdrData + 10, 1), PngFault::kBadHeader),
      Damaged("InterlaceMethod2", FrameWithByte(kIhdrData + 12, 2), PngFault::kBadHeader),
      // Chunks out of place, once too often, or missing.
      Damaged("PaletteAfterThePictureData", Joined({chunks[0], chunks[2], chunks[1], chunks[3]}), PngFault::kChunkOutOfPlace,
              "PLTE"),
      Damaged("SecondPaletteAfterThePictureData", Joined(Inserted(chunks, 3, chunks[1])), PngFault::kChunkOutOfPlace, "PLTE"),
      Damaged("SecondPalette", Joined(Inserted(chunks, 2, chunks[1])), PngFault::kChunkOutOfPlace, "PLTE"),
      Damaged("SecondHeader", Joined(Inserted(chunks, 1, chunks[0])), PngFault::kChunkOutOfPlace, "IHDR"),
      Damaged("TransparencyBeforeThePalette", Joined(Inserted(chunks, 1, {"tRNS", "\x01"})), PngFault::kChunkOutOfPlace, "tRNS"),
      Damaged("TransparencyAfterThePictureData", Joined(Inserted(chunks, 3, {"tRNS", "\x01"})), PngFault::kChunkOutOfPlace, "tRNS"),
      Damaged("PictureDataSplitByAnotherChunk", Joined(Inserted(FrameChunks({.idatSize = 40}), 3, text)),
              PngFault::kChunkOutOfPlace, "IDAT"),
      Damaged("PaletteInAGreyPicture",
              Joined(Inserted(FrameChunks({.type = PngType::kGrey}), 1, chunks[1])), PngFault::kChunkOutOfPlace, "PLTE"),
      Damaged("TransparencyInAnRgbaPicture",
              Joined(Inserted(FrameChunks({.type = PngType::kRgba}), 1, {"tRNS", std::string(6, '\0')})),
              PngFault::kChunkOutOfPlace, "tRNS"),
      Damaged("NoPalette", Joined(Replaced(chunks, 1, std::nullopt)), PngFault::kChunkMissing, "PLTE"),
      Damaged("NoPictureData", Joined(Replaced(chunks, 2, std::nullopt)), PngFault::kChunkMissing, "IDAT"),
      // Lengths a chunk cannot have.
      Damaged("PaletteNotOfWholeEntries", Joined(Replaced(chunks, 1, PngChunk{"PLTE", chunks[1].data + std::string(1, '\0')})),
              PngFault::kBadChunkLength, "PLTE"),
      Damaged("EmptyPalette", Joined(Replaced(chunks, 1, PngChunk{"PLTE", ""})), PngFault::kBadChunkLength, "PLTE"),
      Damaged("Palette257Entries", Joined(Replaced(chunks, 1, PngChunk{"PLTE", chunks[1].data + "abc"})),
              PngFault::kBadChunkLength, "PLTE"),
      Damaged("TransparencyPastThePalette", Joined(FrameChunks({.colours = 12, .alpha = AlphaOf({})})),
              PngFault::kBadChunkLength, "tRNS"),
      Damaged("TransparencyOfAGreyPictureTooLong",
              Joined(Inserted(FrameChunks({.type = PngType::kGrey}), 1, {"tRNS", std::string(4, '\0')})),
              PngFault::kBadChunkLength, "tRNS"),
      // Chunks no PNG holds, and one it would need that kisscut does not know.
      Damaged("ChunkLongerThanPngAllows", FrameWithByte(kPlte, 0x80), PngFault::kBadChunk),
      Damaged("ChunkTypeNotLetters", Joined(Inserted(chunks, 1, {"gA1A", ""})), PngFault::kBadChunk),
      Damaged("UnknownCriticalChunk", Joined(Inserted(chunks, 1, {"ZZZZ", ""})), PngFault::kUnknownCriticalChunk, "ZZZZ"),
      // An index past the palette's 11 entries: b, the first pixel of
      // index 11, at column 13 of row 3.
      Refused("IndexPastThePalette", MakePng(sheetart::Parse(sheetart::kTwoFrames), {.bitDepth = 4, .colours = 11}), 5,
              PngIndexPastPaletteText("SHEET.PNG", 13, 3, 11, 11)),
  };
  cases.insert(cases.end(), more.begin(), more.end());
  const std::vector<PngCase> lengths = PictureDataOfEachLength();
  cases.insert(cases.end(), lengths.begin(), lengths.end());
  return cases;
}

class PngSheetTest : public ::testing::TestWithParam<PngCase> {};

// What a run of the twin writes and says, converted in memory.
struct Converted {
  int status;
  std::string err;
  std::map<std::string, std::string> files;
};

Converted ConvertInMemory(const std::string& sheet, const std::string& name) {
  MemoryHost host;
  host.files = {{name, sheet}, {"SET.TXT", "BODY\nPARTNER\n"}};
  const int status = RunInMemory(host, {"SET.TXT", name});
  host.files.erase(name);
  host.files.erase("SET.TXT");
  return {status, host.error.bytes, host.files};
}

TEST_P(PngSheetTest, ConvertsAsItsBmpTwinOrIsRefusedWithItsStatusAndMessage) {
  const PngCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "SHEET.PNG", c.png);
  WriteFile(dir / "SET.TXT", "BODY\nPARTNER\n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.PNG"});
  std::map<std::string, std::string> files = Files(dir.path());
  EXPECT_EQ(files["SHEET.PNG"], c.png);
  EXPECT_EQ(files["SET.TXT"], "BODY\nPARTNER\n");
  files.erase("SHEET.PNG");
  files.erase("SET.TXT");
  const std::string start = Banner() + MakeLine("SHEET.PNG", "SET.TXT");
  if (c.status != 0) {
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.design, start + c.err);
    EXPECT_TRUE(files.empty());
    return;
  }
  // The twin's messages, but for the file size the statistics begin with.
  const Converted twin = ConvertInMemory(c.twin.empty() ? c.png : c.twin, "SHEET.PNG");
  ASSERT_EQ(twin.status, 0) << twin.err;
  const size_t statistics = twin.err.find("n_Color");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, start + FileSizeOf(c.png) + twin.err.substr(statistics));
  EXPECT_EQ(files, twin.files);
  EXPECT_FALSE(files.empty());
}

INSTANTIATE_TEST_SUITE_P(Sheets, PngSheetTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Pixels an editor erased inside a drawing (index 9: alpha 0 over black)
// show nothing in the cel, on an opaque background (index 0) and on a
// transparent one (index 9 all round); colour 0 of the palette is then the
// background's colour, or the playfield's as chosen, white unless named.
constexpr std::string_view kErased = R"(
............
.########...
.#.......#..
.#.3993..#..
.#.3993..#..
.#.......#..
.#########..
............
)";

struct ErasedCase {
  std::string name;
  std::vector<std::string> options;
  bool backTransparent;
  sheetart::Colour colour0;
};

class ErasedPixelsTest : public ::testing::TestWithParam<ErasedCase> {};

TEST_P(ErasedPixelsTest, ShowNothingAndColourZeroIsChosen) {
  const ErasedCase& c = GetParam();
  sheetart::Grid pixels = sheetart::Parse(kErased);
  if (c.backTransparent) {
    for (auto& row : pixels) std::replace(row.begin(), row.end(), uint8_t{0}, uint8_t{9});
  }
  std::vector<sheetart::Colour> palette = SameColourAt({});
  palette[9] = {0, 0, 0};
  const std::string png = MakePng(pixels, {.type = PngType::kRgba, .palette = palette, .alpha = AlphaOf({{9, 0}})});
  MemoryHost host;
  host.files = {{"SHEET.PNG", png}, {"SET.TXT", "BODY\n%PAL.Kcf\n"}};
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"SET.TXT", "SHEET.PNG"});
  ASSERT_EQ(RunInMemory(host, args), 0) << host.error.bytes;
  // Numbered as met: the background 0, the frame 1, index 3 as 2, the erased pixels 3.
  EXPECT_EQ(ParseCel(host.files["BODY.Cel"]), MakeCel(0, 0, R"(
2..2
2..2
)"));
  const std::string& written = host.files["PAL.Kcf"];
  ASSERT_EQ(written.size(), 32u + 768u);
  EXPECT_EQ(written.substr(32, 3), std::string(c.colour0.begin(), c.colour0.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Transparency, ErasedPixelsTest,
    ::testing::Values(ErasedCase{"OpaqueBackground", {}, false, sheetart::DefaultColour(0)},
                      ErasedCase{"OpaqueBackgroundPlayfieldNamed", {"--playfield=102030"}, false,
                                 sheetart::DefaultColour(0)},
                      ErasedCase{"TransparentBackgroundWhite", {}, true, {255, 255, 255}},
                      ErasedCase{"TransparentBackgroundPlayfieldNamed", {"--playfield=10a0Ff"}, true, {0x10, 0xA0, 0xFF}}),
    [](const auto& info) { return info.param.name; });

// A PNG is told by its signature, whatever its name: named in the list, as
// the one-argument form finds it, or named .BMP.
TEST(PngNamesTest, APngIsReadAsOneWhateverItsNameAndWhereverItIsNamed) {
  const Grid pixels = sheetart::Parse(sheetart::kPair);
  const std::string png = MakePng(pixels, {.interlaced = true});
  const Converted twin = ConvertInMemory(Twin(pixels, {}), "SHEET.BMP");
  ASSERT_EQ(twin.status, 0);
  const std::string tail = twin.err.substr(twin.err.find("n_Color"));
  for (const std::string& sheet : std::vector<std::string>{"SHEET.PNG", "SHEET.BMP", "sheet.png"}) {
    SCOPED_TRACE(sheet);
    TempDir dir;
    WriteFile(dir / sheet, png);
    WriteFile(dir / "SET.TXT", "<" + sheet + "\nBODY\nPARTNER\n");
    const RunResult result = RunKisscut(dir.path(), {"SET.TXT"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Banner() + MakeLine(sheet, "SET.TXT") + FileSizeOf(png) + tail);
    std::map<std::string, std::string> files = Files(dir.path());
    EXPECT_EQ(files[sheet], png);
    files.erase(sheet);
    files.erase("SET.TXT");
    EXPECT_EQ(files, twin.files);
  }
}

// What is read of a PNG file: a chunk the picture does not need is passed
// over unread, one whose length the file does not back is never held, and
// picture data that unpacks past the picture is not unpacked further.
class PngFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  const std::string png = MakePng(sheetart::Parse(sheetart::kFlaggedFrame));
  const std::string tail = "n_Color  = 256 \nLx       = 8 \nLy       = 8 \nALx = 8 \n- 000 -\n";
  RunResult Run(const std::string& sheet) { return RunKisscut(dir.path(), {"SET.TXT", sheet}); }
  // Runs `bytes` as the sheet `name`, which is damaged by `fault`, in at most
  // `peakMiB` more memory than a run that reads nothing.
  void ExpectDamaged(const std::string& name, const std::string& bytes, PngFault fault, long peakMiB) {
    WriteFile(dir / name, bytes);
    const RunResult result = Run(name);
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.design, Banner() + MakeLine(name, "SET.TXT") + FileSizeOf(bytes) + PngDamagedText(fault, name));
    EXPECT_LT(result.peakKiB - StartingPeakKiB(), peakMiB * 1024);
  }
  void SetUp() override { WriteFile(dir / "SET.TXT", ""); }
};

TEST_F(PngFileTest, AHugeChunkThePictureDoesNotNeedCostsNothing) {
  // 2 GiB of a private chunk (its type's first letter lower case: ancillary)
  // before IEND, on a sparse file.
  constexpr uint32_t kHuge = 0x7FFFFFF0;
  const size_t iend = png.size() - 12;
  std::string sheet = png.substr(0, iend) + std::string("\x7F\xFF\xFF\xF0" "prIv", 8);
  WriteFile(dir / "HUGE.PNG", sheet);
  fs::resize_file(dir / "HUGE.PNG", sheet.size() + kHuge + 4);
  std::ofstream(dir / "HUGE.PNG", std::ios::binary | std::ios::app) << png.substr(iend);
  const RunResult result = Run("HUGE.PNG");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Banner() + MakeLine("HUGE.PNG", "SET.TXT") + "FileSize = " +
                            std::to_string(png.size() + 8 + kHuge + 4) + " \n" + tail);
  EXPECT_LT(result.peakKiB - StartingPeakKiB(), 16 * 1024);
}

TEST_F(PngFileTest, PictureDataLongerThanTheFileIsNeverHeld) {
  std::string sheet = png;
  sheet.replace(kIdat, 4, "\x7F\xFF\xFF\xF0");
  ExpectDamaged("LIAR.PNG", sheet, PngFault::kTruncated, 16);
}

// A bomb: a picture of 8 × 8 pixels whose data unpacks to 64 MiB of zeros
// from 400 kB. It is damaged as soon as the data passes what the picture
// takes, and the memory it costs is the file's.
TEST_F(PngFileTest, PictureDataThatUnpacksPastThePictureIsDamagedAtOnce) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    auto chunks = FrameChunks({.interlaced = interlaced});
    chunks[2] = {"IDAT", sheetart::ZerosZlib(size_t{64} << 20)};
    ExpectDamaged("BOMB.PNG", Joined(chunks), PngFault::kBadCompressedData, 16);
    EXPECT_EQ(Files(dir.path()).size(), 2u);  // the sheet and the list alone
  }
}

// The chunks' CRC, against one taken a bit at a time from its definition,
// over every length around the 8, 16 and 64 bytes a step, from every offset
// of 16, whole and in two parts split anywhere.
uint32_t CrcBitByBit(uint32_t crc, std::string_view data) {
  crc = ~crc;
  for (const char c : data) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320u ^ crc >> 1 : crc >> 1;
  }
  return ~crc;
}

uint32_t Crc32Of(uint32_t crc, std::string_view data) {
  return Crc32(crc, {reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

TEST(PngCrcTest, EqualsTheCrcTakenBitByBitAtAnyLengthOffsetAndSplit) {
  EXPECT_EQ(Crc32Of(0, "123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32Of(0, "IEND"), 0xAE426082u);
  std::string bytes(16 + 200, '\0');
  uint32_t random = 1;
  for (char& c : bytes) c = static_cast<char>((random = random * 1103515245 + 12345) >> 23);
  for (size_t from = 0; from < 16; ++from) {
    for (size_t size = 0; size <= 200; ++size) {
      const std::string_view data = std::string_view(bytes).substr(from, size);
      ASSERT_EQ(Crc32Of(0, data), CrcBitByBit(0, data)) << from << " " << size;
    }
  }
  const std::string_view data = std::string_view(bytes).substr(3, 197);
  for (size_t split = 0; split <= data.size(); ++split) {
    ASSERT_EQ(Crc32Of(Crc32Of(0, data.substr(0, split)), data.substr(split)), CrcBitByBit(0, data)) << split;
  }
}

}  // namespace
}  // namespace kisscut::test
