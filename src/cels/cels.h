// Cel extraction: measuring frames, pairing frames, choosing each cel's bounds
// and writing KiSS cel files.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "image/image.h"
#include "platform/platform.h"

namespace kisscut {

// What cutting cels needs besides the picture.
struct CelContext {
  std::function<Name()> NextCelName;  // the name of the next frame's cel
  int OffsetMode = 1;                 // 0: a flagged frame is cut as its fixed box
  std::span<const FileId> Inputs;     // files no cel may be written over
};

// What became of one frame, for the run's messages and status.
struct FrameOutcome {
  int Written = 0;                // cel files written: 0, 1 or 2
  bool TooSmall = false;          // rejected by the size rule; no name was used
  int ShorterSide = 0;            // the smaller of x1 - x0 and y1 - y0
  int x1 = 0;                     // where the top side ends
  int y1 = 0;                     // where the left side ends
  std::optional<Name> Unwritten = {};  // a cel that could not be written
};

// Handles the frame whose top-left corner is (x0, y0): measures it, pairs
// it, names and writes its cels and erases it.
FrameOutcome ExtractFrame(DibImage& image, const CelContext& context, int x0, int y0);

// Looks for the partner of the frame (x0, y0, x1, y1) and moves the marked
// part of the drawing into it. Returns the partner's offset to the right, or
// 0 when the frame has none. The frame's marker pixel is cleared whenever it
// is set, partner or not, and so is a candidate's that has the same colour.
int PairFrames(DibImage& image, int x0, int y0, int x1, int y1);

// The rectangle a cel is cut from, and the offsets its header carries.
struct CelBounds {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  int xOffset = 0;
  int yOffset = 0;
  bool Empty() const { return right < left; }
};

// The cel of the frame (x0, y0, x1, y1) as its flag pixel and OffsetMode say:
// trimmed to the drawing, with or without offsets, or the fixed box.
CelBounds ChooseBounds(const DibImage& image, int OffsetMode, int x0, int y0, int x1, int y1);

// Writes the pixels within `bounds` as the KiSS cel file `CelName`; an empty
// cel is written as one transparent pixel. False when the file cannot be
// created or written in full.
bool WriteCel(const Name& CelName, const DibImage& image, const CelBounds& bounds, std::span<const FileId> inputs);

// The partner's name for a cel named `CelName`: the last `.` and what
// follows it become "_.Cel".
Name PartnerName(const Name& CelName);

}  // namespace kisscut
