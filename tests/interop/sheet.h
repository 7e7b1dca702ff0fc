// The sheet a set was cut from, as the suite compares cels with it: its size,
// its colour indices and its colour table.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sheetart/sheetart.h"

namespace kisscut::interop {

struct SheetPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;                   // width * height, top row first
  std::array<sheetart::Colour, 256> colours{};    // the sheet's colour table

  uint8_t At(int x, int y) const {
    return indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  // The colour of the top-left pixel: kisscut's background.
  uint8_t Background() const { return At(0, 0); }
};

// Decodes the sheet at `path` with kisscut's own decoder, as it stands on
// disk (background not yet made index 0). Fails the test and returns an
// empty sheet when it does not load.
SheetPixels LoadSheet(const std::filesystem::path& path);
// The same for the bytes of a sheet's file.
SheetPixels LoadSheetBytes(const std::string& bytes);

}  // namespace kisscut::interop
