// PNG sheets: reading the chunks a picture is made of, checking their order,
// lengths and checksums as they come, and decoding them with lodepng into
// the same picture a BMP gives, indices kept or colours numbered.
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
#include "lodepng.h"

namespace kisscut {

namespace {

constexpr uint32_t kLongestChunk = 0x7FFFFFFF;  // the most data PNG allows a chunk
// A chunk's data is read this much at a time, so that what is kept grows only
// with what the file really holds, whatever its length field says.
constexpr size_t kReadPiece = size_t{1} << 20;
// lodepng's errors that the reader tells apart; after its checks every other
// error of the decoder is one of the picture data.
constexpr unsigned kNoMemoryError = 83;
constexpr unsigned kCrcError = 57;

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

Fault Damaged(PngFile& file, PngFault fault, ChunkType chunk = {}) {
  file.Problem.Fault = fault;
  file.Problem.Chunk = chunk;
  return Fault::kPngDamaged;
}

// lodepng's state, cleaned up on every path.
class Decoder {
 public:
  Decoder() { lodepng_state_init(&state); }
  ~Decoder() { lodepng_state_cleanup(&state); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  LodePNGState state;
};

struct FreeDecoded {
  void operator()(unsigned char* pixels) const { std::free(pixels); }
};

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
PngFault Place(const ChunkType& type, unsigned colourType, ChunkOrder& order, ChunkType& concerned) {
  concerned = type;
  const bool grey = colourType == LCT_GREY || colourType == LCT_GREY_ALPHA;
  const bool alpha = colourType == LCT_GREY_ALPHA || colourType == LCT_RGBA;
  const bool indexed = colourType == LCT_PALETTE;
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
bool LengthFits(const ChunkType& type, uint32_t length, unsigned colourType, uint32_t paletteEntries) {
  if (type == Type("PLTE")) return length % 3 == 0 && length >= 3 && length <= 3 * 256;
  if (type != Type("tRNS")) return true;
  switch (colourType) {
    case LCT_GREY: return length == 2;
    case LCT_RGB: return length == 6;
    default: return length <= paletteEntries;
  }
}

// Reads a PNG's bytes in file order, keeping some and passing over others,
// and counts how far it reached.
class PngReader {
 public:
  PngReader(Source& source, PngFile& file) : source_(source), file_(file), length_(source.RegularLength()) {}

  // Reads the header and the chunks up to IEND.
  Fault Read() {
    unsigned colourType = 0;
    const Fault found = ReadHeader(colourType);
    return found == Fault::kNone ? ReadChunks(colourType) : found;
  }

  // The file's length: a regular file's, else every byte the source gives.
  int64_t Length() {
    if (length_ >= 0) return length_;
    at_ += source_.Skip(std::numeric_limits<uint64_t>::max() - at_);
    return static_cast<int64_t>(at_);
  }

 private:
  Fault ReadHeader(unsigned& colourType) {
    uint8_t* head = file_.Kept.Extend(kPngHeadSize);
    if (head == nullptr) return Fault::kNoMemory;
    std::memcpy(head, kPngSignature.data(), kPngSignature.size());
    const size_t rest = kPngHeadSize - kPngSignature.size();
    const size_t got = source_.Read(head + kPngSignature.size(), rest);
    at_ += got;
    if (got < rest) return Fault::kNoFileHeader;
    Decoder decoder;
    unsigned width = 0, height = 0;
    const unsigned error = lodepng_inspect(&width, &height, &decoder.state, file_.Kept.data(), kPngHeadSize);
    if (error == kCrcError) return Damaged(file_, PngFault::kBadCrc, Type("IHDR"));
    if (error != 0) return Damaged(file_, PngFault::kBadHeader);
    if (height > static_cast<unsigned>(kMaxRows)) return Fault::kTooTall;
    if (width > static_cast<unsigned>(kMaxWidth)) return Fault::kBadDimensions;
    colourType = decoder.state.info_png.color.colortype;
    return Fault::kNone;
  }

  Fault ReadChunks(unsigned colourType) {
    ChunkOrder order;
    uint32_t paletteEntries = 0;
    for (;;) {
      uint8_t frame[8];
      const size_t got = source_.Read(frame, sizeof frame);
      at_ += got;
      if (got < sizeof frame) return Damaged(file_, PngFault::kTruncated);
      const uint32_t length = Be32(frame);
      const ChunkType type{static_cast<char>(frame[4]), static_cast<char>(frame[5]), static_cast<char>(frame[6]),
                           static_cast<char>(frame[7])};
      if (length > kLongestChunk || !std::all_of(type.begin(), type.end(), IsLetter)) {
        return Damaged(file_, PngFault::kBadChunk);
      }
      const uint64_t rest = uint64_t{length} + 4;  // the data and the CRC
      if (length_ >= 0 && at_ + rest > static_cast<uint64_t>(length_)) return Damaged(file_, PngFault::kTruncated);
      if (order.data && type != Type("IDAT")) order.dataEnded = true;
      if (!IsRead(type)) {
        if (IsCritical(type)) return Damaged(file_, PngFault::kUnknownCriticalChunk, type);
        const uint64_t passed = source_.Skip(rest);
        at_ += passed;
        if (passed < rest) return Damaged(file_, PngFault::kTruncated);
        continue;
      }
      ChunkType concerned;
      if (const PngFault fault = Place(type, colourType, order, concerned); fault != PngFault::kNone) {
        return Damaged(file_, fault, concerned);
      }
      if (!LengthFits(type, length, colourType, paletteEntries)) return Damaged(file_, PngFault::kBadChunkLength, type);
      if (type == Type("PLTE")) paletteEntries = length / 3;
      if (const Fault found = Keep(frame, rest); found != Fault::kNone) return found;
      // The CRC covers the type and the data.
      const uint8_t* typeAt = file_.Kept.data() + file_.Kept.size() - rest - 4;
      if (lodepng_crc32(typeAt, length + 4) != Be32(typeAt + 4 + length)) {
        return Damaged(file_, PngFault::kBadCrc, type);
      }
      if (type == Type("IEND")) return Fault::kNone;
    }
  }

  // Keeps the chunk's frame and the `rest` bytes that follow it.
  Fault Keep(const uint8_t (&frame)[8], uint64_t rest) {
    uint8_t* at = file_.Kept.Extend(sizeof frame);
    if (at == nullptr) return Fault::kNoMemory;
    std::memcpy(at, frame, sizeof frame);
    while (rest > 0) {
      const auto piece = static_cast<size_t>(std::min<uint64_t>(rest, kReadPiece));
      at = file_.Kept.Extend(piece);
      if (at == nullptr) return Fault::kNoMemory;
      const size_t got = source_.Read(at, piece);
      at_ += got;
      if (got < piece) return Damaged(file_, PngFault::kTruncated);
      rest -= piece;
    }
    return Fault::kNone;
  }

  Source& source_;
  PngFile& file_;
  const int64_t length_;  // a regular file's, or -1
  uint64_t at_ = kPngSignature.size();
};

// ---------------------------------------------------------------- decoding

// Sample `i` of the decoded picture, counting from the top-left pixel's
// first: lodepng packs samples of fewer than 8 bits without a gap between
// rows, and keeps 16-bit ones big-endian.
unsigned SampleAt(const uint8_t* pixels, size_t i, unsigned depth) {
  if (depth == 16) return static_cast<unsigned>(pixels[2 * i] << 8 | pixels[2 * i + 1]);
  const size_t bit = i * depth;
  return (pixels[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// A sample as 8 bits: a 16-bit one rounded, a shorter grey level spread
// over 0 to 255.
uint8_t Eight(unsigned sample, unsigned depth) {
  return static_cast<uint8_t>(depth == 16 ? (sample * 255 + 32767) / 65535 : sample * 255 / ((1u << depth) - 1));
}

struct PixelColour {
  Rgb rgb;
  uint8_t alpha;
  uint32_t key;  // the colour and its alpha; 0 for every fully transparent pixel
};

PixelColour ColourAt(const uint8_t* pixels, size_t pixel, const LodePNGColorMode& mode) {
  const unsigned channels = lodepng_get_channels(&mode);
  const unsigned depth = mode.bitdepth;
  unsigned sample[4] = {};
  for (unsigned c = 0; c < channels; ++c) sample[c] = SampleAt(pixels, pixel * channels + c, depth);
  const bool grey = mode.colortype == LCT_GREY || mode.colortype == LCT_GREY_ALPHA;
  const Rgb rgb = grey ? Rgb{Eight(sample[0], depth), Eight(sample[0], depth), Eight(sample[0], depth)}
                       : Rgb{Eight(sample[0], depth), Eight(sample[1], depth), Eight(sample[2], depth)};
  // A grey or RGB picture's tRNS chunk names the samples of one colour that
  // shows nothing.
  const bool withAlpha = mode.colortype == LCT_GREY_ALPHA || mode.colortype == LCT_RGBA;
  const bool keyed = mode.key_defined != 0 && sample[0] == mode.key_r &&
                     (grey || (sample[1] == mode.key_g && sample[2] == mode.key_b));
  const unsigned alpha = keyed ? 0 : withAlpha ? Eight(sample[channels - 1], depth) : 255;
  return {rgb, static_cast<uint8_t>(alpha), ColourKey(rgb.Red, rgb.Green, rgb.Blue, static_cast<uint8_t>(alpha))};
}

bool Translucent(unsigned alpha) { return alpha != 0 && alpha != 255; }

// More than 256 colours: counts them all, for the message.
Fault CountColours(const uint8_t* pixels, const LodePNGColorMode& mode, size_t count, PngProblem& problem) {
  const std::unique_ptr<uint32_t[]> keys(new (std::nothrow) uint32_t[count]);
  if (!keys) return Fault::kNoMemory;
  for (size_t p = 0; p < count; ++p) keys[p] = ColourAt(pixels, p, mode).key;
  std::sort(keys.get(), keys.get() + count);
  problem.Colours = static_cast<int>(std::unique(keys.get(), keys.get() + count) - keys.get());
  return Fault::kTooManyColours;
}

// Numbers the colours of a grey, RGB or RGBA picture: Fault::kNone, or
// Fault::kTooManyColours as soon as there are more than 256; `translucent` tells
// whether a pixel is partly transparent.
Fault NumberColours(const uint8_t* pixels, const LodePNGColorMode& mode, DibImage& picture, bool& translucent) {
  ColourNumbers numbers;
  for (int y = 0; y < picture.Ly; ++y) {
    for (int x = 0; x < picture.Lx; ++x) {
      const PixelColour colour = ColourAt(pixels, static_cast<size_t>(y) * picture.Lx + x, mode);
      bool added = false;
      const int number = numbers.NumberOf(colour.key, added);
      if (number < 0) return Fault::kTooManyColours;
      translucent = translucent || Translucent(colour.alpha);
      // The colour's entry holds the RGB of the first pixel met, also for
      // the transparent ones.
      if (added) {
        picture.ColourTable[static_cast<size_t>(number)] = colour.rgb;
        picture.Transparent[static_cast<size_t>(number)] = colour.key == 0;
      }
      picture.Pixel(x, y) = static_cast<uint8_t>(number);
    }
  }
  picture.n_Color = numbers.Count();
  return Fault::kNone;
}

// The palette index of pixel (x, y) of an indexed picture, or -1, with the
// fault in `problem`, when it lies past the palette's end.
int IndexAt(const uint8_t* pixels, const LodePNGColorMode& mode, int width, int x, int y, PngProblem& problem) {
  const auto index = static_cast<int>(SampleAt(pixels, static_cast<size_t>(y) * width + x, mode.bitdepth));
  const int colours = static_cast<int>(mode.palettesize);
  if (index < colours) return index;
  problem = {PngFault::kIndexPastPalette, {}, x, y, index, colours};
  return -1;
}

// Copies an indexed picture's indices; `translucent` tells whether a pixel
// is of a partly transparent entry.
Fault CopyIndices(const uint8_t* pixels, const LodePNGColorMode& mode, DibImage& picture, PngProblem& problem,
                   bool& translucent) {
  const int colours = static_cast<int>(mode.palettesize);
  std::array<bool, 256> partly{};
  for (int i = 0; i < colours; ++i) {
    const unsigned char* entry = mode.palette + 4 * i;
    picture.ColourTable[static_cast<size_t>(i)] = Rgb{entry[0], entry[1], entry[2]};
    picture.Transparent[static_cast<size_t>(i)] = entry[3] == 0;  // tRNS
    partly[static_cast<size_t>(i)] = Translucent(entry[3]);
  }
  picture.n_Color = colours;
  for (int y = 0; y < picture.Ly; ++y) {
    for (int x = 0; x < picture.Lx; ++x) {
      const int index = IndexAt(pixels, mode, picture.Lx, x, y, problem);
      if (index < 0) return Fault::kPngDamaged;
      translucent = translucent || partly[static_cast<size_t>(index)];
      picture.Pixel(x, y) = static_cast<uint8_t>(index);
    }
  }
  return Fault::kNone;
}

// Every pixel as painted, for 32-bit cels: Fault::kNone, or kPngDamaged for
// an index past the palette's end.
Fault CopyColours(const uint8_t* pixels, const LodePNGColorMode& mode, RgbaImage& picture, PngProblem& problem) {
  for (int y = 0; y < picture.Ly; ++y) {
    for (int x = 0; x < picture.Lx; ++x) {
      if (mode.colortype == LCT_PALETTE) {
        const int index = IndexAt(pixels, mode, picture.Lx, x, y, problem);
        if (index < 0) return Fault::kPngDamaged;
        const unsigned char* entry = mode.palette + 4 * index;
        picture.At(x, y) = Bgra{entry[2], entry[1], entry[0], entry[3]};
        continue;
      }
      const PixelColour colour = ColourAt(pixels, static_cast<size_t>(y) * picture.Lx + x, mode);
      picture.At(x, y) = Bgra{colour.rgb.Blue, colour.rgb.Green, colour.rgb.Red, colour.alpha};
    }
  }
  return Fault::kNone;
}

// The fault of one of lodepng's errors in decoding what the reader kept.
Fault DecodeFailed(unsigned error, PngFile& file) {
  return error == kNoMemoryError ? Fault::kNoMemory : Damaged(file, PngFault::kBadCompressedData, Type("IDAT"));
}

// The bytes the picture data of a PNG with `header` unpacks to: each row of
// the picture, or of each of the seven passes of an interlaced one, led by
// its filter byte. A pass without pixels has no rows.
size_t InflatedSize(unsigned width, unsigned height, const LodePNGInfo& header) {
  const size_t bits = lodepng_get_bpp(&header.color);
  const auto rows = [bits](size_t w, size_t h) { return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
  if (header.interlace_method == 0) return rows(width, height);
  // Each pass's first column and row, and its steps across and down.
  constexpr unsigned kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  constexpr unsigned kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  size_t size = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const auto count = [](unsigned length, unsigned start, unsigned step) {
      return length > start ? (length - start + step - 1) / step : 0u;
    };
    size += rows(count(width, kStart[pass][0], kStep[pass][0]), count(height, kStart[pass][1], kStep[pass][1]));
  }
  return size;
}

// The 8-bit picture of a PNG that `depth` lets have one: Fault::kNone with
// `why` kNo; Fault::kNone with `why` saying why it does not hold the sheet;
// or kNoMemory, kPngDamaged, or kTooManyColours when it must and cannot.
Fault IndexedPicture(const uint8_t* pixels, const LodePNGColorMode& mode, unsigned width, unsigned height,
                      CelDepth depth, PngFile& file, DibImage& picture, FullColour& why) {
  if (!MakeGrid(static_cast<int>(width), static_cast<int>(height), (static_cast<int>(width) + 3) / 4 * 4, picture)) {
    return Fault::kNoMemory;
  }
  bool translucent = false;
  const Fault status = mode.colortype == LCT_PALETTE ? CopyIndices(pixels, mode, picture, file.Problem, translucent)
                                                      : NumberColours(pixels, mode, picture, translucent);
  why = status == Fault::kTooManyColours ? FullColour::kManyColours
        : translucent             ? FullColour::kTranslucent
                                  : FullColour::kNo;
  if (status == Fault::kTooManyColours && depth == CelDepth::kEight) {
    return CountColours(pixels, mode, static_cast<size_t>(width) * height, file.Problem);
  }
  if (status != Fault::kNone && status != Fault::kTooManyColours) return status;
  // Asked for 8-bit cels, a partly transparent pixel is a colour of its own.
  if (depth == CelDepth::kEight) why = FullColour::kNo;
  return Fault::kNone;
}
}  // namespace

uint8_t* GrowingBytes::Extend(size_t size) {
  if (size > capacity_ - size_) {
    if (size > std::numeric_limits<size_t>::max() - size_) return nullptr;
    const size_t needed = size_ + size;
    const size_t wanted = capacity_ <= std::numeric_limits<size_t>::max() / 2 ? std::max(needed, 2 * capacity_) : needed;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[wanted]);
    if (!grown) return nullptr;
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = wanted;
  }
  uint8_t* at = data_.get() + size_;
  size_ += size;
  return at;
}

Fault ReadPng(Source& source, PngFile& file) {
  file = PngFile();
  PngReader reader(source, file);
  const Fault found = reader.Read();
  file.FileSize = reader.Length();
  return found;
}

Fault DecodePng(PngFile& file, CelDepth depth, Sheet& sheet) {
  sheet = Sheet();
  Decoder decoder;
  decoder.state.decoder.color_convert = 0;  // the indices or samples as stored
  decoder.state.decoder.ignore_crc = 1;     // the reader has checked every chunk's
  unsigned char* decoded = nullptr;
  unsigned width = 0, height = 0;
  // The picture data may unpack to what the header's picture needs and not
  // a byte more: more is a damaged file, not a reason to find the memory.
  if (lodepng_inspect(&width, &height, &decoder.state, file.Kept.data(), file.Kept.size()) != 0) {
    return Damaged(file, PngFault::kBadHeader);
  }
  decoder.state.decoder.zlibsettings.max_output_size = InflatedSize(width, height, decoder.state.info_png);
  const unsigned error = lodepng_decode(&decoded, &width, &height, &decoder.state, file.Kept.data(), file.Kept.size());
  const std::unique_ptr<unsigned char, FreeDecoded> pixels(decoded);
  if (error != 0) return DecodeFailed(error, file);
  const LodePNGColorMode& mode = decoder.state.info_png.color;
  FullColour why = FullColour::kAsked;
  if (depth != CelDepth::kThirtyTwo) {
    DibImage picture;
    const Fault status = IndexedPicture(pixels.get(), mode, width, height, depth, file, picture, why);
    if (status != Fault::kNone) return status;
    if (why == FullColour::kNo) {
      sheet.Indexed = std::move(picture);
      return Fault::kNone;
    }
  }
  RgbaImage picture;
  if (!MakeGrid(static_cast<int>(width), static_cast<int>(height), static_cast<int>(width), picture)) {
    return Fault::kNoMemory;
  }
  const Fault status = CopyColours(pixels.get(), mode, picture, file.Problem);
  if (status != Fault::kNone) return status;
  sheet.Why = why;
  sheet.Full = std::move(picture);
  return Fault::kNone;
}

Fault DecodePng(PngFile& file, DibImage& image) {
  Sheet sheet;
  const Fault status = DecodePng(file, CelDepth::kEight, sheet);
  image = std::move(sheet.Indexed);
  return status;
}

}  // namespace kisscut
