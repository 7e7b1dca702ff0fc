// The sheet's reader and decoder, of BMPs and PNGs, on arbitrary bytes.
// Every file either decodes into a picture, of indices or of full colours,
// whose rows lie wholly inside its block, which background normalisation may
// then read and change, or ends
// with one of the sheet's statuses and keeps nothing. A PNG is tried twice:
// as it is, and with every chunk's CRC made right, so that the fuzzer reaches
// what lies behind the checksums; either way it takes no more memory than its
// header's picture and a fixed amount, however long the file.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "image/image.h"
#include "sheetart/sheetart.h"

namespace kisscut::fuzz {
namespace {

using Grid = std::vector<std::vector<uint8_t>>;

Grid Pixels(const DibImage& image) {
  Grid grid;
  for (int y = 0; y < image.Ly; ++y) grid.emplace_back(image.Row(y), image.Row(y) + image.Lx);
  return grid;
}

// What normalisation must make of a pixel: the border becomes 0, and inside
// it the background and every index that shows nothing become 0, and index
// 0 takes the background's place.
uint8_t Normalized(const Grid& before, int x, int y, uint8_t back, const std::array<bool, 256>& hidden) {
  const int lastX = static_cast<int>(before.front().size()) - 1;
  const int lastY = static_cast<int>(before.size()) - 1;
  if (x == 0 || y == 0 || x == lastX || y == lastY) return 0;
  const uint8_t pixel = before[static_cast<size_t>(y)][static_cast<size_t>(x)];
  if (pixel == back || hidden[pixel]) return 0;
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
  const std::array<bool, 256> hidden = image.Transparent;
  NormalizeBackground(image);         // writes them
  Require(image.BackColor == back, "the background is the top-left pixel's colour");
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = 0; x < image.Lx; ++x) {
      Require(image.Pixel(x, y) == Normalized(before, x, y, back, hidden),
              "normalisation makes background and what shows nothing 0");
    }
  }
}

void CheckFullColour(RgbaImage& image, FullColour why) {
  Require(why != FullColour::kNo, "a full-colour sheet says why");
  Require(image.Block != nullptr && image.Lx >= 1 && image.Ly >= 1 && image.Ly <= kMaxRows,
          "a full-colour sheet has its block, 1 to 600 rows");
  Require(image.ALx == image.Lx && image.RowTable.size() == static_cast<size_t>(image.Ly),
          "a full-colour sheet's rows are a pixel a column");
  const Bgra back = image.At(0, 0);
  NormalizeBackground(image);
  Require(image.Background == back, "the background is the top-left pixel's colour");
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = 0; x < image.Lx; ++x) {
      const Bgra pixel = image.At(x, y);
      const bool border = x == 0 || y == 0 || x == image.Lx - 1 || y == image.Ly - 1;
      Require(pixel == Bgra{} || (!border && pixel.Alpha != 0 && pixel != back),
              "normalisation leaves no background, nothing fully transparent and no border but all zero");
    }
  }
}

uint32_t Be32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// A PNG's bytes with the CRC of every chunk that the file holds whole made
// right.
std::string WithCrcsMended(std::string png) {
  for (size_t at = kPngSignature.size(); at + 12 <= png.size();) {
    const uint64_t length = Be32(png, at);
    if (at + 12 + length > png.size()) break;
    const uint32_t crc = sheetart::Crc32(std::string_view(png).substr(at + 4, static_cast<size_t>(length) + 4));
    for (size_t i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return png;
}

// The most bytes the heap held at once since it was last set, by the
// sanitizer's hook below.
size_t heapPeak = 0;

// The most memory reading and decoding a PNG of `bytes` may take, whatever
// the file holds: the sheet's picture, two rows of at most 8 bytes a pixel,
// and 1 MiB for the window, the codes' tables and a piece of a chunk. The
// picture takes 4 bytes a pixel, its indices in the front of them until they
// turn into full colour in place. Data unpacked past the picture would take
// more as soon as it is a few kilobytes.
size_t PngMemoryBound(std::string_view bytes) {
  // Without a whole header, or past the limits, nothing is decoded.
  const std::string header =
      bytes.size() < kPngHeadSize ? std::string(kPngHeadSize, '\0') : std::string(bytes.substr(0, kPngHeadSize));
  const uint64_t width = std::min<uint64_t>(Be32(header, 16), kMaxWidth);
  const uint64_t height = std::min<uint64_t>(Be32(header, 20), kMaxRows);
  const uint64_t picture = 4 * width * height;
  return static_cast<size_t>(picture + 2 * 8 * width + (1 << 20));
}

void Check(std::string_view bytes) {
  SheetFile file;
  Sheet sheet;
  const size_t before = __sanitizer_get_current_allocated_bytes();
  heapPeak = before;
  Fault fault = ReadSheetBytes(bytes, file);
  if (fault == Fault::kNone) fault = DecodeSheet(file, CelDepth::kFitting, sheet);
  if (file.Format == SheetFormat::kPng) {
    Require(heapPeak - before <= PngMemoryBound(bytes), "a PNG's data is unpacked no further than its picture takes");
  }
  DibImage& image = sheet.Indexed;
  if (fault == Fault::kNone && sheet.Why != FullColour::kNo) {
    Require(image.Block == nullptr, "a full-colour sheet keeps no indices");
    CheckFullColour(sheet.Full, sheet.Why);
  } else if (fault == Fault::kNone) {
    CheckLoaded(image);
  } else {
    Require(RefusesSheet(StatusOf(fault)), "a sheet that does not decode ends with one of the sheet's statuses");
    Require(image.Block == nullptr && image.RowTable.empty(), "a sheet that fails keeps nothing");
  }
}

}  // namespace
}  // namespace kisscut::fuzz

// Called by the sanitizer after every allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t) {
  kisscut::fuzz::heapPeak = std::max(kisscut::fuzz::heapPeak, __sanitizer_get_current_allocated_bytes());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kisscut;
  using namespace kisscut::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (bytes.starts_with(std::string_view(reinterpret_cast<const char*>(kPngSignature.data()), kPngSignature.size()))) {
    Check(WithCrcsMended(std::string(bytes)));
  }
  return 0;
}
