#include "palette/palette.h"

#include <array>
#include <utility>

namespace kisscut {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kColors = 256;

}  // namespace

int WritePalette(const DibImage& image, const std::string& PaletteName, std::span<const FileId> inputs) {
  File file = CreateOutput(PaletteName, inputs);
  if (!file.IsOpen()) return 0;

  uint8_t header[kHeaderSize] = {'K', 'i', 'S', 'S', 0x10, 24, 0, 0, kColors & 0xFF, kColors >> 8, 1, 0};
  std::array<Rgb, kColors> colors = image.ColorTable;
  std::swap(colors[0], colors[static_cast<size_t>(image.BackColor)]);
  uint8_t entries[kColors * 3];
  for (size_t i = 0; i < kColors; ++i) {
    entries[3 * i] = colors[i].Red;
    entries[3 * i + 1] = colors[i].Green;
    entries[3 * i + 2] = colors[i].Blue;
  }
  const Bytes pieces[] = {header, entries};
  const bool written = file.Write(pieces);
  return file.Close() && written ? 1 : 0;
}

}  // namespace kisscut
