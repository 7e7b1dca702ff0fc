// PNG files from pictures: samples, chunks with their CRCs, and the picture
// data filtered with filter 0 and stored uncompressed in a zlib stream.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "sheetart/sheetart.h"

namespace sheetart {

namespace {

// Big-endian, for PNG's integers and the zlib checksum: 258 in two bytes is 01 02.
void PutBe(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Two running sums: a of the bytes, starting at 1, and b of every value a takes. Reducing at each
// step keeps them from overflowing. The single byte 'a' (97) makes both 98, giving 0x00620062.
uint32_t Adler32(std::string_view bytes) {
  uint32_t a = 1, b = 0;
  for (char c : bytes) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Samples a pixel. It must agree with the number of values that Values returns, since Scanlines
// cuts the rows by it.
int Channels(PngType type) {
  switch (type) {
    case PngType::kGreyAlpha: return 2;
    case PngType::kRgb: return 3;
    case PngType::kRgba: return 4;
    default: return 1;
  }
}

// An index beyond the given palette falls back to DefaultColour, so a test need name only the
// colours it cares about.
Colour ColourOf(const PngOptions& options, uint8_t index) {
  return index < options.palette.size() ? options.palette[index] : DefaultColour(index);
}

uint8_t AlphaOf(const PngOptions& options, uint8_t index) {
  return index < options.alpha.size() ? options.alpha[index] : 255;
}

// The 8-bit values of a pixel of `index`, one a sample.
std::vector<uint8_t> Values(const PngOptions& options, uint8_t index) {
  // Looked up for every type, though only the RGB ones use it; grey and indexed pictures store the
  // index itself.
  const Colour c = ColourOf(options, index);
  switch (options.type) {
    case PngType::kGrey:
    case PngType::kIndexed: return {index};
    case PngType::kGreyAlpha: return {index, AlphaOf(options, index)};
    case PngType::kRgb: return {c[0], c[1], c[2]};
    case PngType::kRgba: return {c[0], c[1], c[2], AlphaOf(options, index)};
  }
  return {};
}

// One row of a (sub)picture as stored: its filter byte (0, none) and its
// samples, packed most significant bits first when narrower than a byte.
std::string Scanline(const std::vector<uint16_t>& samples, int depth) {
  std::string line(1, '\0');
  if (depth == 16) {
    for (uint16_t s : samples) PutBe(line, s, 2);
    return line;
  }
  if (depth == 8) {
    for (uint16_t s : samples) line.push_back(static_cast<char>(s));
    return line;
  }
  int bits = 0;
  uint32_t byte = 0;
  for (uint16_t s : samples) {
    // Keeps the low bits of each sample: at depth 2, samples 3, 0, 2, 1 pack into 11001001, and an
    // index of 5 would be stored as 1. Depths 1, 2 and 4 divide 8, so the count of bits meets 8
    // exactly.
    byte = byte << depth | (s & ((1u << depth) - 1));
    bits += depth;
    if (bits == 8) {
      line.push_back(static_cast<char>(byte));
      bits = 0;
      byte = 0;
    }
  }
  // A row always ends on a whole byte, its unused low bits zero: three 1-bit samples 1, 0, 1 end
  // as 10100000.
  if (bits > 0) line.push_back(static_cast<char>(byte << (8 - bits)));
  return line;
}

// The picture data before compression: the scanlines of the whole picture,
// or of each of the seven Adam7 passes that holds pixels.
std::string Scanlines(const PngSamples& samples, int width, const PngOptions& options) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  // First column and row, then the steps between them. A picture of 3 by 3 gets 1, 0, 0, 1, 2, 2
  // and 3 pixels from the seven passes, 9 in all.
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const int channels = Channels(options.type);
  const int height = static_cast<int>(samples.size());
  std::string data;
  for (const Pass& pass : options.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
    // Without this, each row of such a pass would still add its filter byte. A pass that starts
    // below the picture needs no test, as its loop never runs.
    if (pass.x0 >= width) continue;  // a pass without pixels has no scanlines
    for (int y = pass.y0; y < height; y += pass.dy) {
      std::vector<uint16_t> line;
      for (int x = pass.x0; x < width; x += pass.dx) {
        const auto& row = samples[static_cast<size_t>(y)];
        // x counts pixels but the row holds samples, so both ends are multiplied: in RGB, pixel 2
        // is samples 6 to 8.
        line.insert(line.end(), row.begin() + x * channels, row.begin() + (x + 1) * channels);
      }
      data += Scanline(line, options.bitDepth);
    }
  }
  return data;
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  // Built once, on the first call: the effect of each byte value on the CRC, worked out bit by bit
  // with the reflected CRC-32 polynomial.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The CRC starts with all bits set and is inverted at the end, so empty input gives 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) crc = table[(crc ^ static_cast<uint8_t>(b)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

PngSamples SamplesOf(const Grid& pixels, const PngOptions& options) {
  PngSamples samples;
  for (size_t y = 0; y < pixels.size(); ++y) {
    std::vector<uint16_t> row;
    for (size_t x = 0; x < pixels[y].size(); ++x) {
      const uint8_t index = pixels[y][x];
      const bool transparent = options.transparent && index == *options.transparent;
      const auto noise = static_cast<uint8_t>(transparent ? 0 : (x * 31 + y * 17 + 5) % 64);
      for (uint8_t value : Values(options, index)) {
        const auto low = static_cast<uint8_t>(transparent ? 0 : value ^ noise);
        row.push_back(options.bitDepth == 16 ? static_cast<uint16_t>(value << 8 | low) : value);
      }
    }
    samples.push_back(std::move(row));
  }
  return samples;
}

// Cuts the data into blocks because a stored block's length has 16 bits: 70000 bytes become blocks
// of 65535 and 4465.
std::string StoredZlib(std::string_view data) {
  std::string out("\x78\x01", 2);
  size_t at = 0;
  // The body runs at least once, so empty data still gets the final block the stream must end
  // with.
  do {
    const size_t size = std::min<size_t>(data.size() - at, 65535);
    out.push_back(at + size == data.size() ? '\x01' : '\x00');  // BFINAL on the last, BTYPE 00: stored
    out.push_back(static_cast<char>(size & 0xFF));
    out.push_back(static_cast<char>(size >> 8));
    // Deflate wants the length repeated with its bits inverted. Both are little-endian, unlike the
    // checksum after the blocks.
    out.push_back(static_cast<char>(~size & 0xFF));
    out.push_back(static_cast<char>((~size >> 8) & 0xFF));
    out.append(data.substr(at, size));
    at += size;
  } while (at < data.size());
  PutBe(out, Adler32(data), 4);
  return out;
}

namespace {

// Bits of a deflate stream, packed from each byte's lowest bit up.
class DeflateBits {
 public:
  // A Huffman code: its first bit is its highest.
  void Code(uint32_t code, int length) {
    for (int bit = length - 1; bit >= 0; --bit) Put(code >> bit & 1, 1);
  }
  // Any other field: its lowest bit first.
  void Put(uint32_t value, int length) {
    for (int bit = 0; bit < length; ++bit) {
      if (used_ == 0) out_.push_back('\0');
      out_.back() = static_cast<char>(out_.back() | (value >> bit & 1) << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
  int used_ = 0;  // bits of the last byte taken
};

}  // namespace

std::string ZerosZlib(size_t count) {
  DeflateBits bits;
  bits.Put(1, 1);  // BFINAL
  bits.Put(1, 2);  // BTYPE 01: the fixed codes
  constexpr uint32_t kLiteralZero = 0x30;  // 8 bits
  constexpr uint32_t kLength258 = 0xC5;    // symbol 285, 8 bits, no extra bits
  constexpr size_t kLongest = 258;
  if (count > 0) bits.Code(kLiteralZero, 8);
  size_t left = count > 0 ? count - 1 : 0;
  for (; left >= kLongest; left -= kLongest) {
    bits.Code(kLength258, 8);
    bits.Code(0, 5);  // distance 1: the zero before
  }
  for (; left > 0; --left) bits.Code(kLiteralZero, 8);
  bits.Code(0, 7);  // the end of the block, symbol 256
  std::string out("\x78\x01", 2);
  out += bits.Bytes();
  PutBe(out, static_cast<uint32_t>(count % 65521) << 16 | 1, 4);  // the Adler-32 of `count` zeros
  return out;
}

// The order of the chunks is part of the format: PLTE comes before tRNS, and both before IDAT. The
// height is the number of sample rows, but the width must be passed, as a row may hold several
// samples a pixel.
std::vector<PngChunk> PngChunks(const PngSamples& samples, int width, const PngOptions& options) {
  std::vector<PngChunk> chunks;
  std::string header;
  PutBe(header, static_cast<uint32_t>(width), 4);
  PutBe(header, static_cast<uint32_t>(samples.size()), 4);
  header.push_back(static_cast<char>(options.bitDepth));
  header.push_back(static_cast<char>(options.type));
  header.append(2, '\0');  // compression and filter method
  header.push_back(options.interlaced ? '\x01' : '\0');
  chunks.push_back({"IHDR", header});
  if (options.type == PngType::kIndexed) {
    std::string palette;
    for (int i = 0; i < options.colours; ++i) {
      for (uint8_t value : ColourOf(options, static_cast<uint8_t>(i))) palette.push_back(static_cast<char>(value));
    }
    chunks.push_back({"PLTE", palette});
    // One byte for each alpha given, starting at index 0; readers take entries left out as opaque.
    if (!options.alpha.empty()) chunks.push_back({"tRNS", std::string(options.alpha.begin(), options.alpha.end())});
  } else if (options.transparent) {
    std::string key;
    const std::vector<uint8_t> values = Values(options, *options.transparent);
    for (size_t c = 0; c < (options.type == PngType::kGrey ? 1u : 3u); ++c) {
      // Each key sample takes two bytes at any bit depth. At depth 16 it is shifted like the
      // samples from SamplesOf, so that the two are equal.
      PutBe(key, options.bitDepth == 16 ? static_cast<uint32_t>(values[c]) << 8 : values[c], 2);
    }
    chunks.push_back({"tRNS", key});
  }
  const std::string compressed = StoredZlib(Scanlines(samples, width, options));
  // The stream is never empty, since its header, one block header and checksum already take 11
  // bytes. The piece is therefore at least 1 and the loop below moves on.
  const size_t piece = options.idatSize == 0 ? compressed.size() : options.idatSize;
  for (size_t at = 0; at < compressed.size(); at += piece) chunks.push_back({"IDAT", compressed.substr(at, piece)});
  chunks.push_back({"IEND", ""});
  return chunks;
}

// Lengths and CRCs are taken from the chunks as they stand, so a caller can change a chunk's data
// first and still get matching ones.
std::string JoinPng(const std::vector<PngChunk>& chunks) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  for (const PngChunk& chunk : chunks) {
    PutBe(out, static_cast<uint32_t>(chunk.data.size()), 4);
    out += chunk.type;
    out += chunk.data;
    PutBe(out, Crc32(chunk.type + chunk.data), 4);
  }
  return out;
}

// Takes the width from the pixels, before SamplesOf widens the rows to several samples a pixel. An
// empty grid gives width and height 0.
std::string MakePng(const Grid& pixels, const PngOptions& options) {
  const int width = pixels.empty() ? 0 : static_cast<int>(pixels.front().size());
  return JoinPng(PngChunks(SamplesOf(pixels, options), width, options));
}

}  // namespace sheetart
