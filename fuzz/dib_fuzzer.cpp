// The sheet's reader and decoder on arbitrary bytes. Every file either
// decodes into a picture whose rows lie wholly inside its block, which
// background normalisation may then read and change, or ends with one of the
// sheet's statuses and keeps nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "harness.h"
#include "image/image.h"

namespace kisscut::fuzz {
namespace {

using Grid = std::vector<std::vector<uint8_t>>;

Grid Pixels(const DibImage& image) {
  Grid grid;
  for (int y = 0; y < image.Ly; ++y) grid.emplace_back(image.Row(y), image.Row(y) + image.Lx);
  return grid;
}

// What normalisation must make of a pixel: the border becomes 0, and inside
// it the background and index 0 change places.
uint8_t Normalized(const Grid& before, int x, int y, uint8_t back) {
  const int lastX = static_cast<int>(before.front().size()) - 1;
  const int lastY = static_cast<int>(before.size()) - 1;
  if (x == 0 || y == 0 || x == lastX || y == lastY) return 0;
  const uint8_t pixel = before[static_cast<size_t>(y)][static_cast<size_t>(x)];
  if (pixel == back) return 0;
  return pixel == 0 ? back : pixel;
}

void CheckLoaded(DibImage& image) {
  Require(image.Block != nullptr, "a loaded sheet has its block");
  Require(image.Lx >= 1, "a loaded sheet is at least one pixel wide");
  Require(image.Ly >= 1 && image.Ly <= kMaxRows, "a loaded sheet has 1 to 600 rows");
  Require(image.ALx == (image.Lx + 3) / 4 * 4, "rows are padded to four bytes");
  Require(image.n_Color >= 0 && image.n_Color <= 256, "a loaded sheet has at most 256 colours");
  Require(image.RowTable.size() == static_cast<size_t>(image.Ly), "the row table has a row for every row");

  const Grid before = Pixels(image);  // reads every pixel
  const uint8_t back = before[0][0];
  NormalizeBackground(image);         // writes them
  Require(image.BackColor == back, "the background is the top-left pixel's colour");
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = 0; x < image.Lx; ++x) {
      Require(image.Pixel(x, y) == Normalized(before, x, y, back), "normalisation exchanges background and 0");
    }
  }
}

}  // namespace
}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kisscut;
  using namespace kisscut::fuzz;
  DibFile file;
  DibImage image;
  Status status = ReadDibBytes(std::string_view(reinterpret_cast<const char*>(data), size), file);
  if (status == kConverted) status = DecodeDib(std::move(file), image);
  if (status == kConverted) {
    CheckLoaded(image);
  } else {
    Require(RefusesSheet(status), "a sheet that does not decode ends with one of the sheet's statuses");
    Require(image.Block == nullptr && image.RowTable.empty(), "a sheet that fails keeps nothing");
  }
  return 0;
}
