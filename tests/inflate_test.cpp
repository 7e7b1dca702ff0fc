// Unpacking zlib streams as they come: a table of streams written bit by bit
// here (stored, fixed and dynamic Huffman blocks, matches up to the window's
// far end, and every way a stream can be wrong), each unpacked from its
// whole bytes and from pieces of one byte and of a few.
#include <gtest/gtest.h>

#include "image/image.h"

namespace kisscut::test {
namespace {

// Bits written lowest first, as deflate packs them.
class Bits {
 public:
  Bits& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit(value >> i & 1);
    return *this;
  }
  // A Huffman code, its highest bit first.
  Bits& Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit(code >> i & 1);
    return *this;
  }
  Bits& Align() {
    while (used_ != 0) PutBit(0);
    return *this;
  }
  Bits& Bytes(std::string_view bytes) {
    Align();
    bytes_ += bytes;
    return *this;
  }
  std::string Done() { return Align().bytes_; }

 private:
  void PutBit(uint32_t bit) {
    if (used_ == 0) bytes_.push_back('\0');
    bytes_.back() = static_cast<char>(bytes_.back() | bit << used_);
    used_ = (used_ + 1) % 8;
  }
  std::string bytes_;
  int used_ = 0;
};

uint32_t Adler32(std::string_view data) {
  uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::string Be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A zlib stream of `blocks` whose checksum is that of `data`.
std::string Zlib(const std::string& blocks, std::string_view data) { return "\x78\x01" + blocks + Be32(Adler32(data)); }

// The fixed codes (RFC 1951, 3.2.6).
void FixedLiteral(Bits& bits, uint8_t byte) {
  if (byte < 144) {
    bits.Code(0x30 + byte, 8);
  } else {
    bits.Code(0x190 + byte - 144, 9);
  }
}
void FixedEnd(Bits& bits) { bits.Code(0, 7); }
// Length 3 to 10 (symbols 257 to 264, no extra bits) or 258 (symbol 285).
void FixedMatch(Bits& bits, int length, int distanceCode, uint32_t extra, int extraBits) {
  if (length == 258) {
    bits.Code(0xC5, 8);
  } else {
    bits.Code(static_cast<uint32_t>(length - 2), 7);
  }
  bits.Code(static_cast<uint32_t>(distanceCode), 5).Put(extra, extraBits);
}

std::string StoredBlock(std::string_view data, bool last) {
  Bits bits;
  bits.Put(last, 1).Put(0, 2).Align();
  const auto length = static_cast<uint32_t>(data.size());
  bits.Put(length, 16).Put(~length & 0xFFFF, 16).Bytes(data);
  return bits.Done();
}

// The canonical codes of `lengths`.
std::vector<uint32_t> Canonical(const std::vector<int>& lengths) {
  std::vector<uint32_t> codes(lengths.size());
  uint32_t code = 0;
  for (int length = 1; length <= 15; code <<= 1, ++length) {
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == length) codes[s] = code++;
    }
  }
  return codes;
}

// A dynamic block's header: the code lengths of `literals` and `distances`
// (each list as long as it is stored) written with a code-length code of
// sixteen 4-bit codes (symbols 0 to 15).
struct Dynamic {
  std::vector<int> literals;
  std::vector<int> distances;
};

constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

Bits& DynamicHeader(Bits& bits, const Dynamic& codes) {
  bits.Put(static_cast<uint32_t>(codes.literals.size() - 257), 5).Put(static_cast<uint32_t>(codes.distances.size() - 1), 5);
  bits.Put(15, 4);  // all 19 code-length code lengths
  for (const int symbol : kCodeLengthOrder) bits.Put(symbol < 16 ? 4 : 0, 3);
  for (const int length : codes.literals) bits.Code(static_cast<uint32_t>(length), 4);
  for (const int length : codes.distances) bits.Code(static_cast<uint32_t>(length), 4);
  return bits;
}

// Lengths of 286 literal and length codes: those of `given`, no others.
std::vector<int> Lengths(size_t count, std::vector<std::pair<int, int>> given) {
  std::vector<int> lengths(count, 0);
  for (auto [symbol, length] : given) lengths[static_cast<size_t>(symbol)] = length;
  return lengths;
}

// "ab", then a match of 3 at distance 2: "ababa", in a dynamic block whose
// codes are a, b, the end and length 3 of 2 bits each, distances 1 and 2 of
// one bit each.
const Dynamic kAbCodes{Lengths(258, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}}), {1, 1}};

std::string DynamicAbab(const Dynamic& codes = kAbCodes) {
  Bits bits;
  bits.Put(1, 1).Put(2, 2);
  DynamicHeader(bits, codes);
  const std::vector<uint32_t> literal = Canonical(codes.literals);
  const std::vector<uint32_t> distance = Canonical(codes.distances);
  bits.Code(literal['a'], 2).Code(literal['b'], 2).Code(literal[257], 2).Code(distance[1], 1).Code(literal[256], 2);
  return Zlib(bits.Done(), "ababa");
}

// Bytes that repeat only every 251.
std::string Pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i % 251);
  return data;
}

// `before` bytes in stored blocks, then a match of 258 at the farthest
// distance, 32768 (code 29, 13 extra bits 8191).
std::string FarthestMatch(size_t before, std::string& data) {
  data = Pattern(before);
  std::string blocks;
  for (size_t at = 0; at < before; at += 65535) blocks += StoredBlock(std::string_view(data).substr(at, 65535), false);
  Bits bits;
  bits.Put(1, 1).Put(1, 2);
  FixedMatch(bits, 258, 29, 8191, 13);
  FixedEnd(bits);
  if (before >= 32768) data += data.substr(before - 32768, 258);
  return Zlib(blocks + bits.Done(), data);
}

struct InflateCase {
  std::string name;
  std::string stream;
  std::string unpacked;  // what it unpacks to, up to its fault
  InflateFault fault = InflateFault::kNone;
};

InflateCase Unpacks(std::string name, std::string stream, std::string unpacked) {
  return {std::move(name), std::move(stream), std::move(unpacked)};
}

InflateCase Fails(std::string name, std::string stream, InflateFault fault) {
  return {std::move(name), std::move(stream), "", fault};
}

std::vector<InflateCase> Cases() {
  std::vector<InflateCase> cases;
  const std::string hello = "hello, hello";
  cases.push_back(Unpacks("Stored", Zlib(StoredBlock(hello, true), hello), hello));
  cases.push_back(Unpacks("StoredEmpty", Zlib(StoredBlock("", true), ""), ""));
  cases.push_back(Unpacks("StoredInTwoBlocks", Zlib(StoredBlock("hello, ", false) + StoredBlock("hello", true), hello), hello));
  // The checksum's sums over groups of 512 bytes and the bytes after them,
  // with bytes as large as they come.
  for (const size_t size : {size_t{511}, size_t{512}, size_t{5553}, size_t{65535}}) {
    std::string high(size, '\xFF');
    for (size_t i = 0; i < size; i += 3) high[i] = static_cast<char>(i * 7);
    cases.push_back(Unpacks("StoredOf" + std::to_string(size) + "Bytes", Zlib(StoredBlock(high, true), high), high));
  }
  {
    // The most the checksum is given at once: the inflater's whole buffer.
    std::string block(65535, '\xFF');
    for (size_t i = 0; i < block.size(); i += 5) block[i] = static_cast<char>(i * 11);
    const std::string data = block + block + block;
    const std::string stream = StoredBlock(block, false) + StoredBlock(block, false) + StoredBlock(block, true);
    cases.push_back(Unpacks("StoredInThreeBlocksOf65535Bytes", Zlib(stream, data), data));
  }
  {
    Bits bits;
    bits.Put(1, 1).Put(1, 2);
    for (const char c : std::string("hel\xF0")) FixedLiteral(bits, static_cast<uint8_t>(c));
    FixedMatch(bits, 3, 0, 0, 0);   // "\xF0\xF0\xF0": distance 1, overlapping
    FixedMatch(bits, 7, 5, 0, 1);   // distance 7: "hel\xF0\xF0\xF0\xF0"
    FixedEnd(bits);
    const std::string data = "hel\xF0\xF0\xF0\xF0hel\xF0\xF0\xF0\xF0";
    cases.push_back(Unpacks("FixedLiteralsAndMatches", Zlib(bits.Done(), data), data));
  }
  cases.push_back(Unpacks("Dynamic", DynamicAbab(), "ababa"));
  {
    // A fixed block after a stored one, the match reaching back into it.
    Bits bits;
    bits.Put(1, 1).Put(1, 2);
    FixedMatch(bits, 5, 4, 1, 1);  // distance 6
    FixedEnd(bits);
    cases.push_back(Unpacks("MatchIntoTheBlockBefore", Zlib(StoredBlock("hello,", false) + bits.Done(), "hello,hello"),
                            "hello,hello"));
  }
  // The unpacked bytes are slid back every 96 KiB: 131172 reaches across
  // the first slide into the window it kept.
  for (const size_t before : {size_t{32768}, size_t{40000}, size_t{131172}, size_t{600000}}) {
    std::string data;
    const std::string stream = FarthestMatch(before, data);
    cases.push_back(Unpacks("MatchAtTheWindowsEndAfter" + std::to_string(before), stream, data));
  }

  // The zlib header and checksum.
  const std::string good = Zlib(StoredBlock(hello, true), hello);
  const auto with = [](std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  cases.push_back(Fails("NotDeflate", with(good, 0, '\x77'), InflateFault::kBadZlibHeader));
  cases.push_back(Fails("WindowOver32KiB", "\x88\x1C" + good.substr(2), InflateFault::kBadZlibHeader));
  cases.push_back(Fails("WrongCheckBits", with(good, 1, '\x02'), InflateFault::kBadZlibHeader));
  cases.push_back(Fails("PresetDictionary", "\x78\x20" + good.substr(2), InflateFault::kBadZlibHeader));
  cases.push_back(Fails("WrongAdler32", with(good, good.size() - 1, '\x00'), InflateFault::kBadAdler32));
  cases.push_back(Fails("NoAdler32", good.substr(0, good.size() - 4), InflateFault::kEndsEarly));
  cases.push_back(Fails("HalfAnAdler32", good.substr(0, good.size() - 2), InflateFault::kEndsEarly));
  cases.push_back(Fails("Empty", "", InflateFault::kEndsEarly));

  // Blocks.
  cases.push_back(Fails("BlockType3", Zlib(Bits().Put(1, 1).Put(3, 2).Done(), ""), InflateFault::kBadBlockType));
  cases.push_back(Fails("StoredLengthNotItsComplement", with(good, 5, '\x00'), InflateFault::kBadStoredLength));
  cases.push_back(Fails("StoredBlockCutShort", good.substr(0, 10), InflateFault::kEndsEarly));
  cases.push_back(Fails("NoLastBlock", "\x78\x01" + StoredBlock(hello, false), InflateFault::kEndsEarly));
  {
    Bits bits;
    bits.Put(1, 1).Put(1, 2);
    for (const char c : hello) FixedLiteral(bits, static_cast<uint8_t>(c));
    const std::string block = bits.Done();
    cases.push_back(Fails("FixedBlockWithoutItsEnd", "\x78\x01" + block, InflateFault::kEndsEarly));
    cases.push_back(Fails("FixedBlockCutInTheMiddle", "\x78\x01" + block.substr(0, 5), InflateFault::kEndsEarly));
  }
  {
    // Three literals end the block's last byte; the zeros past the end
    // would decode as more, 'a' being the code of zeros.
    Bits bits;
    bits.Put(0, 1).Put(2, 2);
    DynamicHeader(bits, kAbCodes).Code(0, 2).Code(0, 2).Code(0, 2);
    cases.push_back(Fails("DynamicBlockEndsWhereZerosAreALiteral", "\x78\x01" + bits.Done(), InflateFault::kEndsEarly));
  }
  cases.push_back(Fails("DynamicBlockCutInItsHeader", DynamicAbab().substr(0, 12), InflateFault::kEndsEarly));
  {
    Bits bits;
    bits.Put(1, 1).Put(1, 2);
    FixedLiteral(bits, 'a');
    FixedMatch(bits, 3, 1, 0, 0);  // distance 2, one byte unpacked
    FixedEnd(bits);
    cases.push_back(Fails("DistanceTooFarBack", Zlib(bits.Done(), ""), InflateFault::kDistanceTooFar));
  }
  {
    std::string data;
    const std::string stream = FarthestMatch(32767, data);
    cases.push_back(Fails("FarthestDistanceOneByteTooFar", stream, InflateFault::kDistanceTooFar));
  }
  {
    Bits bits;
    bits.Put(1, 1).Put(1, 2).Code(0xC6, 8);  // symbol 286
    cases.push_back(Fails("FixedLengthSymbol286", Zlib(bits.Done(), ""), InflateFault::kBadCode));
    Bits far;
    far.Put(1, 1).Put(1, 2);
    FixedLiteral(far, 'a');
    FixedMatch(far, 3, 30, 0, 0);
    cases.push_back(Fails("FixedDistanceSymbol30", Zlib(far.Done(), ""), InflateFault::kBadCode));
  }

  // Code lengths that give no code.
  const auto dynamicFails = [&cases](std::string name, const Dynamic& codes) {
    cases.push_back(Fails(std::move(name), DynamicAbab(codes), InflateFault::kBadCodeLengths));
  };
  dynamicFails("TooManyCodesOfALength", {Lengths(258, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}, {'c', 2}}), {1, 1}});
  dynamicFails("TooFewCodesToFill", {Lengths(258, {{'a', 2}, {'b', 2}, {256, 2}}), {1, 1}});
  dynamicFails("NoEndOfBlock", {Lengths(258, {{'a', 2}, {'b', 2}, {255, 2}, {257, 2}}), {1, 1}});
  dynamicFails("DistancesOverfull", {kAbCodes.literals, {1, 1, 1}});
  dynamicFails("LiteralCodes287", {Lengths(287, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}}), {1, 1}});
  // The smallest lengths (258 of them) written with a code-length code of
  // two one-bit codes, 0 and `repeat`, and `written` of those codes.
  const auto lengthsOf = [](int repeat, std::vector<std::pair<int, int>> written) {
    Bits bits;
    bits.Put(1, 1).Put(2, 2).Put(0, 5).Put(0, 5).Put(15, 4);
    for (const int symbol : kCodeLengthOrder) bits.Put(symbol == 0 || symbol == repeat ? 1 : 0, 3);
    for (auto [code, extra] : written) bits.Code(static_cast<uint32_t>(code), 1).Put(static_cast<uint32_t>(extra), repeat == 16 ? 2 : 7);
    return Zlib(bits.Done(), "");
  };
  cases.push_back(Fails("RepeatBeforeTheFirstLength", lengthsOf(16, {{1, 0}}), InflateFault::kBadCodeLengths));
  cases.push_back(Fails("ZerosPastTheLastLength", lengthsOf(18, {{1, 127}, {1, 127}}), InflateFault::kBadCodeLengths));
  {
    Bits bits;
    bits.Put(1, 1).Put(2, 2).Put(0, 5).Put(0, 5).Put(15, 4);
    for (int i = 0; i < 19; ++i) bits.Put(7, 3);  // 19 codes of 7 bits, where 128 would fill the code
    cases.push_back(Fails("CodeLengthCodeIncomplete", Zlib(bits.Done(), ""), InflateFault::kBadCodeLengths));
  }
  return cases;
}

// Hands the stream over in pieces of `size` bytes.
// The stream in pieces of `size` bytes, read into the room the inflater
// offers for it when `intoRoom`, as a PNG's data is.
class Pieces : public InflateInput {
 public:
  Pieces(std::string_view bytes, size_t size, bool intoRoom) : bytes_(bytes), size_(size), intoRoom_(intoRoom) {}
  std::span<const uint8_t> Next(std::span<uint8_t> room) override {
    const bool into = intoRoom_ && !room.empty();
    const std::string_view piece = bytes_.substr(0, into ? std::min(size_, room.size()) : size_);
    bytes_.remove_prefix(piece.size());
    if (!into) return {reinterpret_cast<const uint8_t*>(piece.data()), piece.size()};
    std::copy(piece.begin(), piece.end(), room.begin());
    return room.first(piece.size());
  }

 private:
  std::string_view bytes_;
  size_t size_;
  bool intoRoom_;
};

class InflateTest : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateTest, UnpacksWhatTheStreamHoldsOrStopsAtItsFault) {
  const InflateCase& c = GetParam();
  for (const auto& [piece, intoRoom] : {std::pair{c.stream.size() + 1, false}, {size_t{1}, false}, {size_t{7}, false},
                                       {c.stream.size() + 1, true}, {size_t{7}, true}}) {
    SCOPED_TRACE(testing::Message() << piece << (intoRoom ? " into room" : ""));
    Pieces input(c.stream, piece, intoRoom);
    const auto inflater = std::make_unique<Inflater>(input);
    std::string unpacked;
    // No stream here unpacks to more than 1 MB.
    for (std::span<const uint8_t> got; unpacked.size() < 1000000 && !(got = inflater->Pull(1000)).empty();) {
      unpacked.append(got.begin(), got.end());
    }
    EXPECT_EQ(inflater->Fault(), c.fault);
    EXPECT_EQ(inflater->Finished(), c.fault == InflateFault::kNone);
    if (c.fault == InflateFault::kNone) {
      EXPECT_TRUE(unpacked == c.unpacked) << unpacked.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, InflateTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::test
