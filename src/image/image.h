// Bitmap input: loading and checking the sheet, its row table, and making the
// background colour index 0.
#pragma once

#include <array>
#include <cstdint>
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

}  // namespace kisscut
