// Bitmap input: a sheet's source in memory, the choice between a BMP and a
// PNG, a picture turned between colour indices and full colour, the
// word-at-a-time row searches and background normalisation.
#include "image/image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace kisscut {

size_t MemorySource::Read(void* data, size_t size) {
  const size_t got = std::min(size, bytes_.size());
  if (got > 0) std::memcpy(data, bytes_.data(), got);
  bytes_.remove_prefix(got);
  return got;
}

uint64_t MemorySource::Skip(uint64_t size) {
  const auto skipped = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size()));
  bytes_.remove_prefix(skipped);
  return skipped;
}

namespace {

// A source whose first bytes have been read already: they are read again
// first, then the rest of the source.
class Reread final : public Source {
 public:
  Reread(std::span<const uint8_t> first, Source& rest) : first_(first), rest_(rest) {}
  size_t Read(void* data, size_t size) override {
    const size_t again = std::min(size, first_.size());
    if (again > 0) std::memcpy(data, first_.data(), again);
    first_ = first_.subspan(again);
    return again + (size > again ? rest_.Read(static_cast<uint8_t*>(data) + again, size - again) : 0);
  }
  uint64_t Skip(uint64_t size) override {
    const auto again = static_cast<size_t>(std::min<uint64_t>(size, first_.size()));
    first_ = first_.subspan(again);
    return again + (size > again ? rest_.Skip(size - again) : 0);
  }
  int64_t RegularLength() const override { return rest_.RegularLength(); }

 private:
  std::span<const uint8_t> first_;
  Source& rest_;
};

}  // namespace

Fault ReadSheet(Source& source, SheetFile& file) {
  file = SheetFile();
  std::array<uint8_t, kPngSignature.size()> start{};
  const size_t got = source.Read(start.data(), start.size());
  if (got == start.size() && start == kPngSignature) {
    file.Format = SheetFormat::kPng;
    return ReadPng(source, file.Png);
  }
  Reread bmp(std::span(start.data(), got), source);
  return ReadDib(bmp, file.Dib);
}

Fault ReadSheetBytes(std::string_view bytes, SheetFile& file) {
  MemorySource source(bytes);
  return ReadSheet(source, file);
}

Fault DecodeSheet(SheetFile& file, DibImage& image) {
  return file.Format == SheetFormat::kPng ? DecodePng(file.Png, image) : DecodeDib(std::move(file.Dib), image);
}

Fault DecodeSheet(SheetFile& file, CelDepth depth, Sheet& sheet) {
  return file.Format == SheetFormat::kPng ? DecodePng(file.Png, depth, sheet)
                                          : DecodeDib(std::move(file.Dib), depth, sheet);
}

void FullColourOf(DibImage& image, RgbaImage& full) {
  std::array<Bgra, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb& rgb = image.ColourTable[i];
    colours[i] = Bgra{rgb.Blue, rgb.Green, rgb.Red, static_cast<uint8_t>(image.Transparent[i] ? 0 : 255)};
  }
  TurnFullColour(image, colours, full);
}

void TurnFullColour(DibImage& indexed, const std::array<Bgra, 256>& colours, RgbaImage& full, int rows) {
  uint8_t* const block = indexed.Block.get();
  const auto width = static_cast<size_t>(indexed.Lx);
  const auto stride = static_cast<size_t>(indexed.ALx);
  // Rows in the order they lie in the block. A pixel's index lies at or
  // before the first byte of its colour, so going from the last pixel back,
  // each index is read before a colour is written over it.
  for (size_t k = static_cast<size_t>(rows < 0 ? indexed.Ly : rows); k-- > 0;) {
    const uint8_t* from = block + k * stride;
    uint8_t* to = block + 4 * k * width;
    for (size_t x = width; x-- > 0;) std::memcpy(to + 4 * x, &colours[from[x]], sizeof(Bgra));
  }
  full = RgbaImage();
  full.Lx = full.ALx = indexed.Lx;
  full.Ly = indexed.Ly;
  full.RowTable.resize(indexed.RowTable.size());
  for (size_t y = 0; y < full.RowTable.size(); ++y) {
    const auto k = static_cast<size_t>(indexed.RowTable[y] - block) / stride;
    full.RowTable[y] = reinterpret_cast<Bgra*>(block + 4 * k * width);
  }
  full.Block = std::move(indexed.Block);
  indexed = DibImage();
}

void IndexedOf(RgbaImage& full, bool always, DibImage& indexed, FullColour& why) {
  why = FullColour::kNo;
  indexed = DibImage();
  ColourNumbers numbers;
  for (int y = 0; y < full.Ly; ++y) {
    for (int x = 0; x < full.Lx; ++x) {
      const Bgra pixel = full.At(x, y);
      if (pixel.Alpha != 0 && pixel.Alpha != 255) why = FullColour::kTranslucent;
      const uint32_t key = ColourKey(pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha);
      bool added = false;
      const int number = numbers.NumberOf(key, added);
      if (number < 0) {
        why = FullColour::kManyColours;
        return;
      }
      if (added) {
        indexed.ColourTable[static_cast<size_t>(number)] = Rgb{pixel.Red, pixel.Green, pixel.Blue};
        indexed.Transparent[static_cast<size_t>(number)] = key == 0;
      }
    }
  }
  if (why != FullColour::kNo && !always) {
    indexed = DibImage();
    return;
  }
  // The numbers written over the colours, in the order the rows lie in the
  // block: a pixel's number lies at or before the first byte of its colour,
  // which is read before.
  uint8_t* const block = full.Block.get();
  const auto width = static_cast<size_t>(full.Lx);
  const size_t stride = (width + 3) / 4 * 4;
  indexed.Lx = full.Lx;
  indexed.Ly = full.Ly;
  indexed.ALx = static_cast<int>(stride);
  indexed.n_Color = numbers.Count();
  indexed.RowTable.resize(full.RowTable.size());
  for (size_t k = 0; k < full.RowTable.size(); ++k) {
    const Bgra* from = reinterpret_cast<const Bgra*>(block + 4 * k * width);
    uint8_t* to = block + k * stride;
    for (size_t x = 0; x < width; ++x) {
      const Bgra pixel = from[x];
      bool added = false;
      to[x] = static_cast<uint8_t>(numbers.NumberOf(ColourKey(pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha), added));
    }
    std::memset(to + width, 0, stride - width);
  }
  for (size_t y = 0; y < full.RowTable.size(); ++y) {
    const auto k = static_cast<size_t>(reinterpret_cast<uint8_t*>(full.RowTable[y]) - block) / (4 * width);
    indexed.RowTable[y] = block + k * stride;
  }
  indexed.Block = std::move(full.Block);
  full = RgbaImage();
}

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kEveryPixel = 0x0000000100000001u;

// A full-colour pixel's four bytes as one value, for comparing.
uint32_t PixelWord(Bgra pixel) {
  uint32_t word;
  std::memcpy(&word, &pixel, sizeof word);
  return word;
}

uint64_t LoadWord(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Offsets in memory of the first and the last byte of `word` that is not 0.
int FirstByteSet(uint64_t word) {
  return (std::endian::native == std::endian::little ? std::countr_zero(word) : std::countl_zero(word)) / 8;
}
int LastByteSet(uint64_t word) {
  return 7 - (std::endian::native == std::endian::little ? std::countl_zero(word) : std::countr_zero(word)) / 8;
}

// Every pixel that is 0 becomes `back` and every pixel that is `back` becomes
// 0; `back` is not 0, so no pixel is both.
void ExchangeWithZero(uint8_t* row, int count, uint8_t back) {
  const Pixels16 backs = Pixels16{} + back;
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const Pixels16 pixels = LoadPixels16(row + x);
    const Pixels16 either = SameLanes(pixels, Pixels16{}) | SameLanes(pixels, backs);
    StorePixels16(row + x, pixels ^ (either & backs));
  }
  for (; x < count; ++x) {
    if (row[x] == 0) {
      row[x] = back;
    } else if (row[x] == back) {
      row[x] = 0;
    }
  }
}

// Makes each pixel of `row` that shows nothing or is of the colour
// `backWord` 0, eight at a time.
KISSCUT_WIDE_PASS void ZeroBackground(Bgra* row, size_t count, uint32_t backWord) {
  auto* bytes = reinterpret_cast<uint8_t*>(row);
  const uint32_t alphaBits = PixelWord(Bgra{0, 0, 0, 255});
  size_t x = 0;
  for (; x + 8 <= count; x += 8) {
    FullPixels8 pixels;
    std::memcpy(&pixels, bytes + 4 * x, sizeof pixels);
    pixels &= ~((FullPixels8)((pixels & alphaBits) == 0) | (FullPixels8)(pixels == backWord));
    std::memcpy(bytes + 4 * x, &pixels, sizeof pixels);
  }
  for (; x < count; ++x) {
    const uint32_t pixel = PixelWord(row[x]);
    if ((pixel & alphaBits) == 0 || pixel == backWord) row[x] = Bgra{};
  }
}

// The new index of each index when `back` and every `hidden` one become 0
// and 0, unless it is hidden, takes `back`'s place.
std::array<uint8_t, 256> ZeroForBackground(uint8_t back, const std::array<bool, 256>& hidden) {
  std::array<uint8_t, 256> to{};
  for (size_t i = 0; i < to.size(); ++i) to[i] = hidden[i] || i == back ? 0 : i == 0 ? back : static_cast<uint8_t>(i);
  return to;
}

void Renumber(uint8_t* row, int count, const std::array<uint8_t, 256>& to) {
  for (int x = 0; x < count; ++x) row[x] = to[row[x]];
}

}  // namespace

int FirstPixelNot(const uint8_t* row, int from, int to, uint8_t value) {
  const uint64_t pattern = kEveryByte * value;
  int x = from;
  // Two words alone, as the run of a frame's side or the gap between two
  // small frames usually ends in them; then four words at a time while all
  // of them match, so that long stretches of background cost little; then
  // word by word to the one that differs.
  for (int word = 0; word < 2 && x + 8 <= to; ++word, x += 8) {
    const uint64_t differ = LoadWord(row + x) ^ pattern;
    if (differ != 0) return x + FirstByteSet(differ);
  }
  for (; x + 32 <= to; x += 32) {
    const uint64_t differ = (LoadWord(row + x) ^ pattern) | (LoadWord(row + x + 8) ^ pattern) |
                            (LoadWord(row + x + 16) ^ pattern) | (LoadWord(row + x + 24) ^ pattern);
    if (differ != 0) break;
  }
  for (; x + 8 <= to; x += 8) {
    const uint64_t differ = LoadWord(row + x) ^ pattern;
    if (differ != 0) return x + FirstByteSet(differ);
  }
  for (; x < to; ++x) {
    if (row[x] != value) return x;
  }
  return to;
}

int LastPixelNot(const uint8_t* row, int from, int to, uint8_t value) {
  const uint64_t pattern = kEveryByte * value;
  int x = to;  // columns from `from` to x - 1 are still to be searched
  if (x - 8 >= from) {
    const uint64_t differ = LoadWord(row + x - 8) ^ pattern;
    if (differ != 0) return x - 8 + LastByteSet(differ);
    x -= 8;
  }
  for (; x - 32 >= from; x -= 32) {
    const uint64_t differ = (LoadWord(row + x - 32) ^ pattern) | (LoadWord(row + x - 24) ^ pattern) |
                            (LoadWord(row + x - 16) ^ pattern) | (LoadWord(row + x - 8) ^ pattern);
    if (differ != 0) break;
  }
  for (; x - 8 >= from; x -= 8) {
    const uint64_t differ = LoadWord(row + x - 8) ^ pattern;
    if (differ != 0) return x - 8 + LastByteSet(differ);
  }
  for (; x > from; --x) {
    if (row[x - 1] != value) return x - 1;
  }
  return from - 1;
}

int FirstPixelNot(const Bgra* row, int from, int to, Bgra value) {
  // Two pixels a word: a word that differs holds the pixel.
  const uint64_t pattern = PixelWord(value) * kEveryPixel;
  int x = from;
  for (; x + 8 <= to; x += 8) {
    const auto* at = reinterpret_cast<const uint8_t*>(row + x);
    const uint64_t differ = (LoadWord(at) ^ pattern) | (LoadWord(at + 8) ^ pattern) | (LoadWord(at + 16) ^ pattern) |
                            (LoadWord(at + 24) ^ pattern);
    if (differ != 0) break;
  }
  for (; x < to; ++x) {
    if (PixelWord(row[x]) != PixelWord(value)) return x;
  }
  return to;
}

int LastPixelNot(const Bgra* row, int from, int to, Bgra value) {
  const uint64_t pattern = PixelWord(value) * kEveryPixel;
  int x = to;  // columns from `from` to x - 1 are still to be searched
  for (; x - 8 >= from; x -= 8) {
    const auto* at = reinterpret_cast<const uint8_t*>(row + x - 8);
    const uint64_t differ = (LoadWord(at) ^ pattern) | (LoadWord(at + 8) ^ pattern) | (LoadWord(at + 16) ^ pattern) |
                            (LoadWord(at + 24) ^ pattern);
    if (differ != 0) break;
  }
  for (; x > from; --x) {
    if (PixelWord(row[x - 1]) != PixelWord(value)) return x - 1;
  }
  return from - 1;
}

void NormalizeBackground(RgbaImage& image) {
  const Bgra back = image.At(0, 0);
  image.Background = back;
  image.BackTransparent = back.Alpha == 0;
  const int lastX = image.Lx - 1;
  const int lastY = image.Ly - 1;
  for (int y = 0; y <= lastY; ++y) {
    Bgra* row = image.Row(y);
    ZeroBackground(row, static_cast<size_t>(image.Lx), PixelWord(back));
    row[0] = row[lastX] = Bgra{};
    if (y == 0 || y == lastY) std::fill(row, row + image.Lx, Bgra{});
  }
}

void NormalizeBackground(DibImage& image) {
  const uint8_t back = image.Pixel(0, 0);
  image.BackColor = back;
  image.BackTransparent = image.Transparent[back];
  const int lastX = image.Lx - 1;
  const int lastY = image.Ly - 1;
  std::memset(image.Row(0), back, static_cast<size_t>(image.Lx));
  std::memset(image.Row(lastY), back, static_cast<size_t>(image.Lx));
  for (int y = 1; y < lastY; ++y) {
    image.Pixel(0, y) = back;
    image.Pixel(lastX, y) = back;
  }
  std::array<bool, 256> hidden = image.Transparent;
  hidden[back] = false;
  if (std::find(hidden.begin(), hidden.end(), true) != hidden.end()) {
    const std::array<uint8_t, 256> to = ZeroForBackground(back, hidden);
    for (int y = 0; y <= lastY; ++y) Renumber(image.Row(y), image.Lx, to);
    return;
  }
  if (back == 0) return;
  for (int y = 0; y <= lastY; ++y) ExchangeWithZero(image.Row(y), image.Lx, back);
}

}  // namespace kisscut
