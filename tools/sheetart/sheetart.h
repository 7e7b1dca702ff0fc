// Pictures drawn as text, one character per colour index, and the BMP files
// they make. Used by the tests, the example set and the benchmark sheets.
//
// Legend: '.' is 0, '#' is 1, '0'-'9' are 0-9, 'a'-'z' are 10-35 and
// 'A'-'Z' are 36-61.
#pragma once

#include <array>
#include <cstdint>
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

// A colour for every index, different from every other index's.
Colour DefaultColour(int index);

struct BmpOptions {
  uint32_t infoHeaderSize = 40;  // 12 gives the OS/2 core header
  bool topDown = false;          // negative height, first stored row on top
  int colours = 256;             // entries in the colour table
  uint32_t colorsUsed = 0;       // the colours-used field
  uint16_t bitsPerPixel = 8;
  uint32_t compression = 0;
  uint32_t gapBeforePixels = 0;  // bytes between the colour table and the rows
  std::vector<Colour> palette = {};  // entries; DefaultColour for those not given
};

// The bytes of an uncompressed BMP file holding `pixels`.
std::string MakeBmp(const Grid& pixels, const BmpOptions& options = {});

}  // namespace sheetart
