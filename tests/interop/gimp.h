// GIMP in batch mode as the suite drives it: finding it, and loading cels
// with their palettes through its KiSS cel loader into PNG files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "png_reader.h"

namespace kisscut::interop {

namespace fs = std::filesystem;
using test::RgbaPicture;

// The GIMP program in PATH: gimp-console, which has no display code at all,
// else gimp. Empty when neither is there.
fs::path FindGimp();

struct CelAndPalette {
  fs::path cel;
  fs::path palette;
};

// What GIMP made of one cel.
struct GimpView {
  bool loaded = false;   // false: the loader refused the cel
  int xOffset = 0;       // the layer's place on the loader's canvas
  int yOffset = 0;
  RgbaPicture picture;   // the layer, exported as PNG and read back
  std::string error;     // why the PNG cannot be read, when it cannot
};

struct GimpRun {
  int status = -1;               // GIMP's exit status
  std::string output;            // its messages, among them why it refused a cel
  std::vector<GimpView> views;   // one for each cel, in order
};

// Loads every cel with its palette in one run of `gimp` and exports it.
// Everything the run writes, GIMP's home and configuration included, stays
// inside `work`.
GimpRun ShowInGimp(const fs::path& gimp, const std::vector<CelAndPalette>& cels, const fs::path& work);

}  // namespace kisscut::interop
