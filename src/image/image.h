// Bitmap input: reading the sheet's file, a BMP or a PNG, decoding and
// checking what it holds, the picture with its row table, and making the
// background colour index 0. The fields of a BMP file that are read are
// tabled at the top of bmp.cpp; the chunks of a PNG file that are read
// are told at the top of png.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "status/status.h"

namespace kisscut {

// The most rows a sheet may have.
constexpr int kMaxRows = 600;
// The widest a sheet may be: a BMP's width is read from 16 bits, signed.
constexpr int kMaxWidth = 32767;

// Bytes the conversion hands on: a piece of an output file.
using Bytes = std::span<const uint8_t>;

// An input as the host hands it over, a regular file: its bytes read in
// order, parts of it passed over, and its length.
class Source {
 public:
  virtual ~Source() = default;
  // Reads until `size` bytes are in, the input ends or reading fails;
  // returns the number of bytes read.
  virtual size_t Read(void* data, size_t size) = 0;
  // Passes over the next `size` bytes; returns how many were passed over,
  // fewer when the input ends first.
  virtual uint64_t Skip(uint64_t size) = 0;
  // The file's length in bytes.
  virtual int64_t RegularLength() const = 0;
};

// Bytes held in memory, read as a regular file of their length.
class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes), length_(bytes.size()) {}
  size_t Read(void* data, size_t size) override;
  uint64_t Skip(uint64_t size) override;
  int64_t RegularLength() const override { return static_cast<int64_t>(length_); }

 private:
  std::string_view bytes_;  // what is still to be read
  size_t length_;
};

// What is wrong with a BMP sheet that is refused as damaged (Fault::kSheetShort).
enum class DibFault : uint8_t {
  kNone,
  kShort,            // the file is shorter than its size field says
  kPastSizeField,    // the headers place the colour table or the rows past the size field
  kRunLengthTopDown, // run-length encoded rows stored top row first, which no BMP may hold
  kRunPastRow,       // a run of run-length encoded pixels goes past its row's end
  kMovePastPicture,  // a move (delta) of run-length encoded rows leads out of the picture
  kPastLastRow,      // run-length encoded pixels or moves after the last row
  kNoEndOfBitmap,    // the run-length encoded rows end, at the size field, before their end mark
  kBadMasks,         // a 32-bit sheet's colour masks overlap, are no run of bits, or are wider than 8 bits
};

// Why a BMP sheet was refused as damaged, as its message tells it.
struct DibProblem {
  DibFault Fault = DibFault::kNone;
  uint64_t NeededSize = 0;  // kShort, kPastSizeField: the bytes the file should have
  uint64_t HeldSize = 0;    // kShort: those it has
  int64_t Length = 0;       // kPastSizeField: the file's length
  int X = 0, Y = 0;         // kRunPastRow, kMovePastPicture: where the run or move starts, row 0 on top
};

// What the reader keeps of a sheet's file, for the decoder: the headers, the
// colour table and the pixel rows, each as far as the file holds it within
// its size field; nothing after the rows, nothing between the parts. The
// rows are kept one colour index a byte, `ALx` bytes a row, bottom row first
// unless the height is negative: 1- and 4-bit rows are unpacked and
// run-length encoded ones (RLE8, RLE4) decoded as they are read; 32-bit rows
// are kept as stored.
struct DibFile {
  int32_t FileSize = 0;                  // the file header's size field
  DibProblem Problem;                    // why it was refused, with Fault::kSheetShort
  std::array<uint8_t, 14> FileHeader{};
  // Its first 40 bytes, or the 12 of an OS/2 core header; for a 32-bit sheet
  // of bit fields, then its red, green, blue and alpha masks.
  std::array<uint8_t, 56> InfoHeader{};
  std::array<uint8_t, 256 * 4> ColourTable{};  // when it lies within the size field
  std::unique_ptr<uint8_t[]> Rows;             // the rows, when the headers pass every check and the rows decode
};

struct Rgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A picture of `Pixel`s, reached through RowTable: the frame scan and the
// cel writer work on one of colour indices and on one of full colours alike.
template <typename Pixel>
struct PixelGrid {
  using PixelType = Pixel;
  // The bytes the rows lie in: a block of colour indices may be turned into
  // one of full colours in place (TurnFullColour), so its bytes are not typed.
  std::unique_ptr<uint8_t[]> Block;
  std::vector<Pixel*> RowTable;       // start of each picture row, top row first
  int Lx = 0;                         // width in pixels
  int Ly = 0;                         // height in rows
  int ALx = 0;                        // row stride in pixels

  Pixel* Row(int y) { return RowTable[static_cast<size_t>(y)]; }
  const Pixel* Row(int y) const { return RowTable[static_cast<size_t>(y)]; }
  Pixel& At(int x, int y) { return Row(y)[x]; }
  Pixel At(int x, int y) const { return Row(y)[x]; }
};

// The bytes `width` × `height` pixels take in full colour, four a pixel.
inline size_t FullColourBytes(int width, int height) {
  return 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
}

// A block of `size` bytes, the first `zeroed` of them 0, the rest left
// untouched (so that they take no memory until they are written); null when
// there is no memory for it.
inline std::unique_ptr<uint8_t[]> NewBlock(size_t size, size_t zeroed) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
  if (block) std::memset(block.get(), 0, zeroed);
  return block;
}

// Makes `grid` a picture of `width` × `height` pixels, top row first,
// `stride` pixels a row, all zero, in a block of at least `room` bytes;
// false when there is no memory for it.
template <typename Pixel>
bool MakeGrid(int width, int height, int stride, PixelGrid<Pixel>& grid, size_t room = 0) {
  grid.Lx = width;
  grid.Ly = height;
  grid.ALx = stride;
  const size_t rowBytes = static_cast<size_t>(stride) * sizeof(Pixel);
  const size_t size = rowBytes * static_cast<size_t>(height);
  grid.Block = NewBlock(std::max(size, room), size);
  if (!grid.Block) return false;
  grid.RowTable.resize(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* const row = grid.Block.get() + static_cast<size_t>(y) * rowBytes;
    grid.RowTable[static_cast<size_t>(y)] = reinterpret_cast<Pixel*>(row);
  }
  return true;
}

// The decoded sheet: one colour index a byte.
struct DibImage : PixelGrid<uint8_t> {
  int n_Color = 0;                    // colours in the bitmap's colour table
  std::array<Rgb, 256> ColourTable{}; // the bitmap's colours; black past n_Color
  int BackColor = 0;                  // background index before normalisation
  // The indices whose pixels show nothing (alpha 0, or the colour a PNG's
  // tRNS chunk names): all of them count as background.
  std::array<bool, 256> Transparent{};
  bool BackTransparent = false;       // the background shows nothing: colour 0 is chosen, not painted

  uint8_t& Pixel(int x, int y) { return At(x, y); }
  uint8_t Pixel(int x, int y) const { return At(x, y); }
};

// A pixel of a full-colour sheet as a 32-bit cel holds it: blue, green, red
// and straight (not premultiplied) alpha. All zero is the background.
struct Bgra {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  uint8_t Alpha = 0;
  bool operator==(const Bgra&) const = default;
};
static_assert(sizeof(Bgra) == 4, "a row of pixels is a row of a 32-bit cel");

// The decoded sheet in full colour, for 32-bit cels.
struct RgbaImage : PixelGrid<Bgra> {
  Bgra Background;               // the top-left pixel's colour before normalisation
  bool BackTransparent = false;  // it shows nothing: colour 0 is chosen, not painted
};

// Why a sheet's cels are 32-bit ones, or that they are not.
enum class FullColour : uint8_t {
  kNo,
  kManyColours,  // more than 256 colours
  kTranslucent,  // a pixel whose alpha is neither 0 nor 255
  kAsked,        // the options ask for 32-bit cels
};

// Which cels the options ask for.
enum class CelDepth : uint8_t { kFitting, kEight, kThirtyTwo };

// A decoded sheet: colour indices, or, when they do not hold it or the
// options ask, full colours.
struct Sheet {
  FullColour Why = FullColour::kNo;
  DibImage Indexed;  // Why == kNo
  RgbaImage Full;    // otherwise
};

// Reads the sheet's file from `source` and keeps what the decoder needs; the
// rows only when the headers pass every check, so that memory is bounded by
// the largest sheet that decodes whatever the size field says. The file's
// length is checked against its size field first. Fault::kNone, or the
// first of Fault::kNoFileHeader, Fault::kSizeBelowMinimum, Fault::kNoMemory and kSheetShort (with file.Problem saying
// how) that applies; file.FileSize is set from Fault::kSizeBelowMinimum on. Damaged
// run-length encoded rows are Fault::kNone with file.Problem set and no
// rows, for the decoder to tell after the checks of the headers.
Fault ReadDib(Source& source, DibFile& file);
// The same for the bytes of a sheet's file held in memory.
Fault ReadDibBytes(std::string_view bytes, DibFile& file);

// Checks what the file holds, in order, and builds the picture: Fault::kNone,
// or the fault of the first check that fails (Fault::kTooTall, Fault::kTooManyColours,
// Fault::kNotEightBit for a depth other than 1, 4 and 8, Fault::kCompressed for a
// compression other than none, RLE8 at 8 bits and RLE4 at 4, Fault::kBadDimensions,
// kSheetShort with file.Problem saying how); `image` then holds nothing.
// Prints nothing and opens nothing.
Fault DecodeDib(DibFile file, DibImage& image);
// The same for the cels `depth` asks for, as DecodePng does: a 32-bit sheet
// (uncompressed, its fourth byte alpha unless every pixel's is 0, or of bit
// fields, with or without an alpha mask) is numbered into 8-bit colours when
// they hold it, any sheet made full colour with kThirtyTwo.
Fault DecodeDib(DibFile file, CelDepth depth, Sheet& sheet);

// ---------------------------------------------------------------- PNG sheets

// The first bytes of every PNG file.
inline constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature and the header chunk (IHDR), which every PNG file begins with.
constexpr size_t kPngHeadSize = 33;

// What is wrong with a PNG sheet that is refused as damaged (Fault::kPngDamaged).
enum class PngFault : uint8_t {
  kNone,
  kTruncated,            // the file ends inside a chunk or before IEND
  kBadChunk,             // a chunk's length is beyond what PNG allows, or its type is not four letters
  kBadHeader,            // no IHDR first, or one with values no PNG has
  kBadCrc,               // a chunk's checksum is wrong
  kChunkOutOfPlace,      // a chunk where a PNG may not hold it, or once too often
  kChunkMissing,         // no PLTE in an indexed PNG, or no IDAT
  kBadChunkLength,       // a PLTE or tRNS chunk of a length it cannot have
  kUnknownCriticalChunk, // a chunk the picture needs that kisscut does not know
  kBadCompressedData,    // the picture data (IDAT) cannot be unpacked
  kIndexPastPalette,     // a pixel's index at or past the palette's end
};

// Why a PNG sheet was refused, as its message tells it.
struct PngProblem {
  PngFault Fault = PngFault::kNone;
  std::array<char, 4> Chunk{};  // the chunk's type, for the faults that concern one chunk
  int X = 0, Y = 0;             // kIndexPastPalette: the pixel,
  int Index = 0;                // its index,
  int Colours = 0;              // and the palette's entries; Fault::kTooManyColours: the colours counted
};

// A PNG's header and the facts of its palette and transparency, as a row
// sink is told them before the first row.
struct PngInfo {
  int Width = 0;
  int Height = 0;
  int Depth = 0;         // bits a sample
  int ColourType = 0;    // 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGBA
  int Channels = 0;      // samples a pixel
  bool Interlaced = false;
  int PaletteEntries = 0;             // PLTE's entries
  std::array<Rgb, 256> Palette{};     // PLTE's colours
  std::array<uint8_t, 256> PaletteAlpha{};  // tRNS of an indexed PNG; 255 past its entries
  bool HasKey = false;                // tRNS of a grey or RGB PNG: the transparent colour's
  std::array<uint16_t, 3> Key{};      // samples (a grey PNG's in Key[0]) as stored
};

// Where an unfiltered row's pixels go: picture row Y, columns X, X + Step,
// ... for Count pixels. Pass is 0 in a PNG that is not interlaced, else the
// Adam7 pass of 1 to 7.
struct PngRowPlace {
  int Pass = 0;
  int Y = 0;
  int X = 0;
  int Step = 1;
  int Count = 0;
};

// A row's place in a sink's picture, and the order its samples are put in
// there: as stored, or, for a picture of 32-bit cels from RGBA samples of
// 8 bits, with each pixel's red and blue swapped (blue, green, red, alpha).
struct PngRowRoom {
  uint8_t* Row = nullptr;
  bool BlueFirst = false;
};

// What the rows of a PNG are made into, a row at a time as they are
// unpacked and unfiltered. Each call returns Fault::kNone to go on, or the
// status the decoding ends with (kPngDamaged and kTooManyColours with the
// reader's PngProblem saying why).
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  // Before the first row; `info` and `problem` last until Finish.
  virtual Fault Start(const PngInfo& info, PngProblem& problem) = 0;
  // Where the sink takes the row at `place`, for the reader to unfilter it
  // there (the row above read from where it went), or no row; once it takes
  // a row it takes every later one of the pass, and it tells where the rows
  // above went when asked for them again.
  virtual PngRowRoom RowInPlace(const PngRowPlace&) { return {}; }
  // A row as stored, unfiltered: its samples packed big-endian from the
  // first byte's highest bit, Depth bits each, Channels a pixel.
  virtual Fault Row(const uint8_t* row, const PngRowPlace& place) = 0;
  // After the last row, once the picture data has ended as it must.
  virtual Fault Finish() = 0;
};

// A PNG sheet read: its length, why it was refused, and the picture its
// rows made with the status of their decoding: its indices while its
// colours fit 256, each index's colour and alpha in Colours, or else every
// pixel as painted in Full.
struct PngFile {
  int64_t FileSize = 0;  // the file's length
  PngProblem Problem;    // why it was refused, with Fault::kPngDamaged or kTooManyColours
  Fault Decoded = Fault::kNone;  // the decoding's fault, once the file reads
  DibImage Picture;
  std::array<Bgra, 256> Colours{};
  bool Translucent = false;  // a pixel's alpha is neither 0 nor 255
  RgbaImage Full;            // more than 256 colours; Picture then holds nothing
};

// Reads a PNG sheet from `source`, whose signature has been read already,
// checking its header and its chunks' order, lengths and checksums as they
// come, and unpacking the picture data into `sink` as it comes, with a
// 32 KiB window and two rows held. Chunks the picture does not need are
// passed over unheld. Fault::kNone, or the first of kNoFileHeader (shorter
// than the signature and header), kTooTall, kBadDimensions (wider than
// kMaxWidth) and kPngDamaged (damaged, with file.Problem saying how) that
// applies; file.FileSize is set from kTooTall on. A file that reads gets
// the decoding's fault in file.Decoded: kNone, the sink's, or
// kPngDamaged when the data does not unpack to exactly the header's rows.
// A fault of the file anywhere is told before one of decoding.
Fault ReadPngRows(Source& source, PngFile& file, PngRowSink& sink);

// The CRC-32 of PNG chunks (ISO 3309) of `data` after that of what came
// before it, `crc` (0 at the start).
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data);

// ReadPngRows with rows made into file.Picture: an indexed PNG keeps its
// indices and palette as stored; any other gets one colour table entry for
// each distinct colour, numbered as first met from the top-left pixel row by
// row, all fully transparent pixels one colour, or, from its 257th colour
// on, file.Full.
Fault ReadPng(Source& source, PngFile& file);

// The picture ReadPng decoded, or its fault: Fault::kNone, kNoMemory,
// kPngDamaged (damaged, with file.Problem saying how) or kTooManyColours
// (with the colours counted in file.Problem.Colours); `image` then holds
// nothing. Prints nothing and opens nothing.
Fault DecodePng(PngFile& file, DibImage& image);
// The same, for the cels `depth` asks for: with kFitting, the 8-bit picture
// when it holds the sheet, otherwise every pixel as painted, 16-bit samples
// rounded to 8 bits, and sheet.Why saying why; with kEight always the 8-bit
// picture (a partly transparent pixel a colour of its own); with kThirtyTwo
// always full colour.
Fault DecodePng(PngFile& file, CelDepth depth, Sheet& sheet);

// ---------------------------------------------------------------- unpacking

// Why a zlib stream does not unpack.
enum class InflateFault : uint8_t {
  kNone,
  kBadZlibHeader,    // not deflate, a window over 32 KiB, wrong check bits, or a preset dictionary
  kBadBlockType,     // block type 3
  kBadStoredLength,  // a stored block's length not the complement of the one it carries
  kBadCodeLengths,   // a dynamic block's code lengths give no code
  kBadCode,          // a code that the block's codes do not have
  kDistanceTooFar,   // a distance back past the first byte unpacked
  kEndsEarly,        // the input ends inside the stream
  kBadAdler32,       // the checksum of what was unpacked is wrong
};

// The compressed bytes, in pieces as they come.
class InflateInput {
 public:
  virtual ~InflateInput() = default;
  // The next piece, held until the next call; empty at the input's end. It
  // may be read into `room` (when that is not empty): then it starts there
  // and is no longer than it.
  virtual std::span<const uint8_t> Next(std::span<uint8_t> room) = 0;
};

// Unpacks a zlib stream as it is read, in a fixed amount of memory (allocate
// it on the heap: it holds four times the window).
class Inflater {
 public:
  explicit Inflater(InflateInput& input);
  // The next bytes unpacked, up to `most`, held until the next call; none at
  // the stream's end or at its first fault.
  std::span<const uint8_t> Pull(size_t most);
  // Whether the stream has ended with its checksum right.
  bool Finished() const { return finished_; }
  InflateFault Fault() const { return fault_; }

 private:
  static constexpr size_t kWindow = size_t{1} << 15;
  // What is unpacked is kept here, the window slid back to its start when
  // it is full.
  static constexpr size_t kBuffer = 4 * kWindow;
  static constexpr unsigned kLiteralBits = 10, kDistanceBits = 8;
  enum class State : uint8_t { kZlibHeader, kBlockStart, kStored, kHuffman, kAdler, kDone };

  // At least 57 bits in the buffer, zero bytes past the input's end counted.
  void Refill() {
    if (inEnd_ - in_ >= 8) {
      uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | in_[i];
      bits_ |= word << bitCount_;
      in_ += (63 - bitCount_) >> 3;
      bitCount_ |= 56;
    } else {
      RefillSlowly();
    }
  }
  void RefillSlowly();
  uint32_t Take(unsigned count);
  bool PastEnd() const;
  uint32_t Decode(const uint32_t* table, unsigned rootBits);
  bool Fail(InflateFault fault);
  bool ReadZlibHeader();
  bool ReadBlockHeader();
  bool FixedTables();
  bool DynamicTables();
  bool CopyStored(uint8_t* limit);
  bool DecodeSymbols(uint8_t* limit);
  bool ReadAdler();
  void Unpack();

  InflateInput& input_;
  std::array<uint8_t, 8> head_{};  // the input at a block's start
  const uint8_t* in_ = nullptr;
  const uint8_t* inEnd_ = nullptr;
  bool inputEnded_ = false;
  unsigned padding_ = 0;  // zero bytes counted past the input's end
  uint64_t bits_ = 0;
  unsigned bitCount_ = 0;
  State state_ = State::kZlibHeader;
  bool last_ = false;  // the block is the stream's last
  uint32_t storedLeft_ = 0;
  uint32_t adler_ = 1;
  bool finished_ = false;
  InflateFault fault_ = InflateFault::kNone;
  // The window and what is unpacked after it; a match may run 257 bytes past
  // the end and its copy seven more.
  std::array<uint8_t, kBuffer + 258 + 8> window_{};
  uint8_t* out_;
  uint8_t* read_;  // the first byte unpacked not yet pulled
  // The longer codes' second tables after the first: at most 32 entries for
  // each code longer than the first table's bits.
  std::array<uint32_t, (1 << kLiteralBits) + 286 * 32> literals_{};
  std::array<uint32_t, (1 << kDistanceBits) + 30 * 128> distances_{};
};

// ---------------------------------------------------------------- either kind

enum class SheetFormat : uint8_t { kBmp, kPng };

// What the reader keeps of a sheet's file, of either kind.
struct SheetFile {
  SheetFormat Format = SheetFormat::kBmp;
  DibFile Dib;
  PngFile Png;
};

// Reads a sheet's file: a PNG when it begins with the PNG signature,
// whatever its name, otherwise a BMP exactly as ReadDib reads it.
Fault ReadSheet(Source& source, SheetFile& file);
Fault ReadSheetBytes(std::string_view bytes, SheetFile& file);
// Decodes what ReadSheet kept, with DecodeDib or DecodePng.
Fault DecodeSheet(SheetFile& file, DibImage& image);
Fault DecodeSheet(SheetFile& file, CelDepth depth, Sheet& sheet);

// A colour and its alpha as one value, for numbering colours: 0 for every
// fully transparent one, whatever its red, green and blue.
inline uint32_t ColourKey(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  return alpha == 0 ? 0
                    : static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
                          static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(alpha) << 24;
}

// The colours met so far, numbered in the order met, in a table of open
// addressing.
class ColourNumbers {
 public:
  // The number of `key`, numbering it next when it is new (`added`); -1 when
  // it is new and 256 colours are numbered already.
  int NumberOf(uint32_t key, bool& added) {
    added = false;
    size_t slot = static_cast<uint32_t>(key * 2654435761u) >> (32 - kBits);
    for (; used_[slot]; slot = (slot + 1) % kSlots) {
      if (keys_[slot] == key) return numbers_[slot];
    }
    if (count_ == 256) return -1;
    used_[slot] = true;
    keys_[slot] = key;
    numbers_[slot] = static_cast<uint8_t>(count_);
    added = true;
    return count_++;
  }
  int Count() const { return count_; }

 private:
  static constexpr int kBits = 9;
  static constexpr size_t kSlots = size_t{1} << kBits;  // twice the most colours, so that searches stay short
  std::array<uint32_t, kSlots> keys_{};
  std::array<uint8_t, kSlots> numbers_{};
  std::array<bool, kSlots> used_{};
  int count_ = 0;
};

// Numbers the colours of a full-colour sheet as first met, row by row from
// the top-left pixel, every fully transparent pixel one Transparent colour:
// `why` says why an 8-bit picture cannot hold it (more than 256 colours, or
// a partly transparent pixel), or is kNo. When it is kNo, or `always` and
// the colours fit 256, the pixels are turned into their numbers in place:
// `indexed` takes the block and `full` holds nothing; otherwise `full` is
// left as it is. Needs no memory.
void IndexedOf(RgbaImage& full, bool always, DibImage& indexed, FullColour& why);

// Turns the picture of colour indices into one of full colours in place,
// each pixel the colour `colours` gives its index: `full` takes the block,
// which must hold FullColourBytes of the picture, and `indexed` holds
// nothing. Only the first `rows` rows, as they lie in the block, are
// turned when `rows` is not -1: the others' pixels are left to be written.
void TurnFullColour(DibImage& indexed, const std::array<Bgra, 256>& colours, RgbaImage& full, int rows = -1);

// The sheet in full colour, in place: each pixel its index's colour, opaque,
// or alpha 0 when its index is Transparent.
void FullColourOf(DibImage& image, RgbaImage& full);

// Takes the top-left pixel's colour as background: it, every pixel whose
// alpha is 0 and the picture's outer ring become all zero; sets Background
// and BackTransparent.
void NormalizeBackground(RgbaImage& image);

// Takes the top-left pixel's colour as background, clears the picture's outer
// ring to it and exchanges it with index 0 throughout, every Transparent
// index becoming 0 too; sets BackColor and BackTransparent.
void NormalizeBackground(DibImage& image);

// Searches along a row a machine word at a time, for the passes over pixels.
// The column of the first pixel of `row` in columns `from` to `to` - 1 that
// is not `value`, or `to` when there is none.
int FirstPixelNot(const uint8_t* row, int from, int to, uint8_t value);
// The column of the last such pixel, or `from` - 1 when there is none.
int LastPixelNot(const uint8_t* row, int from, int to, uint8_t value);
// The same for full-colour rows, a pixel at a time.
int FirstPixelNot(const Bgra* row, int from, int to, Bgra value);
int LastPixelNot(const Bgra* row, int from, int to, Bgra value);

// A pass over every byte of a picture is built twice, for every processor
// and for those with AVX2, the one the processor can run chosen as the
// program starts, where the system chooses so (ELF on x86-64); elsewhere it
// is built once, for every processor.
#if defined(__x86_64__) && defined(__ELF__)
#define KISSCUT_WIDE_PASS __attribute__((target_clones("avx2", "default")))
#else
#define KISSCUT_WIDE_PASS
#endif

// Sixteen pixels as one value, for passes that change many pixels at once:
// the compilers turn operations on it into vector instructions where the
// machine has them and into word operations where it has not.
using Pixels16 = uint8_t __attribute__((vector_size(16)));

inline Pixels16 LoadPixels16(const uint8_t* at) {
  Pixels16 pixels;
  std::memcpy(&pixels, at, sizeof pixels);
  return pixels;
}

inline void StorePixels16(uint8_t* at, Pixels16 pixels) { std::memcpy(at, &pixels, sizeof pixels); }

// All bits set in the lanes where `a` and `b` hold the same pixel.
inline Pixels16 SameLanes(Pixels16 a, Pixels16 b) { return (Pixels16)(a == b); }

// Eight full-colour pixels (or RGBA ones of 8 bits a sample) as one value,
// each a little-endian 32-bit word, likewise; copied in and out with
// memcpy (a function that passes it would be built for one processor).
using FullPixels8 = uint32_t __attribute__((vector_size(32)));

}  // namespace kisscut
