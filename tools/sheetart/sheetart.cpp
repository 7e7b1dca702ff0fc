// Pictures from text, BMP files from pictures, and KiSS cel files read back.
#include "sheetart/sheetart.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sheetart {

namespace {

// Appends the low `bytes` bytes of `value`, lowest first, as BMP fields are stored: 0x1234 in two
// bytes becomes 34 12.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The pixels of a row from `x` on that follow the pattern of `first` and
// `second` in turn, at most 255.
size_t RunFrom(const std::vector<uint8_t>& row, size_t x, uint8_t first, uint8_t second) {
  // For the row 1 2 1 2 3, with 1 and 2 in turn, the count from column 0 is 4. The limit of 255 is
  // what a run's one-byte length can hold.
  size_t n = 0;
  while (x + n < row.size() && n < 255 && row[x + n] == (n % 2 == 0 ? first : second)) ++n;
  return n;
}

// A row's run-length encoding, without its end mark.
std::string RunLengthRow(const std::vector<uint8_t>& row, bool fourBits, bool movesOverZero) {
  std::string out;
  const auto pair = [&out](size_t first, size_t second) {
    out.push_back(static_cast<char>(first));
    out.push_back(static_cast<char>(second));
  };
  // Whether a run worth encoding as one starts at x: three pixels or more.
  const auto runAt = [&](size_t x) {
    // RLE4 runs alternate between two indices, so the neighbour is the second one; the row's last
    // pixel has none and pairs with itself. Any two pixels would fit such a pattern, hence the
    // threshold of three.
    const uint8_t second = fourBits && x + 1 < row.size() ? row[x + 1] : row[x];
    return RunFrom(row, x, row[x], second) >= 3;
  };
  size_t x = 0;
  while (x < row.size()) {
    if (movesOverZero && row[x] == 0) {
      size_t zeros = 0;
      while (x + zeros < row.size() && row[x + zeros] == 0) ++zeros;
      if (x + zeros == row.size()) break;  // the row's end mark passes over them
      while (zeros > 0) {
        const size_t right = std::min<size_t>(zeros, 255);
        // A move is 00 02 followed by the steps right and up, each one byte. 300 zeros therefore
        // take two moves, of 255 and 45.
        pair(0, 2);
        pair(right, 0);
        x += right;
        zeros -= right;
      }
      continue;
    }
    if (runAt(x)) {
      // Must be chosen as in runAt, or the run written would differ from the one found.
      const uint8_t second = fourBits && x + 1 < row.size() ? row[x + 1] : row[x];
      const size_t n = RunFrom(row, x, row[x], second);
      // RLE4 puts the first index in the high half of the byte: 3 5 3 5 becomes 04 35.
      pair(n, fourBits ? static_cast<size_t>(row[x] << 4 | second) : row[x]);
      x += n;
      continue;
    }
    // The pixel at x starts neither a run nor a move, so it is taken unseen. The stretch then
    // grows until a run or a passed-over zero begins, or the length byte is full.
    size_t n = 1;
    while (x + n < row.size() && n < 255 && !runAt(x + n) && !(movesOverZero && row[x + n] == 0)) ++n;
    // After a zero byte, 1 means the end of the bitmap and 2 a move, so one or two pixels cannot
    // be stored as a literal stretch. Each becomes a run of length 1 instead, its index in the
    // high half for RLE4.
    if (n < 3) {  // too few to be stored as they are
      for (size_t i = 0; i < n; ++i) pair(1, fourBits ? static_cast<size_t>(row[x + i] << 4) : row[x + i]);
    } else {
      pair(0, n);
      std::string stored;
      for (size_t i = 0; i < n; ++i) {
        if (!fourBits) {
          stored.push_back(static_cast<char>(row[x + i]));
        } else if (i % 2 == 0) {
          stored.push_back(static_cast<char>(row[x + i] << 4));
        } else {
          stored.back() = static_cast<char>(stored.back() | row[x + i]);
        }
      }
      // A literal stretch must fill whole 16-bit words. Five RLE4 pixels 1 2 3 4 5 take three
      // bytes, so they are stored as 00 05 12 34 50 00.
      if (stored.size() % 2 == 1) stored.push_back('\0');
      out += stored;
    }
    x += n;
  }
  return out;
}

// The rows of `pixels` as `options` store them: uncompressed, 8, 2 or 1
// pixels a byte, each row padded to 4 bytes; or run-length encoded.
std::string StoredRows(const Grid& pixels, const BmpOptions& options) {
  // Only a compression that matches its depth encodes the rows; any other pair falls through to
  // uncompressed rows, while MakeBmp still writes both fields as given.
  const bool runLength =
      (options.compression == 1 && options.bitsPerPixel == 8) || (options.compression == 2 && options.bitsPerPixel == 4);
  if (runLength) return RunLengthRows(pixels, options.bitsPerPixel == 4, options.movesOverZero);
  const size_t bits = options.bitsPerPixel == 1 || options.bitsPerPixel == 4 ? options.bitsPerPixel : 8;
  const size_t width = pixels.empty() ? 0 : pixels.front().size();
  // Rounds the row's bits up to whole 32-bit units: 5 pixels of 4 bits are 20 bits and take 4
  // bytes, 33 pixels of 1 bit take 8.
  const size_t stride = (width * bits + 31) / 32 * 4;
  std::string out;
  for (size_t k = 0; k < pixels.size(); ++k) {
    const auto& row = pixels[options.topDown ? k : pixels.size() - 1 - k];
    std::string stored(stride, '\0');
    for (size_t x = 0; x < width; ++x) {
      const size_t bit = x * bits;
      // An index too large for the depth loses its high bits, so that it cannot spill into the
      // neighbouring pixel: 17 at 4 bits is stored as 1.
      const auto index = static_cast<unsigned>(row[x]) & ((1u << bits) - 1);
      // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel 1
      // by 0.
      stored[bit / 8] = static_cast<char>(stored[bit / 8] | index << (8 - bits - bit % 8));
    }
    out += stored;
  }
  return out;
}

}  // namespace

std::string RunLengthRows(const Grid& pixels, bool fourBits, bool movesOverZero) {
  std::string out;
  for (size_t k = 0; k < pixels.size(); ++k) {
    out += RunLengthRow(pixels[pixels.size() - 1 - k], fourBits, movesOverZero);
    // The lengths are given because the marks hold zero bytes, at which a plain literal would end.
    // A picture without rows gets no mark at all.
    out += k + 1 < pixels.size() ? std::string("\0\0", 2) : std::string("\0\1", 2);
  }
  return out;
}

// '.' and '0' give the same index, as do '#' and '1'. A space throws too, so picture lines cannot
// be indented.
uint8_t IndexOf(char c) {
  if (c == '.') return 0;
  if (c == '#') return 1;
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(10 + c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(36 + c - 'A');
  throw std::invalid_argument(std::string("no colour index for picture character '") + c + "'");
}

Grid Parse(std::string_view art) {
  Grid grid;
  size_t start = 0;
  // With <=, text after the last line break still makes a row, and text that ends in a break makes
  // an empty one, which is trimmed below. Setting start past the size ends the loop.
  while (start <= art.size()) {
    size_t end = art.find('\n', start);
    if (end == std::string_view::npos) end = art.size();
    const std::string_view line = art.substr(start, end - start);
    start = end + 1;
    std::vector<uint8_t> row;
    for (char c : line) row.push_back(IndexOf(c));
    grid.push_back(std::move(row));
  }
  while (!grid.empty() && grid.front().empty()) grid.erase(grid.begin());
  while (!grid.empty() && grid.back().empty()) grid.pop_back();
  // An empty line between rows was not trimmed and has length 0, so it is refused here.
  for (const auto& row : grid) {
    if (row.size() != grid.front().size()) throw std::invalid_argument("picture rows differ in length");
  }
  return grid;
}

Grid Blank(int width, int height) {
  return Grid(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width), 0));
}

uint8_t& At(Grid& grid, int x, int y) { return grid[static_cast<size_t>(y)][static_cast<size_t>(x)]; }

// Both corners are inclusive and must lie in the grid with x0 <= x1 and y0 <= y1, since At checks
// no bounds.
void Outline(Grid& grid, int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int x = x0; x <= x1; ++x) At(grid, x, y0) = At(grid, x, y1) = colour;
  for (int y = y0; y <= y1; ++y) At(grid, x0, y) = At(grid, x1, y) = colour;
}

Grid Slice(const Grid& grid, int left, int top, int right, int bottom) {
  Grid part;
  for (int y = top; y <= bottom; ++y) {
    const auto& row = grid[static_cast<size_t>(y)];
    // The end of an iterator range is exclusive, hence the + 1: left 2 and right 4 copy three
    // pixels.
    part.emplace_back(row.begin() + left, row.begin() + right + 1);
  }
  return part;
}

// Red is the index itself, which keeps the colours of 0 to 255 distinct. Green wraps at 256: index
// 10 gives 10, 125, 245.
Colour DefaultColour(int index) {
  return {static_cast<uint8_t>(index), static_cast<uint8_t>(index * 37 + 11), static_cast<uint8_t>(255 - index)};
}

// Four bytes a pixel always fill whole 32-bit units, so these rows need no padding.
std::string FullColourRows(const Grid& pixels, const std::vector<uint8_t>& alpha, bool topDown) {
  std::string rows;
  for (size_t k = 0; k < pixels.size(); ++k) {
    for (const uint8_t index : pixels[topDown ? k : pixels.size() - 1 - k]) {
      const Colour colour = DefaultColour(index);
      const uint8_t a = index < alpha.size() ? alpha[index] : 255;
      rows += {static_cast<char>(colour[2]), static_cast<char>(colour[1]), static_cast<char>(colour[0]), static_cast<char>(a)};
    }
  }
  return rows;
}

std::string MakeBmp(const Grid& pixels, const BmpOptions& options) {
  const uint32_t width = pixels.empty() ? 0 : static_cast<uint32_t>(pixels.front().size());
  const uint32_t height = static_cast<uint32_t>(pixels.size());
  const bool core = options.infoHeaderSize == 12;
  const uint32_t entrySize = core ? 3 : 4;
  // The file header, info header, colour table and gap come before the rows; the default options
  // give 14 + 40 + 4 * 256 = 1078.
  const uint32_t pixelOffset =
      14 + options.infoHeaderSize + entrySize * static_cast<uint32_t>(options.colours) + options.gapBeforePixels;
  // Rows handed in are used unchanged and need not agree with the size or depth written in the
  // header.
  const std::string rows = options.storedRows ? *options.storedRows : StoredRows(pixels, options);
  const auto fileSize = static_cast<uint32_t>(pixelOffset + rows.size());

  std::string out;
  out += "BM";
  Put(out, fileSize, 4);
  Put(out, 0, 4);
  Put(out, pixelOffset, 4);
  Put(out, options.infoHeaderSize, 4);
  if (core) {
    Put(out, width, 2);
    Put(out, height, 2);
    Put(out, 1, 2);
    Put(out, options.bitsPerPixel, 2);
  } else {
    Put(out, width, 4);
    // A negative height marks rows stored top first. In two's complement, a height of 2 becomes
    // the bytes FE FF FF FF.
    Put(out, options.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height, 4);
    Put(out, 1, 2);
    Put(out, options.bitsPerPixel, 2);
    Put(out, options.compression, 4);
    Put(out, static_cast<uint32_t>(rows.size()), 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, options.coloursUsed, 4);
    Put(out, 0, 4);
    if (options.infoHeaderSize > 40) out.append(options.infoHeaderSize - 40, '\0');  // later versions' fields
  }
  // The table's length follows `colours`, not the colours-used field, so a file can be made in
  // which the two disagree.
  for (int i = 0; i < options.colours; ++i) {
    const Colour c = static_cast<size_t>(i) < options.palette.size() ? options.palette[static_cast<size_t>(i)]
                                                                      : DefaultColour(i);
    out.push_back(static_cast<char>(c[2]));
    out.push_back(static_cast<char>(c[1]));
    out.push_back(static_cast<char>(c[0]));
    // Table entries have a fourth, unused byte except under the core header; this must match
    // entrySize, or the pixel offset would be wrong.
    if (!core) out.push_back('\0');
  }
  out.append(options.gapBeforePixels, '\0');
  return out + rows;
}

// Overwrites bytes in place, lowest first as in Put, and leaves the length alone; the bytes from
// `at` to `at + width - 1` must already exist.
void Patch(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

namespace {

int Signed16(std::string_view bytes, size_t at) {
  // Each byte goes through uint8_t so that a high bit in the low byte does not spread over the
  // upper one. FE FF reads as -2.
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

}  // namespace

std::optional<CelFile> ReadCel(std::string_view bytes, std::string& fault) {
  constexpr size_t kHeader = 32;
  if (bytes.size() < kHeader) {
    fault = "shorter than a cel header";
    return std::nullopt;
  }
  // The length is given because the expected start holds zero bytes. The header's last 16 bytes
  // must all be zero.
  if (bytes.substr(0, 8) != std::string_view("KiSS\x20\x08\0\0", 8) ||
      bytes.substr(16, 16).find_first_not_of('\0') != std::string_view::npos) {
    fault = "not the header of an 8-bit cel";
    return std::nullopt;
  }
  CelFile cel{Signed16(bytes, 8), Signed16(bytes, 10), Signed16(bytes, 12), Signed16(bytes, 14), {}};
  // Sizes are read as signed, so those above 32767 turn negative and are refused here, before the
  // product below converts them to an unsigned type.
  if (cel.width < 1 || cel.height < 1) {
    fault = "width or height below 1";
    return std::nullopt;
  }
  // Exact equality refuses both cut-off files and trailing bytes: a 3 by 2 cel must be 38 bytes
  // long. The row copies below rely on it.
  if (bytes.size() != kHeader + static_cast<size_t>(cel.width) * static_cast<size_t>(cel.height)) {
    fault = "not as many pixels as the header announces";
    return std::nullopt;
  }
  for (int y = 0; y < cel.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(bytes.data()) + kHeader + static_cast<size_t>(y * cel.width);
    cel.pixels.emplace_back(row, row + cel.width);
  }
  return cel;
}

}  // namespace sheetart
