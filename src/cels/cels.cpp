// Cel extraction: frames measured along their top and left sides, the size
// rule, pairing and the transfer of marked pixels, cel bounds and the cel
// file writer.
#include "cels/cels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "names/names.h"

namespace kisscut {

namespace {

// A frame's top side and left side must each span more than this many pixels
// beyond the corner.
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

// Sets `count` pixels, at least one, to 0. Frames too small to cut, stray
// pixels and lines are a few pixels wide and may come by the thousand: for
// them a few overlapping stores rather than a call.
void ClearPixels(uint8_t* at, size_t count) {
  static constexpr uint8_t kZeros[8] = {};
  if (count >= 16) {
    std::memset(at, 0, count);
  } else if (count >= 8) {
    std::memcpy(at, kZeros, 8);
    std::memcpy(at + count - 8, kZeros, 8);
  } else if (count >= 4) {
    std::memcpy(at, kZeros, 4);
    std::memcpy(at + count - 4, kZeros, 4);
  } else {
    at[0] = 0;
    at[count / 2] = 0;
    at[count - 1] = 0;
  }
}

void Erase(DibImage& image, int x0, int y0, int x1, int y1) {
  const auto width = static_cast<size_t>(x1 - x0 + 1);
  for (int y = y0; y <= y1; ++y) ClearPixels(image.Row(y) + x0, width);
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

}  // namespace

CelBounds ChooseBounds(const DibImage& image, int OffsetMode, int x0, int y0, int x1, int y1) {
  const bool flagged = image.Pixel(x0 + 2, y0 + 1) != 0;
  if (flagged && OffsetMode == 0) return {x0 + 2, y0 + 2, x1 - 2, y1 - 2};
  CelBounds bounds = DrawingBounds(image, x0, y0, x1, y1);
  if (flagged && !bounds.Empty()) {
    bounds.xOffset = bounds.left - x0;
    bounds.yOffset = bounds.top - y0;
  }
  return bounds;
}

bool WriteCel(const Name& CelName, const DibImage& image, const CelBounds& bounds, std::span<const FileId> inputs) {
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
  return WriteOutput(CelName, pieces, inputs);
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

FrameOutcome ExtractFrame(DibImage& image, const CelContext& context, int x0, int y0) {
  const uint8_t frameColour = image.Pixel(x0, y0);
  const int x1 = TopSideEnd(image, x0, y0, frameColour);
  const int y1 = LeftSideEnd(image, x0, y0, frameColour);
  const int m = std::min(x1 - x0, y1 - y0);
  if (m < kSmallestSide) {
    Erase(image, x0, y0, x1, y1);
    return {.TooSmall = true, .ShorterSide = m, .x1 = x1, .y1 = y1};
  }
  FrameOutcome outcome{.ShorterSide = m, .x1 = x1, .y1 = y1};
  const int d = PairFrames(image, x0, y0, x1, y1);
  const Name name = context.NextCelName();
  const bool written = WriteCel(name, image, ChooseBounds(image, context.OffsetMode, x0, y0, x1, y1), context.Inputs);
  Erase(image, x0, y0, x1, y1);
  // A partner whose first cel could not be written stays on the picture and
  // is cut later as a frame of its own.
  if (!written) {
    outcome.Unwritten = name;
    return outcome;
  }
  outcome.Written = 1;
  if (d == 0) return outcome;
  const Name partner = PartnerName(name);
  if (WriteCel(partner, image, ChooseBounds(image, context.OffsetMode, x0 + d, y0, x1 + d, y1), context.Inputs)) {
    outcome.Written = 2;
  } else {
    outcome.Unwritten = partner;
  }
  Erase(image, x0 + d, y0, x1 + d, y1);
  return outcome;
}

}  // namespace kisscut
