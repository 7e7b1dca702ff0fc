// Cel extraction: the frame scan, frames measured along their top and left
// sides, the size rule, pairing and the transfer of marked pixels, cel
// bounds and the KiSS cel file.
//
// A KiSS cel file (little-endian):
//
// | offset | size | content |
// |---|---|---|
// | 0 | 4 | "KiSS" |
// | 4 | 1 | 0x20: a cel |
// | 5 | 1 | bits per pixel: 8, or 32 for a full-colour sheet |
// | 6 | 2 | 0 |
// | 8 | 2 | width in pixels |
// | 10 | 2 | height in pixels |
// | 12 | 2 | x offset |
// | 14 | 2 | y offset |
// | 16 | 16 | 0 |
// | 32 | width × height × 1 or 4 | rows top row first, no padding: one colour index a byte, 0 transparent; or blue, green, red and straight alpha, alpha 0 transparent |
#include "cels/cels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kisscut {

namespace {

constexpr size_t kCelHeaderSize = 32;

template <typename Image>
using PixelOf = typename Image::PixelType;

// Last column of the run of `colour` along row y starting at column x.
template <typename Image>
int TopSideEnd(const Image& image, int x, int y, PixelOf<Image> colour) {
  return FirstPixelNot(image.Row(y), x + 1, image.Lx, colour) - 1;
}

// Last row of the run of `colour` down column x starting at row y.
template <typename Image>
int LeftSideEnd(const Image& image, int x, int y, PixelOf<Image> colour) {
  const auto& rows = image.RowTable;
  auto below = rows.begin() + y + 1;
  while (below != rows.end() && (*below)[x] == colour) ++below;
  return static_cast<int>(below - rows.begin()) - 1;
}

// Moves to `partner` the pixels of `source` from `x` on whose counterparts
// there have the marker colour, leaving background behind; the two ranges
// lie apart.
template <typename Pixel>
void MoveMarked(Pixel* source, Pixel* partner, int x, int count, Pixel marker) {
  for (; x < count; ++x) {
    if (partner[x] == marker) {
      partner[x] = source[x];
      source[x] = Pixel{};
    }
  }
}

// Colour indices go sixteen at a time.
void MoveMarked(uint8_t* source, uint8_t* partner, int from, int count, uint8_t marker) {
  const Pixels16 markers = Pixels16{} + marker;
  int x = from;
  for (; x + 16 <= count; x += 16) {
    const Pixels16 pixels = LoadPixels16(source + x);
    const Pixels16 to = LoadPixels16(partner + x);
    const Pixels16 marked = SameLanes(to, markers);
    StorePixels16(partner + x, (to & ~marked) | (pixels & marked));
    StorePixels16(source + x, pixels & ~marked);
  }
  MoveMarked<uint8_t>(source, partner, x, count, marker);
}

// The first pixel of `colour` in `row` from column `from` to `to` - 1, or null.
const uint8_t* FindPixel(const uint8_t* row, int from, int to, uint8_t colour) {
  return static_cast<const uint8_t*>(std::memchr(row + from, colour, static_cast<size_t>(to - from)));
}

const Bgra* FindPixel(const Bgra* row, int from, int to, Bgra colour) {
  const Bgra* hit = std::find(row + from, row + to, colour);
  return hit == row + to ? nullptr : hit;
}

template <typename Image>
void Erase(Image& image, int x0, int y0, int x1, int y1) {
  // One pixel wide (a stray pixel, a line down the sheet), each row is one
  // store rather than a call.
  if (x0 == x1) {
    for (int y = y0; y <= y1; ++y) image.At(x0, y) = {};
    return;
  }
  const auto width = static_cast<size_t>(x1 - x0 + 1);
  for (int y = y0; y <= y1; ++y) std::fill_n(image.Row(y) + x0, width, PixelOf<Image>{});
}

// The smallest rectangle holding every pixel of the content area that is not background.
template <typename Image>
CelBounds DrawingBounds(const Image& image, int x0, int y0, int x1, int y1) {
  CelBounds bounds{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
  const int from = x0 + 2;  // the content area's columns, up to x1 - 1
  for (int y = y0 + 2; y <= y1 - 1; ++y) {
    const auto* row = image.Row(y);
    const int first = FirstPixelNot(row, from, x1, {});
    if (first == x1) continue;
    // Only pixels right of the right edge found so far can move it.
    const int last = LastPixelNot(row, std::max(first, bounds.right + 1), x1, {});
    bounds.left = std::min(bounds.left, first);
    bounds.right = std::max(bounds.right, last);
    bounds.top = std::min(bounds.top, y);
    bounds.bottom = y;
  }
  return bounds;
}

void Put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

template <typename Image>
bool Flagged(const Image& image, int x0, int y0) {
  return image.At(x0 + 2, y0 + 1) != PixelOf<Image>{};
}

// Cuts the cel of the frame (x0, y0, x1, y1) under the next name and writes it.
template <typename Image>
CelReport CutCel(const Image& image, bool OffsetMode, FrameScan& scan, const Name& CelName, int x0, int y0, int x1,
                 int y1) {
  CelReport cel{CelName, ChooseBounds(image, OffsetMode, x0, y0, x1, y1), Flagged(image, x0, y0)};
  // Two references: the function object holds them in place, with no block
  // of its own for every cel.
  WriteCel(image, cel.Bounds, [&cel, &scan](std::span<const Bytes> file) {
    cel.Result = scan.WriteCel(cel.CelName, file);
    return cel.Result == OutputResult::kWritten;
  });
  return cel;
}

}  // namespace

template <typename Image>
CelBounds ChooseBounds(const Image& image, bool OffsetMode, int x0, int y0, int x1, int y1) {
  const bool flagged = Flagged(image, x0, y0);
  if (flagged && !OffsetMode) return {x0 + 2, y0 + 2, x1 - 2, y1 - 2};
  CelBounds bounds = DrawingBounds(image, x0, y0, x1, y1);
  if (flagged && !bounds.Empty()) {
    bounds.xOffset = bounds.left - x0;
    bounds.yOffset = bounds.top - y0;
  }
  return bounds;
}

template <typename Image>
bool WriteCel(const Image& image, const CelBounds& bounds,
              const std::function<bool(std::span<const Bytes> file)>& write) {
  constexpr size_t kPixelSize = sizeof(PixelOf<Image>);
  // A cel with no drawing is written as one transparent pixel, so that the
  // file is well formed and the set finds every cel it names.
  static constexpr uint8_t kTransparent[kPixelSize] = {};
  const int width = bounds.Empty() ? 1 : bounds.right - bounds.left + 1;
  const int height = bounds.Empty() ? 1 : bounds.bottom - bounds.top + 1;
  uint8_t header[kCelHeaderSize] = {'K', 'i', 'S', 'S', 0x20, static_cast<uint8_t>(8 * kPixelSize)};
  Put16(header + 8, width);
  Put16(header + 10, height);
  Put16(header + 12, bounds.xOffset);
  Put16(header + 14, bounds.yOffset);

  // The rows go out straight from the picture.
  std::vector<Bytes> pieces;
  pieces.reserve(static_cast<size_t>(height) + 1);
  pieces.emplace_back(header);
  if (bounds.Empty()) {
    pieces.emplace_back(kTransparent);
  } else {
    for (int y = bounds.top; y <= bounds.bottom; ++y) {
      pieces.emplace_back(reinterpret_cast<const uint8_t*>(image.Row(y) + bounds.left), width * kPixelSize);
    }
  }
  return write(pieces);
}

template <typename Image>
int PairFrames(Image& image, int x0, int y0, int x1, int y1) {
  using Pixel = PixelOf<Image>;
  Pixel& marker = image.At(x0 + 1, y0 + 1);
  if (marker == Pixel{}) return 0;
  const Pixel markerColour = marker;
  marker = {};

  const Pixel frameColour = image.At(x0, y0);
  const int from = x1 + 2;
  if (from >= image.Lx) return 0;
  const Pixel* row = image.Row(y0);
  const Pixel* hit = FindPixel(row, from, image.Lx, frameColour);
  if (hit == nullptr) return 0;
  const int xs = static_cast<int>(hit - row);
  Pixel& partnerMarker = image.At(xs + 1, y0 + 1);
  if (partnerMarker != markerColour) return 0;
  partnerMarker = {};
  if (LeftSideEnd(image, xs, y0, frameColour) != y1) return 0;
  if (TopSideEnd(image, xs, y0, frameColour) != xs + (x1 - x0)) return 0;

  const int d = xs - x0;
  for (int y = y0 + 2; y <= y1 - 1; ++y) {
    Pixel* row = image.Row(y);
    MoveMarked(row + x0 + 2, row + x0 + 2 + d, 0, x1 - x0 - 2, markerColour);
  }
  return d;
}

Name PartnerName(const Name& CelName) {
  Name partner = CelName;
  const size_t dot = FindLastChar(partner.bytes, '.', partner.encoding);
  partner.bytes.replace(dot == std::string::npos ? partner.bytes.size() : dot, std::string::npos, "_.Cel");
  return partner;
}

template <typename Image>
void ExtractFrame(Image& image, bool OffsetMode, FrameScan& scan, int x0, int y0, FrameReport& frame) {
  const PixelOf<Image> frameColour = image.At(x0, y0);
  frame.x0 = x0;
  frame.y0 = y0;
  frame.TooSmall = false;
  frame.PartnerOffset = 0;
  frame.Colour = PixelValue(frameColour);
  frame.Marker = 0;
  frame.Cel.reset();
  frame.Partner.reset();
  frame.x1 = TopSideEnd(image, x0, y0, frameColour);
  frame.y1 = LeftSideEnd(image, x0, y0, frameColour);
  const int x1 = frame.x1, y1 = frame.y1;
  frame.ShorterSide = std::min(x1 - x0, y1 - y0);
  if (frame.ShorterSide < kSmallestSide) {
    Erase(image, x0, y0, x1, y1);
    frame.TooSmall = true;
    return;
  }
  frame.Marker = PixelValue(image.At(x0 + 1, y0 + 1));
  const int d = PairFrames(image, x0, y0, x1, y1);
  frame.PartnerOffset = d;
  const Name CelName = scan.NextCelName();
  frame.Cel = CutCel(image, OffsetMode, scan, CelName, x0, y0, x1, y1);
  Erase(image, x0, y0, x1, y1);
  // The partner is cut and erased with its frame even when the frame's own
  // cel could not be written: left on the picture, it would be cut later as
  // a frame of its own and take the next frame's name, and every name after
  // it would shift onto the wrong drawing.
  if (d == 0) return;
  frame.Partner = CutCel(image, OffsetMode, scan, PartnerName(CelName), x0 + d, y0, x1 + d, y1);
  Erase(image, x0 + d, y0, x1 + d, y1);
}

template <typename Image>
void ScanFrames(Image& image, bool OffsetMode, FrameScan& scan) {
  const int end = image.Lx - 1;  // the scan stops short of the last column
  // One report serves every frame: a fresh one, room for its cels and all,
  // would cost each stray pixel more than its own check.
  FrameReport frame;
  for (int y = 1; y <= image.Ly - 2; ++y) {
    const auto* row = image.Row(y);
    // Each search reads the row as the extractor has left it: the frame's top
    // side, erased, is passed over, what it changed further right is met as
    // changed.
    for (int x = FirstPixelNot(row, 1, end, {}); x < end;) {
      ExtractFrame(image, OffsetMode, scan, x, y, frame);
      scan.FrameDone(frame);
      x = FirstPixelNot(row, frame.x1 + 1, end, {});
    }
    scan.RowDone(y);
  }
}

// The two pictures the conversion cuts.
#define KISSCUT_CELS_FOR(Image)                                                                                   \
  template void ScanFrames(Image&, bool, FrameScan&);                                                             \
  template void ExtractFrame(Image&, bool, FrameScan&, int, int, FrameReport&);                                   \
  template int PairFrames(Image&, int, int, int, int);                                                            \
  template CelBounds ChooseBounds(const Image&, bool, int, int, int, int);                                        \
  template bool WriteCel(const Image&, const CelBounds&, const std::function<bool(std::span<const Bytes>)>&);
KISSCUT_CELS_FOR(DibImage)
KISSCUT_CELS_FOR(RgbaImage)
#undef KISSCUT_CELS_FOR

}  // namespace kisscut
