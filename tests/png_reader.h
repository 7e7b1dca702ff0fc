// PNG files read with libpng, independently of kisscut and of the tests' own
// helpers: the pictures the picture tool renders and GIMP exports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kisscut::test {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // four bytes a pixel, rows top first

  const uint8_t* At(int x, int y) const {
    return rgba.data() + 4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  }
};

// Reads an 8-bit RGBA PNG exactly as stored. Returns false with the reason
// in `error` for a file that cannot be read or holds another kind of picture.
bool ReadRgbaPng(const std::filesystem::path& path, RgbaPicture& picture, std::string& error);

}  // namespace kisscut::test
