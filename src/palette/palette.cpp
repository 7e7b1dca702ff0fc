// Palette output: the colours of a sheet's palette, and the KiSS palette
// header and the colour table as 256 red, green, blue entries.
//
// A KiSS palette file (little-endian):
//
// | offset | size | content |
// |---|---|---|
// | 0 | 4 | "KiSS" |
// | 4 | 1 | 0x10: a palette |
// | 5 | 1 | 24 bits per colour |
// | 6 | 2 | 0 |
// | 8 | 2 | 256 colours per palette |
// | 10 | 2 | 1 palette |
// | 12 | 20 | 0 |
// | 32 | 3 × 256 | red, green, blue of each colour; entries past the sheet's table are black |
#include "palette/palette.h"

#include <array>
#include <utility>

namespace kisscut {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kColours = 256;

}  // namespace

std::array<Rgb, kColours> PaletteOf(const DibImage& image, const Rgb& playfield) {
  std::array<Rgb, kColours> colours = image.ColourTable;
  std::swap(colours[0], colours[static_cast<size_t>(image.BackColor)]);
  // The RGB an editor kept under full transparency is no colour the artist chose.
  if (image.BackTransparent) colours[0] = playfield;
  return colours;
}

std::array<Rgb, kColours> PaletteOf(const RgbaImage& image, const Rgb& playfield) {
  std::array<Rgb, kColours> colours{};
  const Bgra& back = image.Background;
  colours[0] = image.BackTransparent ? playfield : Rgb{back.Red, back.Green, back.Blue};
  return colours;
}

bool WritePalette(const std::array<Rgb, kColours>& colours,
                  const std::function<bool(std::span<const Bytes> file)>& write) {
  const uint8_t header[kHeaderSize] = {'K', 'i', 'S', 'S', 0x10, 24, 0, 0, kColours & 0xFF, kColours >> 8, 1, 0};
  uint8_t entries[kColours * 3];
  for (size_t i = 0; i < kColours; ++i) {
    entries[3 * i] = colours[i].Red;
    entries[3 * i + 1] = colours[i].Green;
    entries[3 * i + 2] = colours[i].Blue;
  }
  const Bytes pieces[] = {header, entries};
  return write(pieces);
}

}  // namespace kisscut
