// Pictures drawn as text, one character per colour index, the BMP and PNG
// files they make, and KiSS cel files read back. Used by the tests, the fuzz seeds, the
// example set, the benchmark sheets and the picture tool.
//
// Legend: '.' is 0, '#' is 1, '0'-'9' are 0-9, 'a'-'z' are 10-35 and
// 'A'-'Z' are 36-61.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheetart {

using Grid = std::vector<std::vector<uint8_t>>;  // rows top first, one index a pixel
using Colour = std::array<uint8_t, 3>;           // red, green, blue

// The colour index a picture character stands for.
uint8_t IndexOf(char c);

// The picture in `art`: one line a row, blank lines at either end ignored.
Grid Parse(std::string_view art);

// Pictures drawn in code, for those too large to draw as text.
// A picture of background (index 0) alone.
Grid Blank(int width, int height);
// Pixel (x, y): column x of row y.
uint8_t& At(Grid& grid, int x, int y);
// Draws the four sides of the rectangle from (x0, y0) to (x1, y1).
void Outline(Grid& grid, int x0, int y0, int x1, int y1, uint8_t colour);
// The part of `grid` from (left, top) to (right, bottom), inclusive.
Grid Slice(const Grid& grid, int left, int top, int right, int bottom);

// A colour for every index, different from every other index's.
Colour DefaultColour(int index);

struct BmpOptions {
  uint32_t infoHeaderSize = 40;  // 12 gives the OS/2 core header
  bool topDown = false;          // negative height, first stored row on top
  int colours = 256;             // entries in the colour table
  uint32_t coloursUsed = 0;      // the colours-used field
  uint16_t bitsPerPixel = 8;     // 1 and 4 pack the rows; other depths only set the field
  uint32_t compression = 0;      // 1 (RLE8) at 8 bits and 2 (RLE4) at 4 encode the rows; others only set the field
  bool movesOverZero = false;    // run-length encoded rows pass over index 0 by moves and row ends
  uint32_t gapBeforePixels = 0;  // bytes between the colour table and the rows
  std::vector<Colour> palette = {};  // entries; DefaultColour for those not given
  std::optional<std::string> storedRows = {};  // the rows as stored, in place of those of the pixels
};

// The bytes of a BMP file holding `pixels`.
std::string MakeBmp(const Grid& pixels, const BmpOptions& options = {});
// The rows of a 32-bit BMP of `pixels` (storedRows): blue, green, red and
// alpha a byte each, bottom row first unless `topDown`, each index in its
// DefaultColour with the alpha `alpha` gives it (255 past its end).
std::string FullColourRows(const Grid& pixels, const std::vector<uint8_t>& alpha = {}, bool topDown = false);
// The run-length encoded rows of `pixels` as an editor stores them, bottom
// row first: runs of one index (RLE4: of a pair of indices in turn), the
// rest stored as it is, each row but the last ended by its end-of-line mark
// and the last by the end of the bitmap. With `movesOverZero`, pixels of
// index 0 are passed over by moves (deltas) and row ends, as pixels no run
// sets are index 0.
std::string RunLengthRows(const Grid& pixels, bool fourBits, bool movesOverZero = false);

// Where the fields lie in a BMP file with a 40-byte info header.
namespace field {
constexpr size_t kFileSize = 2;
constexpr size_t kPixelOffset = 10;
constexpr size_t kInfoSize = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kBitsPerPixel = 28;
constexpr size_t kCompression = 30;
constexpr size_t kColoursUsed = 46;
}  // namespace field

// Writes `value` into `bytes` at `at`, `width` bytes little-endian.
void Patch(std::string& bytes, size_t at, uint32_t value, int width);

// ---------------------------------------------------------------- PNG files

// PNG files of every colour type and bit depth, interlaced or not, their
// picture data in stored (uncompressed) deflate blocks, so that every byte
// of a file is known and a damaged one can be made byte for byte.
enum class PngType : uint8_t { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };

struct PngOptions {
  PngType type = PngType::kIndexed;
  int bitDepth = 8;
  bool interlaced = false;
  int colours = 256;                 // PLTE entries of an indexed picture
  std::vector<Colour> palette = {};  // colours by index, DefaultColour for those not given: the PLTE
                                     // entries, or each pixel's colour in an RGB or RGBA picture
  std::vector<uint8_t> alpha = {};   // alpha by index, 255 for those not given: the tRNS entries of an
                                     // indexed picture, or each pixel's alpha in one with alpha
  std::optional<uint8_t> transparent = {};  // the index whose colour a grey or RGB picture's tRNS names
  size_t idatSize = 0;               // the picture data split into IDAT chunks of this many bytes; 0: one
};

// The samples of a PNG picture, row by row: one a pixel for grey and indexed
// pictures, two for grey with alpha, three for RGB, four for RGBA, each of
// the bit depth.
using PngSamples = std::vector<std::vector<uint16_t>>;

// The samples of `pixels` as `options` store them: an index as itself in an
// indexed picture and as the grey level in a grey one; in an RGB one its
// colour. 16-bit samples hold the 8-bit value in their high byte and, in
// their low byte, one that changes from pixel to pixel but lies within 63 of
// it, so that the sample rounds to the 8-bit value (0 for the transparent
// index's pixels).
PngSamples SamplesOf(const Grid& pixels, const PngOptions& options = {});

struct PngChunk {
  std::string type;
  std::string data;
};

// The chunks of a PNG file holding `samples`, `width` pixels a row: IHDR,
// PLTE when indexed, tRNS when `options` ask for it, IDAT, IEND.
std::vector<PngChunk> PngChunks(const PngSamples& samples, int width, const PngOptions& options = {});
// The signature and the chunks, each with its length and CRC.
std::string JoinPng(const std::vector<PngChunk>& chunks);
// The CRC a PNG chunk ends with, of `bytes` (its type and data).
uint32_t Crc32(std::string_view bytes);
// The PNG file of `pixels`.
std::string MakePng(const Grid& pixels, const PngOptions& options = {});
// The zlib stream of `data` in stored deflate blocks of at most 65535 bytes.
std::string StoredZlib(std::string_view data);
// The zlib stream of `count` zero bytes, deflated with the fixed codes: each
// run of 258 zeros takes 13 bits, so that a small file unpacks to a huge
// picture.
std::string ZerosZlib(size_t count);

// A KiSS cel file, as read back.
struct CelFile {
  int width = 0;
  int height = 0;
  int xOffset = 0;
  int yOffset = 0;
  Grid pixels;
  bool operator==(const CelFile&) const = default;
};

// The cel held in `bytes`, or nothing (and why, in `fault`) when they are
// not a well-formed 8-bit KiSS cel: header, a width and height of at least
// 1, and exactly the pixels they announce.
std::optional<CelFile> ReadCel(std::string_view bytes, std::string& fault);

}  // namespace sheetart
