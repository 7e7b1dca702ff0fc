// The interoperability cases: sheets, their cel name files and options,
// and for each the cels the conversion must give with the sheet pixels they
// are cut from, independently of how kisscut finds them.
#pragma once

#include <string>
#include <vector>

#include "case_name.h"
#include "sheet.h"

namespace kisscut::interop {

using test::PrintTo;  // a case shows by its name

// Sheet pixels from (left, top) to (right, bottom), both included.
struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Which of the drawing's pixels a cel holds: all of them, or for a pair those
// left to the first cel or those moved to its partner.
enum class Share { kAll, kLeftBehind, kMoved };

// A cel the conversion must write, and where its pixels lie on the sheet.
struct ExpectedCel {
  std::string name;
  Rect place;        // the sheet pixels it is cut from; a partner's lie in the first frame
  int xOffset = 0;   // where GIMP must put the layer
  int yOffset = 0;
  Share share = Share::kAll;
};

// One conversion: a sheet, its cel name file and options, and the cels it
// must give.
struct Case {
  std::string name;
  std::string sheet;  // the BMP file
  std::string list;   // the cel name file
  std::vector<std::string> options = {};
  std::vector<Rect> moved = {};  // for a pair: the first frame's pixels beneath the partner's marker spots
  std::vector<ExpectedCel> cels = {};
};

// Every case.
std::vector<Case> Cases();

// Whether sheet pixel (x, y) of `cel`'s place shows in the cel: it is not
// the sheet's background, and it belongs to this cel of a pair.
bool Opaque(const Case& c, const ExpectedCel& cel, const SheetPixels& sheet, int x, int y);

}  // namespace kisscut::interop
