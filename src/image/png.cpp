// PNG sheets: reading the chunks a picture is made of one at a time,
// checking their order, lengths and checksums as they come, unpacking the
// picture data as it is read and unfiltering it a row at a time into a row
// sink; the sink that makes the same picture a BMP gives, indices kept or
// colours numbered, or every pixel as painted when they do not fit 8 bits.
//
// A PNG file is its signature and then chunks, each a 4-byte big-endian
// length, a 4-letter type, the data and a CRC of type and data. Only IHDR
// (first), PLTE (before IDAT), tRNS (after PLTE, before IDAT), the IDAT
// chunks (one after another) and IEND (last) are read; every other chunk is
// passed over unread, except an unknown critical one (its type's first
// letter upper case), which the picture would need.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "image/image.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace kisscut {

namespace {

constexpr uint32_t kLongestChunk = 0x7FFFFFFF;  // the most data PNG allows a chunk, and the widest and tallest picture
// A chunk's data is read this much at a time.
constexpr size_t kReadPiece = size_t{1} << 15;

// The colour types.
constexpr int kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6;

using ChunkType = std::array<char, 4>;

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

constexpr ChunkType Type(const char (&name)[5]) { return {name[0], name[1], name[2], name[3]}; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A critical chunk's type begins with an upper-case letter.
bool IsCritical(const ChunkType& type) { return type[0] >= 'A' && type[0] <= 'Z'; }

bool IsRead(const ChunkType& type) {
  return type == Type("IHDR") || type == Type("PLTE") || type == Type("tRNS") || type == Type("IDAT") ||
         type == Type("IEND");
}

Fault Damaged(PngProblem& problem, PngFault fault, ChunkType chunk = {}) {
  problem.Fault = fault;
  problem.Chunk = chunk;
  return Fault::kPngDamaged;
}

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// One step of the CRC-32 (polynomial 0xEDB88320, reflected: bit 31 is x^0,
// bit 0 x^31): the remainder times x.
constexpr uint32_t TimesX(uint32_t c) { return c & 1 ? 0xEDB88320u ^ c >> 1 : c >> 1; }

// Table 0 steps the CRC one byte; table k steps a byte followed by k zero
// bytes.
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = TimesX(c);
    tables[0][n] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (size_t n = 0; n < 256; ++n) tables[k][n] = tables[0][tables[k - 1][n] & 0xFF] ^ tables[k - 1][n] >> 8;
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

// The CRC without its complements, eight bytes a step with a table for each.
uint32_t CrcByTables(uint32_t crc, const uint8_t* data, size_t size) {
  for (; size >= 8; data += 8, size -= 8) {
    const uint32_t low = crc ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24);
    crc = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][low >> 8 & 0xFF] ^ kCrcTables[5][low >> 16 & 0xFF] ^ kCrcTables[4][low >> 24] ^
          kCrcTables[3][data[4]] ^ kCrcTables[2][data[5]] ^ kCrcTables[1][data[6]] ^ kCrcTables[0][data[7]];
  }
  for (; size > 0; ++data, --size) crc = kCrcTables[0][(crc ^ *data) & 0xFF] ^ crc >> 8;
  return crc;
}

#if defined(__x86_64__)
// x^n mod the polynomial, reflected as the CRC is.
constexpr long long PowerOfX(int n) {
  uint32_t c = 0x80000000u;
  for (int i = 0; i < n; ++i) c = TimesX(c);
  return c;
}

using Words2 = long long __attribute__((vector_size(16)));

Words2 Load(const uint8_t* data) {
  Words2 words;
  std::memcpy(&words, data, sizeof words);
  return words;
}

// The CRC sixteen bytes a step by carry-less multiplication. Sixteen bytes
// loaded in order are a polynomial of degree 127 (bit i of the register
// the coefficient of x^(127 - i)): its first eight bytes H, times x^64, and
// its last eight L. Followed by n more bits, it is x^n times itself, which
// has the remainder of H x^(n + 64) + L x^n; a product of a 64-bit H and a
// 32-bit remainder stands 33 bits lower in the register than its place, so
// H is multiplied by x^(n + 64 - 33) mod the polynomial and L by
// x^(n - 33) (`factors`).
__attribute__((target("pclmul,sse2"))) Words2 Followed(Words2 sum, Words2 factors) {
  return __builtin_ia32_pclmulqdq128(sum, factors, 0x00) ^ __builtin_ia32_pclmulqdq128(sum, factors, 0x11);
}

// Four sums, of every fourth sixteen bytes, each followed by the other
// three's 512 bits, then made one; the sixteen bytes left at the end have
// the remainder of the whole, which the tables finish.
__attribute__((target("pclmul,sse2"))) uint32_t CrcByProducts(uint32_t crc, const uint8_t* data, size_t size) {
  if (size < 64) return CrcByTables(crc, data, size);
  constexpr long long kBy128[2] = {PowerOfX(128 + 64 - 33), PowerOfX(128 - 33)};
  constexpr long long kBy512[2] = {PowerOfX(512 + 64 - 33), PowerOfX(512 - 33)};
  const Words2 by128 = {kBy128[0], kBy128[1]}, by512 = {kBy512[0], kBy512[1]};
  Words2 sums[4] = {Load(data), Load(data + 16), Load(data + 32), Load(data + 48)};
  sums[0][0] ^= crc;  // the CRC so far, taken in with the first four bytes
  for (data += 64, size -= 64; size >= 64; data += 64, size -= 64) {
    for (int i = 0; i < 4; ++i) sums[i] = Followed(sums[i], by512) ^ Load(data + 16 * i);
  }
  Words2 sum = sums[0];
  for (int i = 1; i < 4; ++i) sum = Followed(sum, by128) ^ sums[i];
  for (; size >= 16; data += 16, size -= 16) sum = Followed(sum, by128) ^ Load(data);
  uint8_t rest[16];
  std::memcpy(rest, &sum, sizeof rest);
  return CrcByTables(CrcByTables(0, rest, sizeof rest), data, size);
}
#endif

}  // namespace

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data) {
#if defined(__x86_64__)
  static const bool products = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) != 0;
  }();
  if (products) return ~CrcByProducts(~crc, data.data(), data.size());
#endif
  return ~CrcByTables(~crc, data.data(), data.size());
}

namespace {

// The CRC-32 of a chunk's type and data.
class Crc {
 public:
  void Add(const uint8_t* data, size_t size) { value_ = Crc32(value_, {data, size}); }
  uint32_t Value() const { return value_; }

 private:
  uint32_t value_ = 0;
};

// Whether `depth` bits a sample is one a PNG of `colourType` may have; its
// samples a pixel in `channels`.
bool DepthFits(int colourType, int depth, int& channels) {
  switch (colourType) {
    case kGrey: channels = 1; return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kIndexed: channels = 1; return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kRgb: channels = 3; return depth == 8 || depth == 16;
    case kGreyAlpha: channels = 2; return depth == 8 || depth == 16;
    case kRgba: channels = 4; return depth == 8 || depth == 16;
    default: return false;
  }
}

// ---------------------------------------------------------------- reading

// The chunks read so far, for the order they must come in.
struct ChunkOrder {
  bool palette = false;       // PLTE
  bool transparency = false;  // tRNS
  bool data = false;          // IDAT
  bool dataEnded = false;     // a chunk of another type after IDAT
};

// The fault of a read chunk of `type` coming after `order` in a PNG of
// `colourType`, or kNone; `concerned` is the chunk the fault is told of.
// Records the chunk in `order`.
PngFault Place(const ChunkType& type, int colourType, ChunkOrder& order, ChunkType& concerned) {
  concerned = type;
  const bool grey = colourType == kGrey || colourType == kGreyAlpha;
  const bool alpha = colourType == kGreyAlpha || colourType == kRgba;
  const bool indexed = colourType == kIndexed;
  if (type == Type("IHDR")) return PngFault::kChunkOutOfPlace;
  if (type == Type("PLTE")) {
    if (order.palette || order.data || grey) return PngFault::kChunkOutOfPlace;
    order.palette = true;
  } else if (type == Type("tRNS")) {
    if (order.transparency || order.data || alpha || (indexed && !order.palette)) return PngFault::kChunkOutOfPlace;
    order.transparency = true;
  } else if (type == Type("IDAT")) {
    if (order.dataEnded) return PngFault::kChunkOutOfPlace;
    order.data = true;
  } else if (!order.data || (indexed && !order.palette)) {  // IEND
    concerned = order.data ? Type("PLTE") : Type("IDAT");
    return PngFault::kChunkMissing;
  }
  return PngFault::kNone;
}

// Whether a PLTE or tRNS chunk of `length` bytes fits a picture of
// `colourType` whose palette has `paletteEntries`: whole entries, 1 to 256
// of them; a transparency for each palette entry at most, or for the one
// colour of a grey (2 bytes) or RGB (6 bytes) picture.
bool LengthFits(const ChunkType& type, uint32_t length, int colourType, uint32_t paletteEntries) {
  if (type == Type("PLTE")) return length % 3 == 0 && length >= 3 && length <= 3 * 256;
  if (type != Type("tRNS")) return true;
  switch (colourType) {
    case kGrey: return length == 2;
    case kRgb: return length == 6;
    default: return length <= paletteEntries;
  }
}

// ---------------------------------------------------------------- unpacking rows

// Each Adam7 pass's first column and row, and its steps across and down.
constexpr int kPassStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
constexpr int kPassStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};

int PassCount(int length, int start, int step) { return length > start ? (length - start + step - 1) / step : 0; }

size_t RowBytes(const PngInfo& info, int pixels) {
  return (static_cast<size_t>(pixels) * static_cast<size_t>(info.Channels * info.Depth) + 7) / 8;
}

// Where byte `i` of a row as stored goes in the row: the same place, or,
// for RGBA rows of 8 bits put blue first, that of the same sample of the
// pixel with its red and blue swapped.
struct AsStored {
  size_t operator()(size_t i) const { return i; }
};
struct BlueFirst {
  size_t operator()(size_t i) const { return (i & 1) != 0 ? i : i ^ 2; }
};

// Copies `pixels` RGBA pixels of 8 bits from `in` to `out` blue first.
KISSCUT_WIDE_PASS void CopyBlueFirst(const uint8_t* in, uint8_t* out, size_t pixels) {
  size_t i = 0;
  for (; i + 8 <= pixels; i += 8) {
    // Red and blue are the low bytes of a word's two halves.
    FullPixels8 words;
    std::memcpy(&words, in + 4 * i, sizeof words);
    words = (words & 0xFF00FF00u) | ((words << 16 | words >> 16) & 0x00FF00FFu);
    std::memcpy(out + 4 * i, &words, sizeof words);
  }
  for (; i < pixels; ++i) {
    const uint8_t* sample = in + 4 * i;
    uint8_t* to = out + 4 * i;
    to[0] = sample[2], to[1] = sample[1], to[2] = sample[0], to[3] = sample[3];
  }
}

// Bytes `from` to `to` - 1 of a row not filtered, from `in` into `row`.
void CopyUnfiltered(const uint8_t* in, uint8_t* row, size_t from, size_t to, AsStored) {
  std::memcpy(row + from, in, to - from);
}
void CopyUnfiltered(const uint8_t* in, uint8_t* row, size_t from, size_t to, BlueFirst place) {
  // A pixel the piece splits, at either end, a byte at a time.
  const size_t whole = std::min(to, (from + 3) / 4 * 4);
  for (size_t i = from; i < whole; ++i) row[place(i)] = in[i - from];
  const size_t pixels = (to - whole) / 4;
  CopyBlueFirst(in + (whole - from), row + whole, pixels);
  for (size_t i = whole + 4 * pixels; i < to; ++i) row[place(i)] = in[i - from];
}

// Unfilters bytes `from` to `to` - 1 of a row from `in` into `row`, below
// `previous` (zeros for a pass's first row), both in the order `place`
// gives; the row's first `pixel` bytes, of its first pixel, have none to
// their left.
template <typename Place>
void Unfilter(uint8_t filter, const uint8_t* in, uint8_t* row, const uint8_t* previous, size_t from, size_t to,
              size_t pixel, Place place) {
  const auto paeth = [](int left, int up, int upLeft) {
    const int guess = left + up - upLeft;
    const int toLeft = std::abs(guess - left), toUp = std::abs(guess - up), toUpLeft = std::abs(guess - upLeft);
    return toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
  };
  const size_t first = std::clamp(pixel, from, to);  // the first byte with one to its left
  // The byte `i` unfilters to from what it was stored as.
  const auto add = [&](size_t i, unsigned prediction) {
    row[place(i)] = static_cast<uint8_t>(in[i - from] + prediction);
  };
  const auto left = [&](size_t i) { return row[place(i) - pixel]; };
  const auto up = [&](size_t i) { return previous[place(i)]; };
  const auto upLeft = [&](size_t i) { return previous[place(i) - pixel]; };
  switch (filter) {
    case 0: CopyUnfiltered(in, row, from, to, place); break;
    case 1:
      CopyUnfiltered(in, row, from, first, place);
      for (size_t i = first; i < to; ++i) add(i, left(i));
      break;
    case 2:
      for (size_t i = from; i < to; ++i) add(i, up(i));
      break;
    case 3:
      for (size_t i = from; i < first; ++i) add(i, up(i) >> 1);
      for (size_t i = first; i < to; ++i) add(i, (left(i) + up(i)) >> 1);
      break;
    default:
      for (size_t i = from; i < first; ++i) add(i, up(i));
      for (size_t i = first; i < to; ++i) add(i, static_cast<unsigned>(paeth(left(i), up(i), upLeft(i))));
      break;
  }
}

// Unpacks the picture data into rows, unfilters them and hands them to the
// sink: the current row and the one above held, in the sink's picture
// where it takes rows as they are.
class RowReader {
 public:
  RowReader(const PngInfo& info, InflateInput& input, PngRowSink& sink, PngProblem& problem)
      : info_(info), sink_(sink), problem_(problem), inflater_(new (std::nothrow) Inflater(input)) {}

  Fault Read() {
    const size_t widest = RowBytes(info_, info_.Width);
    rows_[0].reset(new (std::nothrow) uint8_t[widest]);
    rows_[1].reset(new (std::nothrow) uint8_t[widest]);
    if (!inflater_ || !rows_[0] || !rows_[1]) return Fault::kNoMemory;
    if (const Fault found = sink_.Start(info_, problem_); found != Fault::kNone) return found;
    if (!info_.Interlaced) {
      if (const Fault found = ReadPass({0, 0, 0, 1, info_.Width}, 1, info_.Height); found != Fault::kNone) return found;
    }
    for (int pass = 0; info_.Interlaced && pass < 7; ++pass) {
      const int width = PassCount(info_.Width, kPassStart[pass][0], kPassStep[pass][0]);
      const int height = PassCount(info_.Height, kPassStart[pass][1], kPassStep[pass][1]);
      if (width == 0) continue;
      const PngRowPlace first{pass + 1, kPassStart[pass][1], kPassStart[pass][0], kPassStep[pass][0], width};
      if (const Fault found = ReadPass(first, kPassStep[pass][1], height); found != Fault::kNone) return found;
    }
    // Not a byte more, and the stream's end with its checksum right.
    if (!inflater_->Pull(1).empty() || !inflater_->Finished()) return DataDamaged();
    return sink_.Finish();
  }

 private:
  Fault DataDamaged() { return Damaged(problem_, PngFault::kBadCompressedData, Type("IDAT")); }

  Fault ReadPass(PngRowPlace place, int step, int rows) {
    const size_t size = RowBytes(info_, place.Count);
    const size_t pixel = std::max<size_t>(1, static_cast<size_t>(info_.Channels * info_.Depth) / 8);
    std::memset(rows_[1].get(), 0, size);
    const uint8_t* previous = rows_[1].get();
    size_t own = 0;  // of the two rows, the one the next row goes to when the sink does not take it
    bool aboveTaken = false;  // the sink took the row above in place
    for (int y = 0; y < rows; ++y, place.Y += step) {
      const PngRowRoom room = sink_.RowInPlace(place);
      uint8_t* row = room.Row;
      if (row == nullptr) {
        row = rows_[own].get();
        own ^= 1;
      } else if (y > 0 && !aboveTaken) {
        // The first row the sink takes: the one above is read from where
        // the sink put it, in the same order.
        previous = sink_.RowInPlace({place.Pass, place.Y - step, place.X, place.Step, place.Count}).Row;
      }
      aboveTaken = room.Row != nullptr;
      const std::span<const uint8_t> led = inflater_->Pull(1);
      if (led.empty() || led[0] > 4) return DataDamaged();
      const uint8_t filter = led[0];
      for (size_t done = 0; done < size;) {
        const std::span<const uint8_t> piece = inflater_->Pull(size - done);
        if (piece.empty()) return DataDamaged();
        const size_t end = done + piece.size();
        if (room.BlueFirst) {
          Unfilter(filter, piece.data(), row, previous, done, end, pixel, BlueFirst());
        } else {
          Unfilter(filter, piece.data(), row, previous, done, end, pixel, AsStored());
        }
        done = end;
      }
      if (const Fault found = sink_.Row(row, place); found != Fault::kNone) return found;
      previous = row;
    }
    return Fault::kNone;
  }

  const PngInfo& info_;
  PngRowSink& sink_;
  PngProblem& problem_;
  std::unique_ptr<Inflater> inflater_;
  std::array<std::unique_ptr<uint8_t[]>, 2> rows_;  // rows the sink does not take, the first of a pass above zeros
};

// ---------------------------------------------------------------- reading chunks

struct Chunk {
  ChunkType type{};
  uint32_t length = 0;
};

// Reads a PNG's bytes in file order, the chunks one at a time, and counts
// how far it reached; gives the picture data to the row reader in pieces.
class PngReader : public InflateInput {
 public:
  PngReader(Source& source, PngFile& file, PngRowSink& sink)
      : source_(source), file_(file), sink_(sink), length_(source.RegularLength()) {}

  // Reads the header and the chunks up to IEND.
  Fault Read() {
    piece_.reset(new (std::nothrow) uint8_t[kReadPiece]);
    if (!piece_) return Fault::kNoMemory;
    const Fault found = ReadHeader();
    return found == Fault::kNone ? ReadChunks() : found;
  }

  const PngProblem& DecodeProblem() const { return decodeProblem_; }


  // The next piece of the picture data, through the IDAT chunks that follow
  // one another, read into `room` where there is one; empty after the last,
  // or at a fault of the file (kept for Read to return).
  std::span<const uint8_t> Next(std::span<uint8_t> room) override {
    uint8_t* const to = room.empty() ? piece_.get() : room.data();
    const size_t most = room.empty() ? kReadPiece : room.size();
    while (fault_ == Fault::kNone && !dataEnded_) {
      if (dataLeft_ > 0) {
        const auto size = static_cast<uint32_t>(std::min<size_t>(dataLeft_, most));
        if (const Fault found = ReadPiece(to, size); found != Fault::kNone) {
          fault_ = found;
          break;
        }
        dataLeft_ -= size;
        return {to, size};
      }
      if (const Fault found = CheckCrc(Type("IDAT")); found != Fault::kNone) {
        fault_ = found;
        break;
      }
      if (const Fault found = NextChunk(next_); found != Fault::kNone) {
        fault_ = found;
        break;
      }
      if (next_.type != Type("IDAT")) {
        dataEnded_ = true;
        break;
      }
      StartChunk(next_);
      dataLeft_ = next_.length;
    }
    return {};
  }

 private:
  Fault ReadHeader() {
    uint8_t head[kPngHeadSize - kPngSignature.size()];
    const size_t got = source_.Read(head, sizeof head);
    at_ += got;
    if (got < sizeof head) return Fault::kNoFileHeader;
    const uint8_t* data = head + 8;
    PngInfo& info = info_;
    const uint32_t width = Be32(data), height = Be32(data + 4);
    info.Depth = data[8];
    info.ColourType = data[9];
    info.Interlaced = data[12] == 1;
    if (Be32(head) != 13 || std::memcmp(head + 4, "IHDR", 4) != 0 || width == 0 || height == 0 ||
        width > kLongestChunk || height > kLongestChunk || !DepthFits(info.ColourType, info.Depth, info.Channels) ||
        data[10] != 0 || data[11] != 0 || data[12] > 1) {
      return Damaged(file_.Problem, PngFault::kBadHeader);
    }
    Crc crc;
    crc.Add(head + 4, 17);
    if (crc.Value() != Be32(head + 21)) return Damaged(file_.Problem, PngFault::kBadCrc, Type("IHDR"));
    if (height > static_cast<uint32_t>(kMaxRows)) return Fault::kTooTall;
    if (width > static_cast<uint32_t>(kMaxWidth)) return Fault::kBadDimensions;
    info.Width = static_cast<int>(width);
    info.Height = static_cast<int>(height);
    info.PaletteAlpha.fill(255);
    return Fault::kNone;
  }

  Fault ReadChunks() {
    Chunk chunk;
    if (const Fault found = NextChunk(chunk); found != Fault::kNone) return found;
    for (;;) {
      StartChunk(chunk);
      if (chunk.type == Type("IDAT")) {
        if (const Fault found = ReadPictureData(chunk); found != Fault::kNone) return found;
        chunk = next_;
        continue;
      }
      if (const Fault found = ReadData(chunk); found != Fault::kNone) return found;
      if (chunk.type == Type("IEND")) return Fault::kNone;
      if (const Fault found = NextChunk(chunk); found != Fault::kNone) return found;
    }
  }

  // Reads the frames of chunks until one that is read, passing over the
  // others, and checks that one's place and length.
  Fault NextChunk(Chunk& chunk) {
    for (;;) {
      uint8_t frame[8];
      const size_t got = source_.Read(frame, sizeof frame);
      at_ += got;
      if (got < sizeof frame) return Damaged(file_.Problem, PngFault::kTruncated);
      chunk.length = Be32(frame);
      std::memcpy(chunk.type.data(), frame + 4, 4);
      if (chunk.length > kLongestChunk || !std::all_of(chunk.type.begin(), chunk.type.end(), IsLetter)) {
        return Damaged(file_.Problem, PngFault::kBadChunk);
      }
      const uint64_t rest = uint64_t{chunk.length} + 4;  // the data and the CRC
      if (at_ + rest > static_cast<uint64_t>(length_)) return Damaged(file_.Problem, PngFault::kTruncated);
      if (order_.data && chunk.type != Type("IDAT")) order_.dataEnded = true;
      if (IsRead(chunk.type)) break;
      if (IsCritical(chunk.type)) return Damaged(file_.Problem, PngFault::kUnknownCriticalChunk, chunk.type);
      const uint64_t passed = source_.Skip(rest);
      at_ += passed;
      if (passed < rest) return Damaged(file_.Problem, PngFault::kTruncated);
    }
    ChunkType concerned;
    if (const PngFault fault = Place(chunk.type, info_.ColourType, order_, concerned); fault != PngFault::kNone) {
      return Damaged(file_.Problem, fault, concerned);
    }
    if (!LengthFits(chunk.type, chunk.length, info_.ColourType, static_cast<uint32_t>(info_.PaletteEntries))) {
      return Damaged(file_.Problem, PngFault::kBadChunkLength, chunk.type);
    }
    return Fault::kNone;
  }

  // The CRC covers the type and the data.
  void StartChunk(const Chunk& chunk) {
    crc_ = Crc();
    crc_.Add(reinterpret_cast<const uint8_t*>(chunk.type.data()), 4);
  }

  Fault ReadPiece(uint8_t* to, size_t size) {
    const size_t got = source_.Read(to, size);
    at_ += got;
    if (got < size) return Damaged(file_.Problem, PngFault::kTruncated);
    crc_.Add(to, size);
    return Fault::kNone;
  }

  Fault CheckCrc(const ChunkType& type) {
    uint8_t stored[4];
    const size_t got = source_.Read(stored, sizeof stored);
    at_ += got;
    if (got < sizeof stored) return Damaged(file_.Problem, PngFault::kTruncated);
    return crc_.Value() == Be32(stored) ? Fault::kNone : Damaged(file_.Problem, PngFault::kBadCrc, type);
  }

  // Reads a chunk other than IDAT, keeping what PLTE and tRNS say.
  Fault ReadData(const Chunk& chunk) {
    for (uint32_t left = chunk.length; left > 0;) {
      const auto size = static_cast<uint32_t>(std::min<size_t>(left, kReadPiece));
      if (const Fault found = ReadPiece(piece_.get(), size); found != Fault::kNone) return found;
      left -= size;
    }
    if (const Fault found = CheckCrc(chunk.type); found != Fault::kNone) return found;
    const uint8_t* data = piece_.get();
    if (chunk.type == Type("PLTE")) {
      info_.PaletteEntries = static_cast<int>(chunk.length / 3);
      for (int i = 0; i < info_.PaletteEntries; ++i) info_.Palette[static_cast<size_t>(i)] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
    } else if (chunk.type == Type("tRNS") && info_.ColourType == kIndexed) {
      std::copy_n(data, chunk.length, info_.PaletteAlpha.begin());
    } else if (chunk.type == Type("tRNS")) {
      info_.HasKey = true;
      for (uint32_t i = 0; i < chunk.length / 2; ++i) info_.Key[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    }
    return Fault::kNone;
  }

  // Reads the IDAT chunks from the first, unpacking them into rows, and
  // the frame of the chunk after them into next_. A fault of the file
  // found in them is returned; one of decoding is kept in file_.Decoded
  // and the rest of the data read through for the file's faults.
  Fault ReadPictureData(const Chunk& first) {
    dataLeft_ = first.length;
    {
      RowReader rows(info_, *this, sink_, decodeProblem_);
      file_.Decoded = rows.Read();
    }
    while (!Next({}).empty()) {
    }
    return fault_;
  }

  Source& source_;
  PngFile& file_;
  PngRowSink& sink_;
  const int64_t length_;  // the file's
  uint64_t at_ = kPngSignature.size();
  PngInfo info_;
  ChunkOrder order_;
  std::unique_ptr<uint8_t[]> piece_;  // a piece of a chunk's data
  Crc crc_;
  uint32_t dataLeft_ = 0;  // of the IDAT chunk being read
  bool dataEnded_ = false;  // at the chunk after the IDAT chunks
  Fault fault_ = Fault::kNone;  // of the file, in the IDAT chunks
  Chunk next_;
  PngProblem decodeProblem_;  // why the decoding failed
};

// ---------------------------------------------------------------- the sheet's picture

// Sample `i` of a row, `depth` bits each, packed from the first byte's
// highest bit; 16-bit ones big-endian.
unsigned SampleAt(const uint8_t* row, size_t i, unsigned depth) {
  if (depth == 16) return static_cast<unsigned>(row[2 * i] << 8 | row[2 * i + 1]);
  if (depth == 8) return row[i];
  const size_t bit = i * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// A sample as 8 bits: a 16-bit one rounded, a shorter grey level spread
// over 0 to 255.
uint8_t Eight(unsigned sample, unsigned depth) {
  if (depth == 8) return static_cast<uint8_t>(sample);
  return static_cast<uint8_t>(depth == 16 ? (sample * 255 + 32767) / 65535 : sample * 255 / ((1u << depth) - 1));
}

struct PixelColour {
  Rgb rgb;
  uint8_t alpha;
  uint32_t key;  // the colour and its alpha; 0 for every fully transparent pixel
};

PixelColour ColourAt(const uint8_t* row, size_t pixel, const PngInfo& info) {
  const auto channels = static_cast<unsigned>(info.Channels);
  const auto depth = static_cast<unsigned>(info.Depth);
  unsigned sample[4] = {};
  for (unsigned c = 0; c < channels; ++c) sample[c] = SampleAt(row, pixel * channels + c, depth);
  const bool grey = info.ColourType == kGrey || info.ColourType == kGreyAlpha;
  const Rgb rgb = grey ? Rgb{Eight(sample[0], depth), Eight(sample[0], depth), Eight(sample[0], depth)}
                       : Rgb{Eight(sample[0], depth), Eight(sample[1], depth), Eight(sample[2], depth)};
  // A grey or RGB picture's tRNS chunk names the samples of one colour that
  // shows nothing.
  const bool withAlpha = info.ColourType == kGreyAlpha || info.ColourType == kRgba;
  const bool keyed = info.HasKey && sample[0] == info.Key[0] &&
                     (grey || (sample[1] == info.Key[1] && sample[2] == info.Key[2]));
  const auto alpha = static_cast<uint8_t>(keyed ? 0 : withAlpha ? Eight(sample[channels - 1], depth) : 255);
  return {rgb, alpha, ColourKey(rgb.Red, rgb.Green, rgb.Blue, alpha)};
}

bool Translucent(unsigned alpha) { return alpha != 0 && alpha != 255; }

Bgra Painted(const Rgb& rgb, uint8_t alpha) { return {rgb.Blue, rgb.Green, rgb.Red, alpha}; }

// The sheet's picture from a PNG's rows: an indexed PNG's indices as
// stored, any other's colours numbered as first met, until a 257th colour
// turns the picture into every pixel as painted. Rows of an interlaced PNG
// come pass by pass, so the first pixel of each colour (its place and, for
// the transparent colour, its RGB) is kept and the numbers put in the order
// of those places at the end; so is the first index past the palette.
class IndexSink : public PngRowSink {
 public:
  Fault Start(const PngInfo& info, PngProblem& problem) override {
    info_ = &info;
    problem_ = &problem;
    // Room for every pixel as painted, so that the indices turn into it in place.
    const size_t room = FullColourBytes(info.Width, info.Height);
    if (!MakeGrid(info.Width, info.Height, (info.Width + 3) / 4 * 4, picture_, room)) return Fault::kNoMemory;
    if (info.ColourType == kIndexed) {
      for (int i = 0; i < info.PaletteEntries; ++i) {
        const auto n = static_cast<size_t>(i);
        picture_.ColourTable[n] = info.Palette[n];
        picture_.Transparent[n] = info.PaletteAlpha[n] == 0;  // tRNS
        colours_[n] = Painted(info.Palette[n], info.PaletteAlpha[n]);
      }
      picture_.n_Color = info.PaletteEntries;
    }
    return Fault::kNone;
  }

  // An indexed PNG's rows of 8 bits, not interlaced, are the picture's;
  // so are RGBA rows of 8 bits, blue first, once the picture is in full
  // colour.
  PngRowRoom RowInPlace(const PngRowPlace& place) override {
    if (info_->Depth != 8 || info_->Interlaced) return {};
    if (info_->ColourType == kIndexed) return {picture_.Row(place.Y), false};
    if (info_->ColourType == kRgba && full_.Block) return {reinterpret_cast<uint8_t*>(full_.Row(place.Y)), true};
    return {};
  }

  Fault Row(const uint8_t* row, const PngRowPlace& place) override {
    if (info_->ColourType == kIndexed) return CopyIndices(row, place);
    return full_.Block ? CopyColours(row, place, 0) : NumberColours(row, place);
  }

  Fault Finish() override {
    if (info_->ColourType == kIndexed) {
      if (firstPastPalette_ == kNowhere) {
        FindTranslucent();
        return Fault::kNone;
      }
      const int x = static_cast<int>(firstPastPalette_ % static_cast<uint32_t>(info_->Width));
      const int y = static_cast<int>(firstPastPalette_ / static_cast<uint32_t>(info_->Width));
      *problem_ = {PngFault::kIndexPastPalette, {}, x, y, picture_.At(x, y), info_->PaletteEntries};
      return Fault::kPngDamaged;
    }
    if (!full_.Block) PutInOrder();
    return Fault::kNone;
  }

  // What the rows made, once they are all in.
  void Give(PngFile& file) {
    file.Picture = std::move(picture_);
    file.Colours = colours_;
    file.Translucent = translucent_;
    file.Full = std::move(full_);
  }

 private:
  static constexpr uint32_t kNowhere = std::numeric_limits<uint32_t>::max();

  uint32_t PlaceOf(int x, int y) const { return static_cast<uint32_t>(y) * static_cast<uint32_t>(info_->Width) + static_cast<uint32_t>(x); }

  Fault CopyIndices(const uint8_t* row, const PngRowPlace& place) {
    uint8_t* const to = picture_.Row(place.Y);
    const auto count = static_cast<size_t>(place.Count);
    uint8_t highest = 0;
    if (info_->Depth == 8 && place.Step == 1) {
      if (row != to) std::memcpy(to, row, count);
      for (size_t i = 0; i < count; ++i) highest = std::max(highest, row[i]);
    } else {
      for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<uint8_t>(SampleAt(row, i, static_cast<unsigned>(info_->Depth)));
        to[place.X + static_cast<int>(i) * place.Step] = index;
        highest = std::max(highest, index);
      }
    }
    if (highest < info_->PaletteEntries) return Fault::kNone;
    for (size_t i = 0; i < count; ++i) {
      const int x = place.X + static_cast<int>(i) * place.Step;
      if (to[x] >= info_->PaletteEntries) {
        firstPastPalette_ = std::min(firstPastPalette_, PlaceOf(x, place.Y));
        break;
      }
    }
    return Fault::kNone;
  }

  // Whether a pixel is of a partly transparent palette entry.
  void FindTranslucent() {
    std::array<bool, 256> partly{};
    bool any = false;
    for (int i = 0; i < info_->PaletteEntries; ++i) {
      partly[static_cast<size_t>(i)] = Translucent(info_->PaletteAlpha[static_cast<size_t>(i)]);
      any = any || partly[static_cast<size_t>(i)];
    }
    for (int y = 0; any && !translucent_ && y < picture_.Ly; ++y) {
      const uint8_t* row = picture_.Row(y);
      translucent_ = std::any_of(row, row + picture_.Lx, [&partly](uint8_t index) { return partly[index]; });
    }
  }

  Fault NumberColours(const uint8_t* row, const PngRowPlace& place) {
    for (int i = 0; i < place.Count; ++i) {
      const PixelColour colour = ColourAt(row, static_cast<size_t>(i), *info_);
      bool added = false;
      // Neighbours are often of one colour.
      const int number = colour.key == lastKey_ && lastNumber_ >= 0 ? lastNumber_ : numbers_.NumberOf(colour.key, added);
      lastKey_ = colour.key;
      lastNumber_ = number;
      if (number < 0) {
        MakeFull(place.Y);
        return CopyColours(row, place, i);
      }
      const int x = place.X + i * place.Step;
      const uint32_t at = PlaceOf(x, place.Y);
      const auto n = static_cast<size_t>(number);
      if (added) {
        picture_.Transparent[n] = colour.key == 0;
        translucent_ = translucent_ || Translucent(colour.alpha);
      }
      // The colour's entry holds the RGB of its first pixel, also for the
      // transparent ones.
      if (added || at < firstPlace_[n]) {
        firstPlace_[n] = at;
        picture_.ColourTable[n] = colour.rgb;
        colours_[n] = Painted(colour.rgb, colour.alpha);
      }
      picture_.At(x, place.Y) = static_cast<uint8_t>(number);
    }
    return Fault::kNone;
  }

  // From the 257th colour on every pixel as painted: those met so far from
  // their numbers, in the indices' place (the rows above `y` alone when
  // every row comes whole).
  void MakeFull(int y) { TurnFullColour(picture_, colours_, full_, info_->Interlaced ? -1 : y + 1); }

  Fault CopyColours(const uint8_t* row, const PngRowPlace& place, int from) {
    Bgra* const to = full_.Row(place.Y);
    // 8-bit RGB and RGBA rows that name no transparent colour are their
    // samples in another order, copied many at a time.
    const bool plain = info_->Depth == 8 && !info_->HasKey && place.Step == 1;
    if (plain && info_->ColourType == kRgba) {
      // Taken in place, the row is in the picture already.
      if (row != reinterpret_cast<const uint8_t*>(to)) {
        auto* const into = reinterpret_cast<uint8_t*>(to + place.X + from);
        CopyBlueFirst(row + 4 * from, into, static_cast<size_t>(place.Count - from));
      }
      return Fault::kNone;
    }
    if (plain && info_->ColourType == kRgb) {
      for (int i = from; i < place.Count; ++i) {
        const uint8_t* sample = row + 3 * i;
        to[place.X + i] = Bgra{sample[2], sample[1], sample[0], 255};
      }
      return Fault::kNone;
    }
    for (int i = from; i < place.Count; ++i) {
      const PixelColour colour = ColourAt(row, static_cast<size_t>(i), *info_);
      to[place.X + i * place.Step] = Painted(colour.rgb, colour.alpha);
    }
    return Fault::kNone;
  }

  // Numbers the colours in the order of their first pixels.
  void PutInOrder() {
    const int colours = numbers_.Count();
    picture_.n_Color = colours;
    if (std::is_sorted(firstPlace_.begin(), firstPlace_.begin() + colours)) return;
    std::array<uint8_t, 256> byPlace{};
    for (int i = 0; i < colours; ++i) byPlace[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::sort(byPlace.begin(), byPlace.begin() + colours,
              [this](uint8_t a, uint8_t b) { return firstPlace_[a] < firstPlace_[b]; });
    std::array<uint8_t, 256> renumbered{};
    std::array<Rgb, 256> table{};
    std::array<bool, 256> transparent{};
    std::array<Bgra, 256> painted{};
    for (int rank = 0; rank < colours; ++rank) {
      const uint8_t was = byPlace[static_cast<size_t>(rank)];
      renumbered[was] = static_cast<uint8_t>(rank);
      table[static_cast<size_t>(rank)] = picture_.ColourTable[was];
      transparent[static_cast<size_t>(rank)] = picture_.Transparent[was];
      painted[static_cast<size_t>(rank)] = colours_[was];
    }
    picture_.ColourTable = table;
    picture_.Transparent = transparent;
    colours_ = painted;
    for (int y = 0; y < picture_.Ly; ++y) {
      uint8_t* row = picture_.Row(y);
      for (int x = 0; x < picture_.Lx; ++x) row[x] = renumbered[row[x]];
    }
  }

  DibImage picture_;
  RgbaImage full_;
  std::array<Bgra, 256> colours_{};  // each number's colour and alpha
  bool translucent_ = false;
  const PngInfo* info_ = nullptr;
  PngProblem* problem_ = nullptr;
  uint32_t firstPastPalette_ = kNowhere;
  ColourNumbers numbers_;
  uint32_t lastKey_ = 0;
  int lastNumber_ = -1;  // the number of lastKey_, -1 before the first pixel
  std::array<uint32_t, 256> firstPlace_{};
};

// More than 256 colours, asked for 8-bit cels: counts them all, for the
// message, in the place of the picture, which is then let go.
Fault CountColours(PngFile& file) {
  Bgra* const first = file.Full.Row(0);
  Bgra* const last = first + static_cast<size_t>(file.Full.Lx) * static_cast<size_t>(file.Full.Ly);
  const auto key = [](const Bgra& p) { return ColourKey(p.Red, p.Green, p.Blue, p.Alpha); };
  std::for_each(first, last, [](Bgra& p) { p = p.Alpha == 0 ? Bgra{} : p; });
  std::sort(first, last, [&key](const Bgra& a, const Bgra& b) { return key(a) < key(b); });
  file.Problem.Colours = static_cast<int>(std::unique(first, last) - first);
  file.Full = RgbaImage();
  return Fault::kTooManyColours;
}

}  // namespace

Fault ReadPngRows(Source& source, PngFile& file, PngRowSink& sink) {
  file = PngFile();
  PngReader reader(source, file, sink);
  const Fault found = reader.Read();
  file.FileSize = source.RegularLength();
  if (found == Fault::kNone && file.Decoded != Fault::kNone) file.Problem = reader.DecodeProblem();
  if (found != Fault::kNone) file.Decoded = found;
  return found;
}

Fault ReadPng(Source& source, PngFile& file) {
  IndexSink sink;
  const Fault found = ReadPngRows(source, file, sink);
  if (file.Decoded == Fault::kNone) sink.Give(file);
  return found;
}

Fault DecodePng(PngFile& file, CelDepth depth, Sheet& sheet) {
  sheet = Sheet();
  if (file.Decoded != Fault::kNone) return file.Decoded;
  if (file.Full.Block) {
    if (depth == CelDepth::kEight) return CountColours(file);
    sheet.Why = depth == CelDepth::kThirtyTwo ? FullColour::kAsked : FullColour::kManyColours;
    sheet.Full = std::move(file.Full);
    return Fault::kNone;
  }
  // Asked for 8-bit cels, a partly transparent pixel is a colour of its own.
  const FullColour why = depth == CelDepth::kThirtyTwo                   ? FullColour::kAsked
                         : depth == CelDepth::kFitting && file.Translucent ? FullColour::kTranslucent
                                                                           : FullColour::kNo;
  DibImage& indexed = file.Picture;
  if (why == FullColour::kNo) {
    sheet.Indexed = std::move(indexed);
    return Fault::kNone;
  }
  TurnFullColour(indexed, file.Colours, sheet.Full);
  sheet.Why = why;
  return Fault::kNone;
}

Fault DecodePng(PngFile& file, DibImage& image) {
  Sheet sheet;
  const Fault status = DecodePng(file, CelDepth::kEight, sheet);
  image = std::move(sheet.Indexed);
  return status;
}

}  // namespace kisscut
