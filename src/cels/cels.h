// Cel extraction: the frame scan, measuring frames, pairing frames, choosing
// each cel's bounds and making KiSS cel files. The cel file's layout is
// tabled at the top of cels.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "image/image.h"
#include "names/names.h"
#include "status/status.h"

namespace kisscut {

// The rectangle of the sheet a cel is cut from, and the offsets its header
// carries.
struct CelBounds {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  int xOffset = 0;
  int yOffset = 0;
  bool Empty() const { return right < left; }
  bool operator==(const CelBounds&) const = default;
};

// One cel of a frame: the name it got, what was cut, what became of its
// file, and whether the frame it was cut from carries a flag pixel.
struct CelReport {
  Name CelName;
  CelBounds Bounds;  // Empty(): the frame held nothing; the file holds one transparent pixel
  bool Flagged = false;
  OutputResult Result = OutputResult::kWritten;  // what became of its file
};

// A frame's top side and left side must each reach at least this many pixels
// beyond the corner: 6 pixels long, the corner included.
inline constexpr int kSmallestSide = 5;

// A pixel of either picture as one number, for what the scan reports: a
// colour index, or a full colour's blue, green, red and alpha from the lowest
// byte up. Background is 0 in both.
inline uint32_t PixelValue(uint8_t pixel) { return pixel; }
inline uint32_t PixelValue(Bgra pixel) {
  return static_cast<uint32_t>(pixel.Blue) | static_cast<uint32_t>(pixel.Green) << 8 |
         static_cast<uint32_t>(pixel.Red) << 16 | static_cast<uint32_t>(pixel.Alpha) << 24;
}

// What became of one frame the scan met.
struct FrameReport {
  int x0 = 0;  // the corner
  int y0 = 0;
  int x1 = 0;  // where the top side ends
  int y1 = 0;  // where the left side ends
  bool TooSmall = false;  // rejected by the size rule and erased; no name was used
  int ShorterSide = 0;    // the smaller of x1 - x0 and y1 - y0
  int PartnerOffset = 0;  // how far right its partner lies; 0 when it has none
  uint32_t Colour = 0;    // the frame's colour (PixelValue)
  uint32_t Marker = 0;    // its marker pixel's as the scan met it, unless it was too small; 0: none
  std::optional<CelReport> Cel = {};      // the frame's own cel, unless it was too small
  std::optional<CelReport> Partner = {};  // the partner's cel, when the frame has a partner
};

// What the frame scan asks of the run and tells it.
class FrameScan {
 public:
  virtual ~FrameScan() = default;
  // The name of the next frame's cel.
  virtual Name NextCelName() = 0;
  // Writes a cel's file, and says what became of it.
  virtual OutputResult WriteCel(const Name& CelName, std::span<const Bytes> file) = 0;
  // A frame has been handled: measured, cut and erased.
  virtual void FrameDone(const FrameReport& frame) = 0;
  // Row y has been scanned.
  virtual void RowDone(int y) = 0;
};

// The functions below work on a picture of colour indices (DibImage, 8-bit
// cels) and on one of full colours (RgbaImage, 32-bit cels) alike: colours
// are compared whole, and background is the pixel of all zero bits.

// Visits the picture's interior row by row and hands every pixel that is not
// background to the frame extractor.
template <typename Image>
void ScanFrames(Image& image, bool OffsetMode, FrameScan& scan);

// Handles the frame whose top-left corner is (x0, y0): measures it, pairs
// it, names and writes its cels and erases it, and tells `frame`, every
// field of it, what became of the frame.
template <typename Image>
void ExtractFrame(Image& image, bool OffsetMode, FrameScan& scan, int x0, int y0, FrameReport& frame);

// Looks for the partner of the frame (x0, y0, x1, y1) and moves the marked
// part of the drawing into it. Returns the partner's offset to the right, or
// 0 when the frame has none. The frame's marker pixel is cleared whenever it
// is set, partner or not, and so is a candidate's that has the same colour.
template <typename Image>
int PairFrames(Image& image, int x0, int y0, int x1, int y1);

// The cel of the frame (x0, y0, x1, y1) as its flag pixel and OffsetMode say:
// trimmed to the drawing, with offsets when the frame is flagged, or, for a
// flagged frame when OffsetMode is false (-O-), the fixed box.
template <typename Image>
CelBounds ChooseBounds(const Image& image, bool OffsetMode, int x0, int y0, int x1, int y1);

// Makes the KiSS cel file of the pixels within `bounds`, of 8 or 32 bits a
// pixel as the picture's are, and hands it to `write` as its header and
// rows; an empty cel is one transparent pixel. Returns what `write` returns.
template <typename Image>
bool WriteCel(const Image& image, const CelBounds& bounds,
              const std::function<bool(std::span<const Bytes> file)>& write);

// The partner's name for a cel named `CelName`: the last `.` and what
// follows it become "_.Cel".
Name PartnerName(const Name& CelName);

}  // namespace kisscut
