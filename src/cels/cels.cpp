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
// | 5 | 1 | 8 bits per pixel |
// | 6 | 2 | 0 |
// | 8 | 2 | width in pixels |
// | 10 | 2 | height in pixels |
// | 12 | 2 | x offset |
// | 14 | 2 | y offset |
// | 16 | 16 | 0 |
// | 32 | width × height | rows top row first, one colour index a byte, no padding; 0 is transparent |
#include "cels/cels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kisscut {

namespace {

// A frame's top side and left side must each reach at least this many pixels
// beyond the corner: 6 pixels long, the corner included.
constexpr int kSmallestSide = 5;
constexpr size_t kCelHeaderSize = 32;

// Last column of the run of `colour` along row y starting at column x.
int TopSideEnd(const DibImage& image, int x, int y, uint8_t colour) {
  return FirstPixelNot(image.Row(y), x + 1, image.Lx, colour) - 1;
}

// Last row of the run of `colour` down column x starting at row y.
int LeftSideEnd(const DibImage& image, int x, int y, uint8_t colour) {
  const auto& rows = image.RowTable;
  auto below = rows.begin() + y + 1;
  while (below != rows.end() && (*below)[x] == colour) ++below;
  return static_cast<int>(below - rows.begin()) - 1;
}

// Moves to `partner` the pixels of `source` whose counterparts there have
// the marker colour, leaving 0 behind; the two ranges lie apart.
void MoveMarked(uint8_t* source, uint8_t* partner, int count, uint8_t marker) {
  const Pixels16 markers = Pixels16{} + marker;
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const Pixels16 from = LoadPixels16(source + x);
    const Pixels16 to = LoadPixels16(partner + x);
    const Pixels16 marked = SameLanes(to, markers);
    StorePixels16(partner + x, (to & ~marked) | (from & marked));
    StorePixels16(source + x, from & ~marked);
  }
  for (; x < count; ++x) {
    if (partner[x] == marker) {
      partner[x] = source[x];
      source[x] = 0;
    }
  }
}

void Erase(DibImage& image, int x0, int y0, int x1, int y1) {
  // One pixel wide (a stray pixel, a line down the sheet), each row is one
  // store rather than a call.
  if (x0 == x1) {
    for (int y = y0; y <= y1; ++y) image.Pixel(x0, y) = 0;
    return;
  }
  const auto width = static_cast<size_t>(x1 - x0 + 1);
  for (int y = y0; y <= y1; ++y) std::memset(image.Row(y) + x0, 0, width);
}

// The smallest rectangle holding every pixel of the content area that is not 0.
CelBounds DrawingBounds(const DibImage& image, int x0, int y0, int x1, int y1) {
  CelBounds bounds{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
  const int from = x0 + 2;  // the content area's columns, up to x1 - 1
  for (int y = y0 + 2; y <= y1 - 1; ++y) {
    const uint8_t* row = image.Row(y);
    const int first = FirstPixelNot(row, from, x1, 0);
    if (first == x1) continue;
    // Only pixels right of the right edge found so far can move it.
    const int last = LastPixelNot(row, std::max(first, bounds.right + 1), x1, 0);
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

bool Flagged(const DibImage& image, int x0, int y0) { return image.Pixel(x0 + 2, y0 + 1) != 0; }

// Cuts the cel of the frame (x0, y0, x1, y1) under the next name and writes it.
CelReport CutCel(const DibImage& image, bool OffsetMode, FrameScan& scan, const Name& CelName, int x0, int y0, int x1,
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

CelBounds ChooseBounds(const DibImage& image, bool OffsetMode, int x0, int y0, int x1, int y1) {
  const bool flagged = Flagged(image, x0, y0);
  if (flagged && !OffsetMode) return {x0 + 2, y0 + 2, x1 - 2, y1 - 2};
  CelBounds bounds = DrawingBounds(image, x0, y0, x1, y1);
  if (flagged && !bounds.Empty()) {
    bounds.xOffset = bounds.left - x0;
    bounds.yOffset = bounds.top - y0;
  }
  return bounds;
}

bool WriteCel(const DibImage& image, const CelBounds& bounds,
              const std::function<bool(std::span<const Bytes> file)>& write) {
  // A cel with no drawing is written as one transparent pixel, so that the
  // file is well formed and the set finds every cel it names.
  static constexpr uint8_t kTransparent[1] = {0};
  const int width = bounds.Empty() ? 1 : bounds.right - bounds.left + 1;
  const int height = bounds.Empty() ? 1 : bounds.bottom - bounds.top + 1;
  uint8_t header[kCelHeaderSize] = {'K', 'i', 'S', 'S', 0x20, 8};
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
      pieces.emplace_back(image.Row(y) + bounds.left, static_cast<size_t>(width));
    }
  }
  return write(pieces);
}

int PairFrames(DibImage& image, int x0, int y0, int x1, int y1) {
  uint8_t& marker = image.Pixel(x0 + 1, y0 + 1);
  if (marker == 0) return 0;
  const uint8_t markerColour = marker;
  marker = 0;

  const uint8_t frameColour = image.Pixel(x0, y0);
  const int from = x1 + 2;
  if (from >= image.Lx) return 0;
  const uint8_t* row = image.Row(y0);
  const auto* hit = static_cast<const uint8_t*>(std::memchr(row + from, frameColour, static_cast<size_t>(image.Lx - from)));
  if (hit == nullptr) return 0;
  const int xs = static_cast<int>(hit - row);
  uint8_t& partnerMarker = image.Pixel(xs + 1, y0 + 1);
  if (partnerMarker != markerColour) return 0;
  partnerMarker = 0;
  if (LeftSideEnd(image, xs, y0, frameColour) != y1) return 0;
  if (TopSideEnd(image, xs, y0, frameColour) != xs + (x1 - x0)) return 0;

  const int d = xs - x0;
  for (int y = y0 + 2; y <= y1 - 1; ++y) {
    uint8_t* row = image.Row(y);
    MoveMarked(row + x0 + 2, row + x0 + 2 + d, x1 - x0 - 2, markerColour);
  }
  return d;
}

Name PartnerName(const Name& CelName) {
  Name partner = CelName;
  const size_t dot = FindLastChar(partner.bytes, '.', partner.encoding);
  partner.bytes.replace(dot == std::string::npos ? partner.bytes.size() : dot, std::string::npos, "_.Cel");
  return partner;
}

void ExtractFrame(DibImage& image, bool OffsetMode, FrameScan& scan, int x0, int y0, FrameReport& frame) {
  const uint8_t frameColour = image.Pixel(x0, y0);
  frame.x0 = x0;
  frame.y0 = y0;
  frame.TooSmall = false;
  frame.PartnerOffset = 0;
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

void ScanFrames(DibImage& image, bool OffsetMode, FrameScan& scan) {
  const int end = image.Lx - 1;  // the scan stops short of the last column
  // One report serves every frame: a fresh one, room for its cels and all,
  // would cost each stray pixel more than its own check.
  FrameReport frame;
  for (int y = 1; y <= image.Ly - 2; ++y) {
    const uint8_t* row = image.Row(y);
    // Each search reads the row as the extractor has left it: the frame's top
    // side, erased, is passed over, what it changed further right is met as
    // changed.
    for (int x = FirstPixelNot(row, 1, end, 0); x < end;) {
      ExtractFrame(image, OffsetMode, scan, x, y, frame);
      scan.FrameDone(frame);
      x = FirstPixelNot(row, frame.x1 + 1, end, 0);
    }
    scan.RowDone(y);
  }
}

}  // namespace kisscut
