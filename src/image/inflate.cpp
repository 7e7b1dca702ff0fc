// Unpacking a zlib stream (RFC 1950) of deflate blocks (RFC 1951) as it is
// read: stored, fixed and dynamic Huffman blocks, the 32 KiB window kept in
// a buffer of four times that (slid back when full), the Adler-32 of what was unpacked checked at the
// end.
//
// The bits are read from a 64-bit buffer, lowest first, refilled from the
// pieces of input eight bytes at a time where a piece has them. Each Huffman
// code is looked up in a table indexed by its first bits, a second table for
// the longer codes, built anew for each block.
#include <algorithm>
#include <cstring>

#include "image/image.h"

namespace kisscut {

namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the lengths of the code-length code are stored in.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int kMaxCodeLength = 15;
constexpr uint32_t kAdlerModulus = 65521;

// A table entry: the bits its code takes (bits 0-3), what it means
// (bits 4-7), the extra bits that follow it or the bits of its second table
// (bits 8-11), and its value (bits 16-31: a literal byte, a base length or
// distance, or where the second table starts).
enum Op : uint32_t { kLiteral = 0, kBase = 1, kEndOfBlock = 2, kSecondTable = 3, kInvalid = 4 };

constexpr uint32_t Entry(uint32_t bits, Op op, uint32_t extra, uint32_t value) {
  return bits | op << 4 | extra << 8 | value << 16;
}
constexpr uint32_t BitsOf(uint32_t entry) { return entry & 15; }
constexpr uint32_t OpOf(uint32_t entry) { return entry >> 4 & 15; }
constexpr uint32_t ExtraOf(uint32_t entry) { return entry >> 8 & 15; }
constexpr uint32_t ValueOf(uint32_t entry) { return entry >> 16; }

// What a symbol of each code means.
enum class CodeKind : uint8_t { kLiteralLength, kDistance, kCodeLength };

uint32_t SymbolEntry(CodeKind kind, unsigned symbol, unsigned bits) {
  switch (kind) {
    case CodeKind::kLiteralLength:
      if (symbol < 256) return Entry(bits, kLiteral, 0, symbol);
      if (symbol == 256) return Entry(bits, kEndOfBlock, 0, 0);
      if (symbol < 286) return Entry(bits, kBase, kLengthExtra[symbol - 257], kLengthBase[symbol - 257]);
      return Entry(bits, kInvalid, 0, 0);
    case CodeKind::kDistance:
      if (symbol < 30) return Entry(bits, kBase, kDistanceExtra[symbol], kDistanceBase[symbol]);
      return Entry(bits, kInvalid, 0, 0);
    case CodeKind::kCodeLength: break;
  }
  return Entry(bits, kLiteral, 0, symbol);
}

unsigned Reversed(unsigned code, unsigned bits) {
  unsigned reversed = 0;
  for (unsigned i = 0; i < bits; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
  return reversed;
}

// Builds the table of the canonical code of `lengths`; false when the
// lengths give no code: too many codes of some length, or too few to fill
// the code, which only a code of a single one-bit symbol (or none, for
// distances) may be.
bool BuildTable(const uint8_t* lengths, unsigned count, CodeKind kind, std::span<uint32_t> table, unsigned rootBits) {
  unsigned perLength[kMaxCodeLength + 1] = {};
  for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  int left = 1;
  unsigned longest = 0;
  for (unsigned bits = 1; bits <= kMaxCodeLength; ++bits) {
    left = 2 * left - static_cast<int>(perLength[bits]);
    if (left < 0) return false;
    if (perLength[bits] > 0) longest = bits;
  }
  const bool none = longest == 0;
  if (left > 0 && !none && (kind == CodeKind::kCodeLength || longest != 1)) return false;
  if (none && kind != CodeKind::kDistance) return false;

  const unsigned rootSize = 1u << rootBits;
  std::fill_n(table.begin(), rootSize, Entry(0, kInvalid, 0, 0));
  unsigned next[kMaxCodeLength + 1] = {};
  for (unsigned bits = 1, code = 0; bits <= kMaxCodeLength; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  // The longest code under each first `rootBits` bits, for its second table.
  uint16_t reversed[288];
  uint8_t longestUnder[1 << 10] = {};
  for (unsigned s = 0; s < count; ++s) {
    const unsigned bits = lengths[s];
    if (bits == 0) continue;
    reversed[s] = static_cast<uint16_t>(Reversed(next[bits]++, bits));
    if (bits > rootBits) {
      uint8_t& under = longestUnder[reversed[s] & (rootSize - 1)];
      under = std::max<uint8_t>(under, static_cast<uint8_t>(bits));
    }
  }
  size_t end = rootSize;
  for (unsigned prefix = 0; prefix < rootSize; ++prefix) {
    if (longestUnder[prefix] == 0) continue;
    const unsigned subBits = longestUnder[prefix] - rootBits;
    table[prefix] = Entry(rootBits, kSecondTable, subBits, static_cast<uint32_t>(end));
    std::fill_n(table.begin() + static_cast<std::ptrdiff_t>(end), size_t{1} << subBits, Entry(0, kInvalid, 0, 0));
    end += size_t{1} << subBits;
  }
  for (unsigned s = 0; s < count; ++s) {
    const unsigned bits = lengths[s];
    if (bits == 0) continue;
    if (bits <= rootBits) {
      for (unsigned i = reversed[s]; i < rootSize; i += 1u << bits) table[i] = SymbolEntry(kind, s, bits);
      continue;
    }
    const uint32_t second = table[reversed[s] & (rootSize - 1)];
    const unsigned subBits = ExtraOf(second), bitsLeft = bits - rootBits;
    for (unsigned i = reversed[s] >> rootBits; i < 1u << subBits; i += 1u << bitsLeft) {
      table[ValueOf(second) + i] = SymbolEntry(kind, s, bitsLeft);
    }
  }
  return true;
}

// Thirty-two bytes as sixteen 16-bit lanes, each an even byte (its low
// half) and the odd byte after it; and eight 32-bit lanes of sums.
using Pairs16 = uint16_t __attribute__((vector_size(32)));
using Sums8 = uint32_t __attribute__((vector_size(32)));

// The most bytes Adler32 is given at once: no lane of `earlier` below may
// pass 32 bits, and it takes 16 × 255 × n (n - 1) / 2 for n groups.
constexpr size_t kAdlerMost = 1400 * 256;

// Over a group of 512 bytes, taken 32 at a time, the second sum gains 512
// times the first, and byte p of the k-th 32 bytes (k and p from 0) adds
// 32 (16 - k) - p times itself. In a group, lane j of `even` adds bytes 2j
// of each 32 and lane j of `evenBefore` adds, at each k, what lane j of
// `even` held before it, so that it holds each byte 15 - k times; their sum
// holds it 16 - k times. The same for the odd bytes. The groups' lanes are
// added up in 32 bits, `sums[q]` and `before[q]` lane m holding byte
// 4m + q's, and `earlier` adds, at each group, the sums of the groups
// before it, for the 512 times the first sum. No 16-bit lane passes 16 bits
// in a group. Written in whole vectors, for the compilers to build it with
// the widest ones the processor has.
KISSCUT_WIDE_PASS uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const size_t groups = size / 512;
  Sums8 sums[4] = {}, before[4] = {}, earlier[4] = {};
  for (size_t g = 0; g < groups; ++g, data += 512) {
    Pairs16 even{}, odd{}, evenBefore{}, oddBefore{};
    for (size_t k = 0; k < 16; ++k) {
      Pairs16 pairs;
      std::memcpy(&pairs, data + 32 * k, sizeof pairs);
      evenBefore += even;
      oddBefore += odd;
      even += pairs & 0xFF;
      odd += pairs >> 8;
    }
    // Bytes 4m and 4m + 2 are the low and high halves of 32-bit lane m of
    // `even`, 4m + 1 and 4m + 3 those of `odd`.
    for (int q = 0; q < 4; ++q) {
      const Sums8 groupSums = (Sums8)(q % 2 == 0 ? even : odd);
      const Sums8 groupBefore = (Sums8)(q % 2 == 0 ? evenBefore : oddBefore);
      earlier[q] += sums[q];
      if (q < 2) {
        sums[q] += groupSums & 0xFFFF;
        before[q] += groupBefore & 0xFFFF;
      } else {
        sums[q] += groupSums >> 16;
        before[q] += groupBefore >> 16;
      }
    }
  }
  uint64_t sum = 0, weighted = 0;
  for (unsigned q = 0; q < 4; ++q) {
    for (unsigned m = 0; m < 8; ++m) {
      const uint64_t laneSum = sums[q][m], place = 4 * m + q;
      sum += laneSum;
      weighted += 32 * (before[q][m] + laneSum) - place * laneSum + 512 * uint64_t{earlier[q][m]};
    }
  }
  b = (b + 512 * groups * a + weighted) % kAdlerModulus;
  a = (a + sum) % kAdlerModulus;
  size -= 512 * groups;
  // Fewer than 512 bytes left: the sums stay far within 64 bits.
  for (; size > 0; ++data, --size) {
    a += *data;
    b += a;
  }
  return static_cast<uint32_t>(b % kAdlerModulus) << 16 | static_cast<uint32_t>(a % kAdlerModulus);
}

}  // namespace

Inflater::Inflater(InflateInput& input) : input_(input), out_(window_.data()), read_(out_) {}

void Inflater::RefillSlowly() {
  bits_ &= bitCount_ >= 64 ? ~uint64_t{0} : (uint64_t{1} << bitCount_) - 1;
  while (bitCount_ <= 56) {
    if (in_ == inEnd_ && !inputEnded_) {
      // A block's header is read a few bytes at a time, so that a stored
      // block's bytes can be read straight to where they go.
      const std::span<const uint8_t> piece = input_.Next(state_ == State::kBlockStart ? head_ : std::span<uint8_t>());
      in_ = piece.data();
      inEnd_ = in_ + piece.size();
      inputEnded_ = piece.empty();
      continue;
    }
    if (in_ == inEnd_) {
      ++padding_;  // a zero byte past the end, which no code may take
    } else {
      bits_ |= uint64_t{*in_++} << bitCount_;
    }
    bitCount_ += 8;
  }
}

bool Inflater::Fail(InflateFault fault) {
  fault_ = fault;
  state_ = State::kDone;
  return false;
}

uint32_t Inflater::Take(unsigned count) {
  const auto value = static_cast<uint32_t>(bits_ & ((uint64_t{1} << count) - 1));
  bits_ >>= count;
  bitCount_ -= count;
  return value;
}

bool Inflater::PastEnd() const { return bitCount_ < 8 * padding_; }

uint32_t Inflater::Decode(const uint32_t* table, unsigned rootBits) {
  uint32_t entry = table[bits_ & ((1u << rootBits) - 1)];
  if (OpOf(entry) == kSecondTable) {
    Take(rootBits);
    entry = table[ValueOf(entry) + (bits_ & ((1u << ExtraOf(entry)) - 1))];
  }
  Take(BitsOf(entry));
  return entry;
}

bool Inflater::ReadZlibHeader() {
  Refill();
  const uint32_t method = Take(8), flags = Take(8);
  if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  // Deflate with a window of at most 32 KiB, the check bits right, and no
  // preset dictionary (which PNG does not allow).
  if ((method & 15) != 8 || method >> 4 > 7 || (method << 8 | flags) % 31 != 0 || (flags & 0x20) != 0) {
    return Fail(InflateFault::kBadZlibHeader);
  }
  state_ = State::kBlockStart;
  return true;
}

bool Inflater::ReadBlockHeader() {
  Refill();
  last_ = Take(1) != 0;
  const uint32_t type = Take(2);
  if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  if (type == 0) {
    Take(bitCount_ % 8);
    Refill();
    const uint32_t length = Take(16), complement = Take(16);
    if (PastEnd()) return Fail(InflateFault::kEndsEarly);
    if ((length ^ 0xFFFF) != complement) return Fail(InflateFault::kBadStoredLength);
    storedLeft_ = length;
    state_ = State::kStored;
    return true;
  }
  if (type == 1) return FixedTables();
  if (type == 2) return DynamicTables();
  return Fail(InflateFault::kBadBlockType);
}

bool Inflater::FixedTables() {
  uint8_t lengths[288 + 32];
  std::fill_n(lengths, 144, 8);
  std::fill_n(lengths + 144, 112, 9);
  std::fill_n(lengths + 256, 24, 7);
  std::fill_n(lengths + 280, 8, 8);
  std::fill_n(lengths + 288, 32, 5);
  BuildTable(lengths, 288, CodeKind::kLiteralLength, literals_, kLiteralBits);
  BuildTable(lengths + 288, 32, CodeKind::kDistance, distances_, kDistanceBits);
  state_ = State::kHuffman;
  return true;
}

bool Inflater::DynamicTables() {
  Refill();
  const unsigned literalCount = Take(5) + 257, distanceCount = Take(5) + 1, codeLengthCount = Take(4) + 4;
  if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  if (literalCount > 286 || distanceCount > 30) return Fail(InflateFault::kBadCodeLengths);
  uint8_t codeLengths[19] = {};
  for (unsigned i = 0; i < codeLengthCount; ++i) {
    Refill();
    codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(Take(3));
  }
  if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  uint32_t codeLengthTable[1 << 7];
  if (!BuildTable(codeLengths, 19, CodeKind::kCodeLength, codeLengthTable, 7)) {
    return Fail(InflateFault::kBadCodeLengths);
  }
  uint8_t lengths[286 + 30];
  const unsigned total = literalCount + distanceCount;
  for (unsigned i = 0; i < total;) {
    Refill();
    const uint32_t entry = Decode(codeLengthTable, 7);
    if (OpOf(entry) == kInvalid) return Fail(InflateFault::kBadCodeLengths);
    const uint32_t symbol = ValueOf(entry);
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
    } else {
      if (symbol == 16 && i == 0) return Fail(InflateFault::kBadCodeLengths);
      const uint8_t value = symbol == 16 ? lengths[i - 1] : 0;
      const unsigned repeat = symbol == 16 ? 3 + Take(2) : symbol == 17 ? 3 + Take(3) : 11 + Take(7);
      if (i + repeat > total) return Fail(InflateFault::kBadCodeLengths);
      std::fill_n(lengths + i, repeat, value);
      i += repeat;
    }
    if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  }
  // A block without an end has no code for it.
  if (lengths[256] == 0 || !BuildTable(lengths, literalCount, CodeKind::kLiteralLength, literals_, kLiteralBits) ||
      !BuildTable(lengths + literalCount, distanceCount, CodeKind::kDistance, distances_, kDistanceBits)) {
    return Fail(InflateFault::kBadCodeLengths);
  }
  state_ = State::kHuffman;
  return true;
}

bool Inflater::CopyStored(uint8_t* limit) {
  while (storedLeft_ > 0 && out_ < limit) {
    if (bitCount_ >= 8) {
      *out_++ = static_cast<uint8_t>(Take(8));
      if (PastEnd()) return Fail(InflateFault::kEndsEarly);
      --storedLeft_;
      continue;
    }
    bits_ = 0;
    const size_t room = std::min(static_cast<size_t>(storedLeft_), static_cast<size_t>(limit - out_));
    if (in_ == inEnd_) {
      // Asked to read straight to where the bytes go, the input need not
      // have them copied.
      const std::span<const uint8_t> piece = inputEnded_ ? std::span<const uint8_t>() : input_.Next({out_, room});
      if (piece.empty()) return Fail(InflateFault::kEndsEarly);
      if (piece.data() == out_) {
        out_ += piece.size();
        storedLeft_ -= static_cast<uint32_t>(piece.size());
        continue;
      }
      in_ = piece.data();
      inEnd_ = in_ + piece.size();
    }
    const size_t size = std::min(room, static_cast<size_t>(inEnd_ - in_));
    std::memcpy(out_, in_, size);
    out_ += size;
    in_ += size;
    storedLeft_ -= static_cast<uint32_t>(size);
  }
  if (storedLeft_ == 0) state_ = last_ ? State::kAdler : State::kBlockStart;
  return true;
}

bool Inflater::DecodeSymbols(uint8_t* limit) {
  while (out_ < limit) {
    Refill();
    const uint32_t entry = Decode(literals_.data(), kLiteralBits);
    const uint32_t op = OpOf(entry);
    if (op == kLiteral) {
      if (PastEnd()) return Fail(InflateFault::kEndsEarly);
      *out_++ = static_cast<uint8_t>(ValueOf(entry));
      continue;
    }
    if (op != kBase) {
      if (PastEnd()) return Fail(InflateFault::kEndsEarly);
      if (op == kInvalid) return Fail(InflateFault::kBadCode);
      state_ = last_ ? State::kAdler : State::kBlockStart;
      return true;
    }
    const uint32_t length = ValueOf(entry) + Take(ExtraOf(entry));
    const uint32_t distanceEntry = Decode(distances_.data(), kDistanceBits);
    if (OpOf(distanceEntry) != kBase) return Fail(PastEnd() ? InflateFault::kEndsEarly : InflateFault::kBadCode);
    const uint32_t distance = ValueOf(distanceEntry) + Take(ExtraOf(distanceEntry));
    if (PastEnd()) return Fail(InflateFault::kEndsEarly);
    if (distance > static_cast<size_t>(out_ - window_.data())) return Fail(InflateFault::kDistanceTooFar);
    const uint8_t* from = out_ - distance;
    if (distance >= 8) {
      // Eight bytes at a time, each eight already written: up to seven
      // bytes past the match, which the buffer has room for.
      for (uint32_t i = 0; i < length; i += 8) std::memcpy(out_ + i, from + i, 8);
    } else {
      for (uint32_t i = 0; i < length; ++i) out_[i] = from[i];
    }
    out_ += length;
  }
  return true;
}

bool Inflater::ReadAdler() {
  Take(bitCount_ % 8);
  Refill();
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored = stored << 8 | Take(8);
  if (PastEnd()) return Fail(InflateFault::kEndsEarly);
  if (stored != adler_) return Fail(InflateFault::kBadAdler32);
  state_ = State::kDone;
  finished_ = true;
  return true;
}

// Unpacks until the buffer's end or the stream's, adding what it unpacked
// to the Adler-32.
void Inflater::Unpack() {
  if (out_ >= window_.data() + kBuffer) {
    std::memmove(window_.data(), out_ - kWindow, kWindow);
    out_ = window_.data() + kWindow;
    read_ = out_;
  }
  uint8_t* const start = out_;
  uint8_t* const limit = window_.data() + kBuffer;
  static_assert(sizeof window_ <= kAdlerMost);
  bool going = true;
  while (going && out_ < limit && state_ != State::kDone) {
    switch (state_) {
      case State::kZlibHeader: going = ReadZlibHeader(); break;
      case State::kBlockStart: going = ReadBlockHeader(); break;
      case State::kStored: going = CopyStored(limit); break;
      case State::kHuffman: going = DecodeSymbols(limit); break;
      case State::kAdler:
        adler_ = Adler32(adler_, start, static_cast<size_t>(out_ - start));
        ReadAdler();
        return;
      case State::kDone: break;
    }
  }
  adler_ = Adler32(adler_, start, static_cast<size_t>(out_ - start));
}

std::span<const uint8_t> Inflater::Pull(size_t most) {
  if (read_ == out_ && state_ != State::kDone) Unpack();
  const size_t size = std::min(most, static_cast<size_t>(out_ - read_));
  const std::span<const uint8_t> piece(read_, size);
  read_ += size;
  return piece;
}

}  // namespace kisscut
