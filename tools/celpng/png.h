// Writing PNG pictures: 8-bit RGBA, so that transparency shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace celpng {

struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;
  bool operator==(const Rgba&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // rows top first
  Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The bytes of a PNG file showing `picture`.
std::string EncodePng(const Picture& picture);

}  // namespace celpng
