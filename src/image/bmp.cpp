// BMP sheets: the reader, which keeps a sheet's headers, colour table and
// rows in file order, and the decoder with every check in order.
//
// The fields of a sheet's file that are read (little-endian; offsets from
// the file's start, the info header's from byte 14):
//
// | offset | size | field | use |
// |---|---|---|---|
// | 2 | 4 | file size, signed | at least 58; the file must be that long |
// | 10 | 4 | pixel-data offset | where the rows start, unless it is 0 or lies inside the headers or table |
// | 14 | 4 | info header size | 12: OS/2 core header; otherwise read as 40 bytes, the table after the whole header |
// | 18 | 2 (core: 2 at 18) | width, low 16 bits, signed | `Lx`, at least 1 |
// | 22 | 2 (core: 2 at 20) | height, low 16 bits, signed | `Ly` is its magnitude, at most 600; negative: rows stored top row first |
// | 28 | 2 (core: 2 at 24) | bits per pixel | 1, 4, 8 or 32 |
// | 30 | 4 (none in core) | compression | 0; 1 (RLE8) at 8 bits, 2 (RLE4) at 4 bits, 3 (bit fields) at 32 |
// | 46 | 2 (none in core) | colours used, low 16 bits, signed | `n_Color` (0: 2, 16 or 256 by the depth), at most 256 |
// | after the info header | 4 × `n_Color` (core: 3 ×) | colour table: blue, green, red, reserved | the palette |
// | pixel rows | `Ly` rows, each padded to 4 bytes | uncompressed: 8, 2 or 1 pixels a byte, the leftmost in the high bits | the picture |
// | pixel rows | up to the size field's end | run-length encoded, bottom row first (below) | the picture |
// | 54 | 16 (header of 56 bytes or more: V3, V4, V5) | red, green, blue, alpha masks | a 32-bit sheet of bit fields |
// | 54 | 12 (40-byte header) | red, green, blue masks, after the header | the same, without alpha |
//
// A 32-bit pixel is four bytes, little-endian; uncompressed, they are blue,
// green, red and alpha, unless every pixel's alpha byte is 0, as editors
// that keep no alpha write it: then every pixel is opaque. So is every pixel
// of bit fields without an alpha mask.
//
// Run-length encoded rows are pairs of bytes: a count above 0 and the
// colour index its pixels take (RLE4: two indices, high half first, taken
// in turn); or 0 and an escape: 0 ends the row, 1 ends the bitmap, 2 moves
// right and up by the next two bytes, 3 to 255 are that many pixels stored
// as they are, padded to an even number of bytes. Pixels no run sets are
// index 0, as editors read them.
#include "image/image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace kisscut {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int32_t kSmallestFileSize = 58;  // file header, 40-byte info header, one colour
constexpr uint32_t kCoreHeaderSize = 12;   // the OS/2 info header
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kMaskedHeaderSize = 56;  // the smallest info header that holds the four masks
constexpr size_t kMasksAt = 40;             // where the masks lie, counted from the info header

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return static_cast<uint32_t>(Le16(p)) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

// The colour count of an info header: its colours-used field when that is
// not 0, otherwise the count its depth implies (0 for depths without a table).
int ColorCount(int16_t coloursUsed, int bitsPerPixel) {
  if (coloursUsed != 0) return coloursUsed;
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Where the parts of a sheet lie and what they hold, as its headers say.
// Only the low 16 bits of width, height and colours used count.
struct DibLayout {
  int width = 0;
  int height = 0;          // negative: the rows are stored top row first
  int rows = 0;
  int stride = 0;          // bytes a row of the picture takes, one pixel a byte
  int storedStride = 0;    // bytes an uncompressed stored row takes
  int bitsPerPixel = 0;
  uint32_t compression = 0;
  bool runLength = false;  // RLE8 or RLE4
  int colours = 0;         // ColorCount
  uint64_t tableAt = 0;    // where the colour table starts, counted from the info header
  uint64_t entrySize = 0;  // bytes a colour table entry takes
  uint64_t tableEnd = 0;
  uint64_t rowsAt = 0;     // where the first stored row starts, counted from the info header
  uint64_t rowsEnd = 0;
  uint64_t blockSize = 0;  // bytes after the file header, as the size field says
  bool fullColour = false;  // 32 bits a pixel
  std::array<uint32_t, 4> masks{};  // a 32-bit pixel's red, green, blue and alpha bits
  uint64_t masksEnd = 0;   // where the masks a 32-bit sheet of bit fields reads end, counted from the info header
};

// A 32-bit sheet's masks: those of its bit fields, which a 40-byte header is
// followed by (its colour table after them) and a longer one holds, or blue,
// green, red and alpha a byte each.
void ReadMasks(const uint8_t* info, uint32_t size, DibLayout& layout) {
  layout.fullColour = layout.bitsPerPixel == 32;
  if (!layout.fullColour) return;
  if (layout.compression != kBitFields) {
    layout.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    return;
  }
  const bool withAlpha = size >= kMaskedHeaderSize;
  layout.masksEnd = kMasksAt + (withAlpha ? 16 : 12);
  if (!withAlpha) layout.tableAt = std::max<uint64_t>(layout.tableAt, layout.masksEnd);
  for (size_t i = 0; i < (withAlpha ? 4u : 3u); ++i) layout.masks[i] = Le32(info + kMasksAt + 4 * i);
}

// True when the masks each are a run of at most 8 bits apart from the
// others, the colours' not empty.
bool MasksFit(const std::array<uint32_t, 4>& masks) {
  uint32_t seen = 0;
  for (size_t i = 0; i < masks.size(); ++i) {
    const uint32_t mask = masks[i];
    if (mask == 0 && i < 3) return false;
    if (mask == 0) continue;
    const uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0 || run > 0xFF || (seen & mask) != 0) return false;
    seen |= mask;
  }
  return true;
}

// The info header's length as kept: 12 for the OS/2 core header, else 40.
size_t KeptInfoHeader(const uint8_t* info) { return Le32(info) == kCoreHeaderSize ? kCoreHeaderSize : kInfoHeaderSize; }

DibLayout ReadLayout(const DibFile& file) {
  const uint8_t* info = file.InfoHeader.data();
  DibLayout layout;
  const uint32_t size = Le32(info);
  int16_t coloursUsed = 0;
  if (size == kCoreHeaderSize) {
    layout.width = static_cast<int16_t>(Le16(info + 4));
    layout.height = static_cast<int16_t>(Le16(info + 6));
    layout.bitsPerPixel = Le16(info + 10);
    layout.tableAt = kCoreHeaderSize;
    layout.entrySize = 3;
  } else {
    layout.width = static_cast<int16_t>(Le16(info + 4));
    layout.height = static_cast<int16_t>(Le16(info + 8));
    layout.bitsPerPixel = Le16(info + 14);
    layout.compression = Le32(info + 16);
    coloursUsed = static_cast<int16_t>(Le16(info + 32));
    layout.tableAt = std::max(size, kInfoHeaderSize);  // other short sizes read as 40
    layout.entrySize = 4;
    ReadMasks(info, size, layout);
  }
  layout.rows = std::abs(layout.height);
  layout.stride = layout.fullColour ? 4 * layout.width : (layout.width + 3) / 4 * 4;
  layout.storedStride = static_cast<int>((int64_t{layout.width} * layout.bitsPerPixel + 31) / 32 * 4);
  layout.runLength = layout.compression == kRle8 || layout.compression == kRle4;
  layout.colours = ColorCount(coloursUsed, layout.bitsPerPixel);
  layout.tableEnd = layout.tableAt + layout.entrySize * static_cast<uint64_t>(std::max(layout.colours, 0));
  // The rows start where the file header says, unless that lies inside the
  // headers or the colour table.
  const uint32_t pixelOffset = Le32(file.FileHeader.data() + 10);
  layout.rowsAt = pixelOffset != 0 && pixelOffset >= kFileHeaderSize + layout.tableEnd
                      ? pixelOffset - kFileHeaderSize
                      : layout.tableEnd;
  // Run-length encoded rows take at least their end mark's two bytes.
  layout.rowsEnd = layout.runLength ? layout.rowsAt + 2
                                    : layout.rowsAt + static_cast<uint64_t>(std::max(layout.storedStride, 0)) *
                                                          static_cast<uint64_t>(layout.rows);
  layout.blockSize = static_cast<uint64_t>(file.FileSize) - kFileHeaderSize;
  return layout;
}

// True for the compressions read at the layout's depth: none, RLE8 at 8
// bits and RLE4 at 4.
bool ReadableCompression(const DibLayout& layout) {
  return layout.compression == 0 || (layout.compression == kRle8 && layout.bitsPerPixel == 8) ||
         (layout.compression == kRle4 && layout.bitsPerPixel == 4) ||
         (layout.compression == kBitFields && layout.fullColour);
}

// The first check of the sheet that fails, or Fault::kNone when all pass;
// `fault` says how a sheet that fails as Fault::kSheetShort is damaged.
Fault CheckLayout(const DibLayout& layout, DibFault& fault) {
  if (layout.rows > kMaxRows) return Fault::kTooTall;
  if (layout.colours > 256) return Fault::kTooManyColours;
  if (layout.bitsPerPixel != 1 && layout.bitsPerPixel != 4 && layout.bitsPerPixel != 8 && !layout.fullColour) {
    return Fault::kNotEightBit;
  }
  if (!ReadableCompression(layout)) return Fault::kCompressed;
  if (layout.width < 1 || layout.rows == 0) return Fault::kBadDimensions;
  if (layout.colours < 0) return Fault::kTooManyColours;
  fault = layout.runLength && layout.height < 0 ? DibFault::kRunLengthTopDown
          : layout.tableEnd > layout.blockSize || layout.rowsEnd > layout.blockSize ? DibFault::kPastSizeField
          : layout.fullColour && !MasksFit(layout.masks)                            ? DibFault::kBadMasks
                                                                                    : DibFault::kNone;
  return fault == DibFault::kNone ? Fault::kNone : Fault::kSheetShort;
}

// Reads a sheet's file part by part, in file order, passing over what is
// not kept, and counts how far it reached.
class PartReader {
 public:
  explicit PartReader(Source& source) : source_(source) {}

  // Reads from where the reader is to `to` (counted after the file header),
  // keeping the bytes from `from` on in `out`. False when the file ends first.
  bool Keep(uint64_t from, uint64_t to, uint8_t* out) {
    if (!PassTo(from)) return false;
    const auto size = static_cast<size_t>(to - from);
    const size_t got = source_.Read(out, size);
    at_ += got;
    return got == size;
  }
  bool PassTo(uint64_t to) {
    const uint64_t passed = source_.Skip(to - at_);
    at_ += passed;
    return at_ == to;
  }
  // Where the reader is, counted after the file header.
  uint64_t At() const { return at_; }
  // Bytes of the file reached, the file header's among them.
  uint64_t Reached() const { return kFileHeaderSize + at_; }

 private:
  Source& source_;
  uint64_t at_ = 0;
};

// Reads uncompressed 1- or 4-bit rows, unpacking each pixel into a byte of
// `rows`. False when the file ends first.
bool ReadPacked(PartReader& reader, const DibLayout& layout, uint8_t* rows) {
  std::array<uint8_t, (kMaxWidth * 4 + 31) / 32 * 4> stored;
  const int bits = layout.bitsPerPixel;
  const int perByte = 8 / bits;
  const auto mask = static_cast<uint8_t>((1 << bits) - 1);
  uint64_t at = layout.rowsAt;
  for (int k = 0; k < layout.rows; ++k, at += static_cast<uint64_t>(layout.storedStride), rows += layout.stride) {
    if (!reader.Keep(at, at + static_cast<uint64_t>(layout.storedStride), stored.data())) return false;
    for (int x = 0; x < layout.width; ++x) {
      const int shift = 8 - bits * (x % perByte + 1);
      rows[x] = static_cast<uint8_t>((stored[static_cast<size_t>(x / perByte)] >> shift) & mask);
    }
  }
  return true;
}

// The bytes of run-length encoded rows, from where they start to the size
// field's end or where the file ends before it, read a buffer at a time.
class RunLengthBytes {
 public:
  RunLengthBytes(PartReader& reader, uint64_t from, uint64_t to) : reader_(reader), next_(from), end_(to) {}

  // The next byte, or -1 when the rows' bytes end.
  int Next() {
    if (at_ == held_ && !Refill()) return -1;
    return buffer_[at_++];
  }

 private:
  bool Refill() {
    if (next_ == end_) return false;
    const uint64_t to = std::min<uint64_t>(end_, next_ + buffer_.size());
    reader_.Keep(next_, to, buffer_.data());
    held_ = static_cast<size_t>(reader_.At() - next_);
    at_ = 0;
    next_ = reader_.At();
    return held_ > 0;
  }

  PartReader& reader_;
  uint64_t next_;  // where the bytes after those in the buffer start, counted after the file header
  uint64_t end_;
  std::array<uint8_t, 4096> buffer_{};
  size_t held_ = 0;  // bytes in the buffer
  size_t at_ = 0;    // the next one's place in it
};

// Sets `pixels` pixels from `out` on to a run of `value`, whose two indices
// RLE4's pixels take in turn, high half first.
void FillRun(uint8_t* out, int pixels, int value, bool four) {
  if (!four) {
    std::memset(out, value, static_cast<size_t>(pixels));
    return;
  }
  for (int i = 0; i < pixels; ++i) out[i] = static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0xF);
}

// Reads `pixels` pixels stored as they are into `out`: a byte a pixel
// (RLE4: two, high half first), padded to an even number of bytes. False
// when the bytes end first.
bool ReadStored(RunLengthBytes& bytes, uint8_t* out, int pixels, bool four) {
  const int stored = four ? (pixels + 1) / 2 : pixels;
  for (int i = 0; i < stored; ++i) {
    const int byte = bytes.Next();
    if (byte < 0) return false;
    if (!four) {
      out[i] = static_cast<uint8_t>(byte);
      continue;
    }
    out[2 * i] = static_cast<uint8_t>(byte >> 4);
    if (2 * i + 1 < pixels) out[2 * i + 1] = static_cast<uint8_t>(byte & 0xF);
  }
  return stored % 2 == 0 || bytes.Next() >= 0;
}

// Decodes run-length encoded rows into `rows`, whose pixels are all 0, as
// stored: bottom row first. The first fault of the rows goes into
// `problem`; a file that ends before its size field is told as short after.
void ReadRunLength(PartReader& reader, const DibLayout& layout, uint8_t* rows, DibProblem& problem) {
  RunLengthBytes bytes(reader, layout.rowsAt, layout.blockSize);
  const bool four = layout.bitsPerPixel == 4;
  int x = 0;
  int row = 0;  // counted as stored, from the bottom
  const auto fault = [&](DibFault what) {
    problem.Fault = what;
    problem.X = x;
    problem.Y = layout.rows - 1 - row;
  };
  for (;;) {
    const int count = bytes.Next();
    const int value = bytes.Next();
    if (value < 0) break;
    if (count == 0 && value == 1) return;  // the end of the bitmap
    if (row == layout.rows) return fault(DibFault::kPastLastRow);
    if (count == 0 && value == 0) {  // the end of the row
      x = 0;
      ++row;
      continue;
    }
    if (count == 0 && value == 2) {
      const int right = bytes.Next();
      const int up = bytes.Next();
      if (up < 0) break;
      if (x + right > layout.width || row + up >= layout.rows) return fault(DibFault::kMovePastPicture);
      x += right;
      row += up;
      continue;
    }
    // A run of `count` pixels of `value`, or `value` pixels stored as they are.
    const int pixels = count > 0 ? count : value;
    if (x + pixels > layout.width) return fault(DibFault::kRunPastRow);
    uint8_t* out = rows + static_cast<size_t>(row) * static_cast<size_t>(layout.stride) + x;
    if (count > 0) {
      FillRun(out, pixels, value, four);
    } else if (!ReadStored(bytes, out, pixels, four)) {
      break;
    }
    x += pixels;
  }
  // Rows that end with the end of the last row need no end mark.
  if (row < layout.rows) fault(DibFault::kNoEndOfBitmap);
}

Fault KeepDib(Source& source, DibFile& file) {
  if (source.Read(file.FileHeader.data(), kFileHeaderSize) < kFileHeaderSize) return Fault::kNoFileHeader;
  file.FileSize = static_cast<int32_t>(Le32(file.FileHeader.data() + 2));
  if (file.FileSize < kSmallestFileSize) return Fault::kSizeBelowMinimum;
  // A file shorter than its size field says it should be.
  const auto shortBy = [&file](uint64_t has) {
    file.Problem = {DibFault::kShort, static_cast<uint64_t>(file.FileSize), has};
    return Fault::kSheetShort;
  };
  // The length on disk is known before anything is read, so a size field
  // the file does not back costs nothing.
  const int64_t length = source.RegularLength();
  if (length < file.FileSize) return shortBy(static_cast<uint64_t>(length));

  // What is kept is read in file order, passing over what is not; a file
  // that ends before one of its parts is short.
  PartReader reader(source);
  uint8_t* const info = file.InfoHeader.data();
  if (!reader.Keep(0, 4, info) || !reader.Keep(4, KeptInfoHeader(info), info + 4)) return shortBy(reader.Reached());
  DibLayout layout = ReadLayout(file);
  // Masks past the size field are not read: the check of the layout tells so.
  if (layout.masksEnd > 0 && layout.masksEnd <= layout.blockSize) {
    if (!reader.Keep(kMasksAt, layout.masksEnd, info + kMasksAt)) return shortBy(reader.Reached());
    layout = ReadLayout(file);
  }
  if (layout.colours >= 0 && layout.colours <= 256 && layout.tableEnd <= layout.blockSize &&
      !reader.Keep(layout.tableAt, layout.tableEnd, file.ColourTable.data())) {
    return shortBy(reader.Reached());
  }
  DibFault fault = DibFault::kNone;
  const Fault found = CheckLayout(layout, fault);
  file.Problem.Fault = fault;
  if (fault == DibFault::kPastSizeField) {
    file.Problem.NeededSize = kFileHeaderSize + std::max(layout.tableEnd, layout.rowsEnd);
    file.Problem.Length = length;
  }
  // The rows are kept only when every check passes; otherwise the decoder
  // tells what is wrong.
  if (found == Fault::kNone) {
    const size_t size = static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.rows);
    const bool asStored = (layout.bitsPerPixel == 8 || layout.fullColour) && !layout.runLength;
    // Unpacked and decoded rows start as 0: the padding, and the pixels no
    // run sets. The block has room for the picture in full colour, for
    // 32-bit cels.
    file.Rows = NewBlock(std::max(size, FullColourBytes(layout.width, layout.rows)), asStored ? 0 : size);
    if (!file.Rows) return Fault::kNoMemory;
    uint8_t* const rows = file.Rows.get();
    if (layout.runLength) {
      ReadRunLength(reader, layout, rows, file.Problem);
    } else if (!(asStored ? reader.Keep(layout.rowsAt, layout.rowsEnd, rows) : ReadPacked(reader, layout, rows))) {
      return shortBy(reader.Reached());
    }
    if (file.Problem.Fault != DibFault::kNone) file.Rows.reset();
  }
  return Fault::kNone;
}

}  // namespace

Fault ReadDib(Source& source, DibFile& file) {
  file = DibFile();
  return KeepDib(source, file);
}

Fault ReadDibBytes(std::string_view bytes, DibFile& file) {
  MemorySource source(bytes);
  return ReadDib(source, file);
}

Fault DecodeDib(DibFile file, DibImage& image) {
  Sheet sheet;
  const Fault status = DecodeDib(std::move(file), CelDepth::kEight, sheet);
  image = std::move(sheet.Indexed);
  return status;
}

namespace {

// The value of the bits of `mask` in `pixel`, spread over 0 to 255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  const uint32_t most = mask >> std::countr_zero(mask);
  return static_cast<uint8_t>(most == 255 ? value : (value * 255 + most / 2) / most);
}

// A 32-bit sheet's stored rows made its pixels in place.
void FullColourRows(const DibLayout& layout, std::unique_ptr<uint8_t[]> rows, RgbaImage& full) {
  full.Lx = full.ALx = layout.width;
  full.Ly = layout.rows;
  full.RowTable.resize(static_cast<size_t>(layout.rows));
  const auto [red, green, blue, alpha] = layout.masks;
  const bool asStored = layout.masks == std::array<uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  bool anyAlpha = false;
  uint8_t* stored = rows.get();
  for (int k = 0; k < layout.rows; ++k, stored += layout.stride) {
    auto* row = reinterpret_cast<Bgra*>(stored);
    full.RowTable[static_cast<size_t>(layout.height < 0 ? k : layout.rows - 1 - k)] = row;
    // Blue, green, red and alpha a byte each, as most editors store them,
    // are the pixels already.
    if (!asStored) {
      for (int x = 0; x < layout.width; ++x) {
        const uint32_t pixel = Le32(stored + 4 * x);
        row[x] = Bgra{Channel(pixel, blue), Channel(pixel, green), Channel(pixel, red),
                      alpha == 0 ? uint8_t{255} : Channel(pixel, alpha)};
      }
    }
    uint8_t alphas = 0;
    for (int x = 0; x < layout.width; ++x) alphas |= row[x].Alpha;
    anyAlpha = anyAlpha || alphas != 0;
  }
  full.Block = std::move(rows);
  if (anyAlpha) return;
  for (int y = 0; y < full.Ly; ++y) {
    for (int x = 0; x < full.Lx; ++x) full.At(x, y).Alpha = 255;
  }
}

}  // namespace

Fault DecodeDib(DibFile file, CelDepth depth, Sheet& sheet) {
  sheet = Sheet();
  const DibLayout layout = ReadLayout(file);
  DibFault fault = DibFault::kNone;
  if (const Fault found = CheckLayout(layout, fault); found != Fault::kNone) return found;
  if (file.Problem.Fault != DibFault::kNone) return Fault::kSheetShort;  // damaged run-length encoded rows

  if (layout.fullColour) {
    FullColourRows(layout, std::move(file.Rows), sheet.Full);
    sheet.Why = FullColour::kAsked;
    if (depth == CelDepth::kThirtyTwo) return Fault::kNone;
    IndexedOf(sheet.Full, depth == CelDepth::kEight, sheet.Indexed, sheet.Why);
    if (sheet.Why == FullColour::kManyColours && depth == CelDepth::kEight) {
      sheet = Sheet();
      return Fault::kTooManyColours;
    }
    if (depth == CelDepth::kEight) sheet.Why = FullColour::kNo;
    return Fault::kNone;
  }
  DibImage& image = sheet.Indexed;
  image.Lx = layout.width;
  image.Ly = layout.rows;
  image.ALx = layout.stride;
  image.n_Color = layout.colours;
  for (int i = 0; i < layout.colours; ++i) {
    const uint8_t* entry = file.ColourTable.data() + layout.entrySize * static_cast<uint64_t>(i);
    image.ColourTable[static_cast<size_t>(i)] = Rgb{entry[2], entry[1], entry[0]};
  }
  // Rows are stored bottom row first unless the height is negative.
  image.RowTable.resize(static_cast<size_t>(layout.rows));
  uint8_t* stored = file.Rows.get();
  for (int k = 0; k < layout.rows; ++k, stored += layout.stride) {
    image.RowTable[static_cast<size_t>(layout.height < 0 ? k : layout.rows - 1 - k)] = stored;
  }
  image.Block = std::move(file.Rows);
  if (depth == CelDepth::kThirtyTwo) {
    sheet.Why = FullColour::kAsked;
    FullColourOf(image, sheet.Full);
  }
  return Fault::kNone;
}

}  // namespace kisscut
