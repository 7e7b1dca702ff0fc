// Cel extraction: measuring frames, pairing frames, choosing each cel's bounds
// and writing KiSS cel files.
#pragma once

#include <span>
#include <string>

#include "image/image.h"
#include "names/names.h"
#include "platform/platform.h"

namespace kisscut {

// What cutting cels needs besides the picture.
struct CelContext {
  NameState& Names;              // gives CelName, the name of the cel being written
  int OffsetMode = 1;            // 0: a flagged frame is cut as its fixed box
  std::span<const FileId> Inputs; // files no cel may be written over
};

// Handles the frame whose top-left corner is (x0, y0): measures it, pairs it,
// names and writes its cels and erases it. Returns the number of cel files
// written (0, 1 or 2).
int ExtractFrame(DibImage& image, CelContext& context, int x0, int y0);

// Looks for the partner of the frame (x0, y0, x1, y1) and moves the marked
// part of the drawing into it. Returns the partner's offset to the right, or
// 0 when the frame has none.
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

// Cuts the frame (x0, y0, x1, y1) as its flag pixel and OffsetMode say and
// writes it under CelName. 1 when written, 0 (with a message) when the file
// cannot be created or written.
int WriteCel(const DibImage& image, const CelContext& context, int x0, int y0, int x1, int y1);

// Turns a cel's name into its partner's: the last `.` and what follows it
// become "_.Cel".
void MakePartnerName(std::string& CelName);

}  // namespace kisscut
