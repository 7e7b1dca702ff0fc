// The benchmark sheets: a typical large sheet and the pathological classes,
// all at the largest size kisscut is meant for, drawn the same way every time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheetart/sheetart.h"

namespace bench {

constexpr int kWidth = 20000;
constexpr int kHeight = 600;
// The widest sheet that decodes, for the sheet of stray pixels.
constexpr int kWidestSheet = 32767;
// The colour the artist painted the background in; not 0, so that the
// background exchange has work to do, as it has on most editors' sheets.
constexpr int kBackground = 200;

// A frame that becomes a cel: corner (x0, y0), top side ending at x1, left
// side ending at y1; `partner` is the offset of its paired frame, 0 if none.
struct Frame {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  int partner = 0;
};

struct Sheet {
  std::string name;            // the class, also the directory the sheet is written to
  std::string about;           // one line on what the sheet holds
  sheetart::Grid pixels;       // kHeight rows of kWidth colour indices
  std::vector<Frame> frames;   // every frame that is cut, partners not listed apart
  std::string list;            // the cel name file
};

// The classes, in the order the benchmark reports them; "typical" first,
// "strays", measured against its own target, last.
std::vector<std::string> SheetNames();

// The sheet of the class `name`: one of SheetNames(), or "empty", background
// alone, which the micro-benchmarks scan.
Sheet MakeSheet(std::string_view name);

// The PNG sheets whose peak memory is measured, each written as
// DIR/<name>/SHEET.PNG with its cel name file, and the typical sheet in full
// colour as a PNG and as a 32-bit BMP (DIR/<name>/SHEET.BMP).
struct PngSheet {
  std::string name;
  std::string about;
  std::string png;   // the file
  std::string list;  // the cel name file
  std::string file = "SHEET.PNG";  // its name
};
std::vector<std::string> PngSheetNames();
PngSheet MakePngSheet(std::string_view name);

}  // namespace bench
