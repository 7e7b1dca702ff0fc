// PNG encoding with zlib: one IDAT of unfiltered RGBA rows.
#include "celpng/png.h"

#include <zlib.h>

#include <stdexcept>

namespace celpng {

namespace {

// Most significant byte first, the order PNG uses for its integers: 258 is written as 00 00 01 02.
void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and the data, so both are joined
// before it is taken.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// Expects width times height pixels in the picture, as the loops index them without a check.
std::string EncodePng(const Picture& picture) {
  std::string header;
  Put32(header, static_cast<uint32_t>(picture.width));
  Put32(header, static_cast<uint32_t>(picture.height));
  // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace

  // Every row starts with filter type 0 (none).
  std::string raw;
  raw.reserve(static_cast<size_t>(picture.height) * (1 + 4 * static_cast<size_t>(picture.width)));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < picture.width; ++x) {
      const Rgba& p = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
      raw += {static_cast<char>(p.red), static_cast<char>(p.green), static_cast<char>(p.blue), static_cast<char>(p.alpha)};
    }
  }
  // An upper bound for the compressed size. compress2 replaces it with the size really used, and
  // the resize below cuts off the unused tail, which would otherwise end up in IDAT.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress the picture");
  }
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace celpng
