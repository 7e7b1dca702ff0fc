// Draws the example set's sheet: a doll and her clothes, each in a frame.
//
//   make_sheet OUTPUT.BMP
//
// Frames, in the order the scan meets their corners (and the names in
// examples/doll/SET.TXT):
//   BODY   flagged: trimmed to the doll, with offsets (a fixed box with -O-)
//   SHIRT  flagged and marked: paired with the frame to its right, whose
//          marker-coloured spots take the sleeves into SHIRT_.Cel
//   SHOES  not flagged: trimmed, no offsets
//   SKIRT  flagged
//   HAT    flagged
#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#include "sheetart/sheetart.h"

namespace {

using sheetart::Grid;

enum Ink : uint8_t {
  kOutline = 0,
  kFrame = 1,
  kMarker = 2,
  kFlag = 3,
  kSkin = 4,
  kHair = 5,
  kEye = 6,
  kMouth = 7,
  kShirt = 8,
  kSkirt = 9,
  kSkirtShade = 10,
  kHat = 11,
  kRibbon = 12,
  kShoe = 13,
  kBackground = 15,
};

std::vector<sheetart::Colour> Palette() {
  std::vector<sheetart::Colour> palette(256);
  for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  palette[kOutline] = {40, 30, 30};
  palette[kFrame] = {255, 0, 0};
  palette[kMarker] = {0, 170, 0};
  palette[kFlag] = {250, 210, 0};
  palette[kSkin] = {255, 218, 185};
  palette[kHair] = {120, 65, 30};
  palette[kEye] = {40, 70, 160};
  palette[kMouth] = {210, 70, 80};
  palette[kShirt] = {70, 120, 220};
  palette[kSkirt] = {235, 115, 165};
  palette[kSkirtShade] = {200, 80, 130};
  palette[kHat] = {230, 200, 115};
  palette[kRibbon] = {200, 40, 60};
  palette[kShoe] = {95, 50, 25};
  palette[kBackground] = {225, 238, 255};
  return palette;
}

class Canvas {
 public:
  Canvas(int width, int height) : grid_(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width), kBackground)) {}

  void Set(int x, int y, uint8_t ink) { grid_[static_cast<size_t>(y)][static_cast<size_t>(x)] = ink; }

  void Fill(int left, int top, int right, int bottom, uint8_t ink) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) Set(x, y, ink);
    }
  }

  // A filled box with a one-pixel outline.
  void Box(int left, int top, int right, int bottom, uint8_t ink) {
    Fill(left, top, right, bottom, kOutline);
    Fill(left + 1, top + 1, right - 1, bottom - 1, ink);
  }

  // A filled ellipse with a one-pixel outline, cut off below row `lastRow`.
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t ink, int lastRow = 1 << 20) {
    FillEllipse(cx, cy, rx, ry, kOutline, lastRow);
    FillEllipse(cx, cy, rx - 1, ry - 1, ink, lastRow);
  }

  // A frame: its top side from (x0, y0) to x1, its left side down to y1.
  void Frame(int x0, int y0, int x1, int y1) {
    Fill(x0, y0, x1, y0, kFrame);
    Fill(x0, y1, x1, y1, kFrame);
    Fill(x0, y0, x0, y1, kFrame);
    Fill(x1, y0, x1, y1, kFrame);
  }

  const Grid& grid() const { return grid_; }

 private:
  void FillEllipse(int cx, int cy, int rx, int ry, uint8_t ink, int lastRow) {
    for (int y = cy - ry; y <= std::min(cy + ry, lastRow); ++y) {
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double dx = double(x - cx) / rx;
        const double dy = double(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Set(x, y, ink);
      }
    }
  }

  Grid grid_;
};

void DrawDoll(Canvas& c) {
  c.Frame(4, 4, 63, 125);
  c.Set(6, 5, kFlag);
  c.Box(15, 40, 22, 78, kSkin);  // arms
  c.Box(44, 40, 51, 78, kSkin);
  c.Box(25, 70, 32, 114, kSkin);  // legs
  c.Box(34, 70, 41, 114, kSkin);
  c.Box(23, 38, 43, 72, kSkin);  // torso
  c.Fill(30, 35, 36, 38, kSkin);  // neck
  c.Ellipse(33, 24, 12, 13, kSkin);
  c.Ellipse(33, 17, 13, 9, kHair, 19);
  c.Fill(28, 24, 29, 25, kEye);
  c.Fill(37, 24, 38, 25, kEye);
  c.Fill(31, 31, 35, 31, kMouth);
}

// The shirt and its partner frame: the marker-coloured spots over the
// sleeves send them to the partner's cel.
void DrawShirt(Canvas& c) {
  constexpr int kPartner = 56;
  c.Frame(70, 4, 119, 50);
  c.Frame(70 + kPartner, 4, 119 + kPartner, 50);
  for (int d : {0, kPartner}) {
    c.Set(71 + d, 5, kMarker);
    c.Set(72 + d, 5, kFlag);
  }
  c.Box(75, 12, 83, 30, kShirt);  // sleeves
  c.Box(107, 12, 115, 30, kShirt);
  c.Box(83, 12, 107, 44, kShirt);  // body of the shirt
  c.Fill(91, 12, 99, 15, kOutline);  // neckline
  c.Fill(75 + kPartner, 12, 82 + kPartner, 30, kMarker);
  c.Fill(108 + kPartner, 12, 115 + kPartner, 30, kMarker);
}

void DrawShoes(Canvas& c) {
  c.Frame(182, 4, 235, 40);
  c.Ellipse(198, 24, 10, 6, kShoe);
  c.Ellipse(220, 24, 10, 6, kShoe);
}

void DrawSkirt(Canvas& c) {
  c.Frame(70, 60, 119, 100);
  c.Set(72, 61, kFlag);
  for (int y = 66; y <= 94; ++y) {
    const int half = 8 + (y - 66) * 2 / 5;
    c.Fill(95 - half - 1, y, 95 + half + 1, y, kOutline);
    if (y == 66 || y == 94) continue;
    for (int x = 95 - half; x <= 95 + half; ++x) c.Set(x, y, (x - 95 + 40) % 6 == 0 ? kSkirtShade : kSkirt);
  }
}

void DrawHat(Canvas& c) {
  c.Frame(126, 60, 175, 98);
  c.Set(128, 61, kFlag);
  c.Ellipse(150, 86, 21, 6, kHat);
  c.Ellipse(150, 78, 12, 12, kHat, 86);
  c.Fill(139, 80, 161, 83, kRibbon);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.BMP\n";
    return 2;
  }
  Canvas canvas(240, 130);
  DrawDoll(canvas);
  DrawShirt(canvas);
  DrawShoes(canvas);
  DrawSkirt(canvas);
  DrawHat(canvas);
  const std::string bmp = sheetart::MakeBmp(canvas.grid(), {.palette = Palette()});
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
  return out ? 0 : 1;
}
