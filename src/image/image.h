// Bitmap input: loading and checking the sheet, its row table, and making the
// background colour index 0.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kisscut {

// Results of LoadDib; they become the program's exit status.
enum LoadStatus : int {
  kLoaded = 0,
  kCannotOpen = 1,       // the file cannot be opened
  kNoFileHeader = 2,     // fewer than 14 bytes
  kSizeBelowMinimum = 3, // size field below 58
  kNoMemory = 4,         // no block for the file
  kFileShort = 5,        // the file, or its tables and rows, end early
  kTooTall = 6,          // more than 600 rows
  kTooManyColors = 7,    // colour count above 256, or negative
  kNotEightBit = 8,      // not 8 bits per pixel
  kCompressed = 9,       // compressed pixel data
  kBadDimensions = 11,   // width below 1 or no rows
};

struct Rgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The most rows a sheet may have.
constexpr int kMaxRows = 600;

// The loaded sheet: one colour index a byte, reached through RowTable.
struct DibImage {
  std::unique_ptr<uint8_t[]> Block;  // everything of the file after its 14-byte header
  std::vector<uint8_t*> RowTable;    // start of each picture row, top row first
  int Lx = 0;                        // width in pixels
  int Ly = 0;                        // height in rows
  int ALx = 0;                       // row stride in bytes
  int n_Color = 0;                   // colours in the bitmap's colour table
  std::array<Rgb, 256> ColorTable{}; // the bitmap's colours; black past n_Color
  int BackColor = 0;                 // background index before normalisation
  FileId Source;                     // the file loaded, never to be written over

  uint8_t* Row(int y) { return RowTable[y]; }
  const uint8_t* Row(int y) const { return RowTable[y]; }
  uint8_t& Pixel(int x, int y) { return RowTable[y][x]; }
  uint8_t Pixel(int x, int y) const { return RowTable[y][x]; }
};

// Loads and checks the bitmap named `DibName`, writing its statistics.
// Returns a LoadStatus; on anything but kLoaded `image` holds nothing.
int LoadDib(const std::string& DibName, DibImage& image);

// Colour count of an info header: the colours-used field when it is not 0,
// otherwise the count the bits per pixel give (0 for depths without a table).
int ColorCount(int16_t colorsUsed, int bitsPerPixel);

// Takes the top-left pixel's colour as background, clears the picture's outer
// ring to it and exchanges it with index 0 throughout; sets BackColor.
void NormalizeBackground(DibImage& image);

// Searches along a row a machine word at a time, for the passes over pixels.
// The column of the first pixel of `row` in columns `from` to `to` - 1 that
// is not `value`, or `to` when there is none.
int FirstPixelNot(const uint8_t* row, int from, int to, uint8_t value);
// The column of the last such pixel, or `from` - 1 when there is none.
int LastPixelNot(const uint8_t* row, int from, int to, uint8_t value);

// Sixteen pixels as one value, for passes that change many pixels at once:
// the compilers turn operations on it into vector instructions where the
// machine has them and into word operations where it has not.
using Pixels16 = uint8_t __attribute__((vector_size(16)));

inline Pixels16 LoadPixels16(const uint8_t* at) {
  Pixels16 pixels;
  std::memcpy(&pixels, at, sizeof pixels);
  return pixels;
}

inline void StorePixels16(uint8_t* at, Pixels16 pixels) { std::memcpy(at, &pixels, sizeof pixels); }

// All bits set in the lanes where `a` and `b` hold the same pixel.
inline Pixels16 SameLanes(Pixels16 a, Pixels16 b) { return (Pixels16)(a == b); }

}  // namespace kisscut
