#include "image/image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kisscut {

namespace {

// Messages, in Shift-JIS.
// メモリが不足しています
constexpr std::string_view kNoMemoryText = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 絵の縦が長過ぎます
constexpr std::string_view kTooTallText = "\x8AG\x82\xCC\x8F" "c\x82\xAA\x92\xB7\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n";
// 数が多過ぎます
constexpr std::string_view kTooManyColorsText = "\x90\x94\x82\xAA\x91\xBD\x89\xDF\x82\xAC\x82\xDC\x82\xB7\n";
// 256色のビットマップのみ対応しています
constexpr std::string_view kNotEightBitText =
    "256\x90" "F\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 無圧縮のビットマップのみ対応しています
constexpr std::string_view kCompressedText =
    "\x96\xB3\x88\xB3\x8Fk\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// 絵の大きさが正しくありません
constexpr std::string_view kBadDimensionsText =
    "\x8AG\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

constexpr size_t kFileHeaderSize = 14;
constexpr int32_t kSmallestFileSize = 58;  // file header, 40-byte info header, one colour
constexpr uint32_t kCoreHeaderSize = 12;   // the OS/2 info header
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return static_cast<uint32_t>(Le16(p)) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

// The fields of the info header that kisscut uses, whichever layout holds them.
struct InfoHeader {
  int16_t width = 0;
  int16_t height = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t compression = 0;
  int16_t colorsUsed = 0;
  uint64_t colorTable = 0;  // block offset of the colour table
  uint64_t entrySize = 0;   // bytes per colour table entry
};

// The block always holds at least 44 bytes, enough for either layout.
InfoHeader ReadInfoHeader(const uint8_t* block) {
  InfoHeader info;
  const uint32_t size = Le32(block);
  if (size == kCoreHeaderSize) {
    info.width = static_cast<int16_t>(Le16(block + 4));
    info.height = static_cast<int16_t>(Le16(block + 6));
    info.bitsPerPixel = Le16(block + 10);
    info.colorTable = kCoreHeaderSize;
    info.entrySize = 3;
    return info;
  }
  // Only the low 16 bits of width, height and colours used count.
  info.width = static_cast<int16_t>(Le16(block + 4));
  info.height = static_cast<int16_t>(Le16(block + 8));
  info.bitsPerPixel = Le16(block + 14);
  info.compression = Le32(block + 16);
  info.colorsUsed = static_cast<int16_t>(Le16(block + 32));
  info.colorTable = std::max(size, kInfoHeaderSize);  // other short sizes read as 40
  info.entrySize = 4;
  return info;
}

// The checks made once the file is in memory, in their order; kLoaded when all pass.
int CheckInfoHeader(const InfoHeader& info, int rows, int colors) {
  if (rows > kMaxRows) {
    ConsoleText(kTooTallText);
    return kTooTall;
  }
  if (colors > 256) {
    ConsoleText(kTooManyColorsText);
    return kTooManyColors;
  }
  if (info.bitsPerPixel != 8) {
    ConsoleText(kNotEightBitText);
    return kNotEightBit;
  }
  if (info.compression != 0) {
    ConsoleText(kCompressedText);
    return kCompressed;
  }
  if (info.width < 1 || rows == 0) {
    ConsoleText(kBadDimensionsText);
    return kBadDimensions;
  }
  if (colors < 0) {
    ConsoleText(kTooManyColorsText);
    return kTooManyColors;
  }
  return kLoaded;
}

}  // namespace

int ColorCount(int16_t colorsUsed, int bitsPerPixel) {
  if (colorsUsed != 0) return colorsUsed;
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int LoadDib(const std::string& DibName, DibImage& image) {
  image = DibImage();
  File file = OpenInput(DibName);
  if (!file.IsOpen()) return kCannotOpen;
  uint8_t fileHeader[kFileHeaderSize];
  if (file.Read(fileHeader, kFileHeaderSize) < kFileHeaderSize) return kNoFileHeader;
  const auto FileSize = static_cast<int32_t>(Le32(fileHeader + 2));
  if (FileSize < kSmallestFileSize) return kSizeBelowMinimum;
  ConsoleText(Printf("FileSize = %ld \n", static_cast<long>(FileSize)));

  // The length on disk is known before any memory is asked for, so a size
  // field the file does not back costs nothing.
  const int64_t length = file.RegularLength();
  if (length >= 0 && length < FileSize) return kFileShort;
  const size_t blockSize = static_cast<size_t>(FileSize) - kFileHeaderSize;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]);
  if (!block) {
    ConsoleText(kNoMemoryText);
    return kNoMemory;
  }
  if (file.Read(block.get(), blockSize) < blockSize) return kFileShort;
  const FileId source = file.Id();
  file.Close();

  const InfoHeader info = ReadInfoHeader(block.get());
  const int rows = std::abs(static_cast<int>(info.height));
  const int colors = ColorCount(info.colorsUsed, info.bitsPerPixel);
  if (const int status = CheckInfoHeader(info, rows, colors); status != kLoaded) return status;

  const int stride = (info.width + 3) / 4 * 4;
  const uint64_t tableEnd = info.colorTable + info.entrySize * static_cast<uint64_t>(colors);
  if (tableEnd > blockSize) return kFileShort;
  // The pixel rows start where the file says, unless that lies inside the
  // headers or the colour table.
  const uint32_t pixelOffset = Le32(fileHeader + 10);
  const uint64_t pixels = pixelOffset != 0 && pixelOffset >= kFileHeaderSize + tableEnd
                              ? pixelOffset - kFileHeaderSize
                              : tableEnd;
  if (pixels + static_cast<uint64_t>(stride) * static_cast<uint64_t>(rows) > blockSize) return kFileShort;

  image.Block = std::move(block);
  image.Lx = info.width;
  image.Ly = rows;
  image.ALx = stride;
  image.n_Color = colors;
  image.Source = source;
  for (int i = 0; i < colors; ++i) {
    const uint8_t* entry = image.Block.get() + info.colorTable + info.entrySize * static_cast<uint64_t>(i);
    image.ColorTable[static_cast<size_t>(i)] = Rgb{entry[2], entry[1], entry[0]};
  }
  ConsoleText(Printf("n_Color  = %d \n", image.n_Color));
  ConsoleText(Printf("Lx       = %d \n", image.Lx));
  ConsoleText(Printf("Ly       = %d \n", image.Ly));
  ConsoleText(Printf("ALx = %d \n", image.ALx));

  // Rows are stored bottom row first unless the height is negative.
  image.RowTable.resize(static_cast<size_t>(rows));
  uint8_t* stored = image.Block.get() + pixels;
  for (int k = 0; k < rows; ++k, stored += stride) {
    image.RowTable[static_cast<size_t>(info.height < 0 ? k : rows - 1 - k)] = stored;
  }
  return kLoaded;
}

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101u;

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

void NormalizeBackground(DibImage& image) {
  const uint8_t back = image.Pixel(0, 0);
  image.BackColor = back;
  const int lastX = image.Lx - 1;
  const int lastY = image.Ly - 1;
  std::memset(image.Row(0), back, static_cast<size_t>(image.Lx));
  std::memset(image.Row(lastY), back, static_cast<size_t>(image.Lx));
  for (int y = 1; y < lastY; ++y) {
    image.Pixel(0, y) = back;
    image.Pixel(lastX, y) = back;
  }
  if (back == 0) return;
  for (int y = 0; y <= lastY; ++y) ExchangeWithZero(image.Row(y), image.Lx, back);
}

}  // namespace kisscut
