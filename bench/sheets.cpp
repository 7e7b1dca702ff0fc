// The benchmark sheets drawn: shelves of frames, lines, marked rows, one huge
// frame, dense outlines and stray pixels, from a fixed random sequence.
#include "sheets.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace bench {

namespace {

// Colours of the sheets, besides kBackground.
constexpr int kFrameColours[] = {250, 251, 252};
constexpr int kLastDrawingColour = 120;  // drawings use 0 to this
constexpr int kFlagColour = 121;
constexpr int kMarkerColour = 122;

// A fixed sequence on every platform: the standard library's distributions
// may differ between implementations, this does not.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // A number from `low` to `high`, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
  }
  bool Percent(int percent) { return Between(0, 99) < percent; }

 private:
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

class Canvas {
 public:
  explicit Canvas(int width = kWidth) : pixels_(kHeight, std::vector<uint8_t>(static_cast<size_t>(width), kBackground)) {}

  void Set(int x, int y, int colour) { pixels_[Index(y)][Index(x)] = static_cast<uint8_t>(colour); }
  void Fill(int left, int top, int right, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) Set(x, y, colour);
    }
  }
  // The four sides of a frame; the scan only looks at its top and left ones.
  void Outline(const Frame& f, int colour) {
    Fill(f.x0, f.y0, f.x1, f.y0, colour);
    Fill(f.x0, f.y1, f.x1, f.y1, colour);
    Fill(f.x0, f.y0, f.x0, f.y1, colour);
    Fill(f.x1, f.y0, f.x1, f.y1, colour);
  }
  // The filled ellipse inside the box.
  void Ellipse(int left, int top, int right, int bottom, int colour) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0 + 0.5, ry = (bottom - top) / 2.0 + 0.5;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Set(x, y, colour);
      }
    }
  }
  sheetart::Grid Take() { return std::move(pixels_); }

 private:
  static size_t Index(int i) { return static_cast<size_t>(i); }
  sheetart::Grid pixels_;
};

// The box where a frame's drawing may go: its content area.
struct Box {
  int left, top, right, bottom;
};
Box Content(const Frame& f) { return {f.x0 + 2, f.y0 + 2, f.x1 - 1, f.y1 - 1}; }

// A figure: a body filling a box kept off the content area's edges by a
// random margin, so that trimming has work to do, and a few details on it.
void DrawFigure(Canvas& canvas, Random& random, Box box, int firstColour, int lastColour) {
  box.left += random.Between(0, (box.right - box.left) / 4);
  box.right -= random.Between(0, (box.right - box.left) / 4);
  box.top += random.Between(0, (box.bottom - box.top) / 4);
  box.bottom -= random.Between(0, (box.bottom - box.top) / 4);
  canvas.Ellipse(box.left, box.top, box.right, box.bottom, random.Between(firstColour, lastColour));
  const int details = random.Between(0, 3);
  for (int i = 0; i < details; ++i) {
    const int left = random.Between(box.left, box.right), right = random.Between(left, box.right);
    const int top = random.Between(box.top, box.bottom), bottom = random.Between(top, box.bottom);
    const int colour = random.Between(firstColour, lastColour);
    if (random.Percent(70)) {
      canvas.Ellipse(left, top, right, bottom, colour);
    } else {
      canvas.Fill(left, top, right, bottom, colour);
    }
  }
}

// Frames of mixed sizes on shelves, most with their top sides on the shelf's
// top row, some a row or two lower; about a third flagged, some paired with a
// partner just to their right, a few marked without one; and some stray
// pixels between the shelves.
Sheet Typical() {
  Sheet sheet{"typical", "about 2000 frames of mixed sizes, drawings and flags, some paired; a few stray pixels", {}, {}, {}};
  Random random(1);
  Canvas canvas;
  int cels = 0;
  for (int y = 2;;) {
    const int shelf = random.Between(30, 100);
    if (y + shelf > kHeight - 2) break;
    const int colour = kFrameColours[random.Between(0, 2)];
    for (int x = 2;;) {
      const int width = random.Between(20, 117);
      const int height = random.Between(20, shelf);
      const bool paired = random.Percent(8);
      const int between = random.Between(2, 8);
      const int span = paired ? 2 * width + between : width;
      if (x + span > kWidth - 2) break;
      const int top = paired ? y : y + random.Between(0, std::min(2, shelf - height));
      Frame frame{x, top, x + width - 1, top + height - 1, paired ? width + between : 0};
      canvas.Outline(frame, colour);
      DrawFigure(canvas, random, Content(frame), 0, kLastDrawingColour);
      if (random.Percent(30)) canvas.Set(frame.x0 + 2, frame.y0 + 1, kFlagColour);
      if (paired) {
        const Frame partner{frame.x0 + frame.partner, frame.y0, frame.x1 + frame.partner, frame.y1};
        canvas.Outline(partner, colour);
        canvas.Set(frame.x0 + 1, frame.y0 + 1, kMarkerColour);
        canvas.Set(partner.x0 + 1, partner.y0 + 1, kMarkerColour);
        DrawFigure(canvas, random, Content(partner), kMarkerColour, kMarkerColour);
        if (random.Percent(30)) canvas.Set(partner.x0 + 2, partner.y0 + 1, kFlagColour);
      } else if (random.Percent(2)) {
        canvas.Set(frame.x0 + 1, frame.y0 + 1, kMarkerColour);
      }
      sheet.frames.push_back(frame);
      ++cels;
      x += span + random.Between(2, 8);
    }
    // Stray pixels one row into the gap below the shelf, clear of every frame.
    const int gap = random.Between(3, 8);
    const int strays = random.Between(0, 8);
    for (int i = 0; i < strays; ++i) canvas.Set(random.Between(2, kWidth - 3), y + shelf + 1, random.Between(1, 120));
    y += shelf + gap;
  }
  sheet.pixels = canvas.Take();
  sheet.list = "# the typical sheet\n";
  for (int i = 1; i <= cels; ++i) sheet.list.append("T").append(std::to_string(i)).append("\n");
  sheet.list += "%TYPICAL\n";
  return sheet;
}

// Frames that are only lines: across the whole sheet on every other row of
// its upper half, down every other column of its lower half.
Sheet LongLines() {
  Sheet sheet{"longlines", "horizontal lines across the sheet, then vertical lines down half of it; all rejected", {}, {}, {}};
  Canvas canvas;
  for (int y = 1; y < kHeight / 2 - 2; y += 2) canvas.Fill(1, y, kWidth - 2, y, kFrameColours[0]);
  for (int x = 1; x < kWidth - 1; x += 2) canvas.Fill(x, kHeight / 2, x, kHeight - 2, kFrameColours[1]);
  sheet.pixels = canvas.Take();
  sheet.list = "%LINES\n";
  return sheet;
}

// Bands of frames sharing their top row, every one marked and none with a
// partner; each frame of a band has a colour that no frame to its right has,
// so every search for a partner runs to the end of the row.
Sheet MarkedRows() {
  Sheet sheet{"markedrows", "bands of 243 marked frames on one row each, no partners, 6561 frames", {}, {}, {}};
  Random random(3);
  Canvas canvas;
  std::vector<int> colours;
  for (int c = 1; c < 256; ++c) {
    if (c != kBackground && c != kMarkerColour && c != kFlagColour) colours.push_back(c);
  }
  constexpr int kFrameWidth = 80, kFrameHeight = 20;
  for (int y = 1; y + kFrameHeight <= kHeight - 2; y += kFrameHeight + 2) {
    size_t i = 0;
    for (int x = 1; x + kFrameWidth <= kWidth - 2 && i < colours.size(); x += kFrameWidth + 2, ++i) {
      const Frame frame{x, y, x + kFrameWidth - 1, y + kFrameHeight - 1};
      canvas.Outline(frame, colours[i]);
      canvas.Set(frame.x0 + 1, frame.y0 + 1, kMarkerColour);
      if (random.Percent(30)) canvas.Set(frame.x0 + 2, frame.y0 + 1, kFlagColour);
      DrawFigure(canvas, random, Content(frame), 0, kLastDrawingColour);
      sheet.frames.push_back(frame);
    }
  }
  sheet.pixels = canvas.Take();
  sheet.list = "# no names: every cel gets an automatic one\n";
  return sheet;
}

// One frame around the whole sheet. Its drawing is sparse, so that most rows
// of the content area are empty, yet reaches all four sides of it: the cel is
// the whole content area.
Sheet HugeFrame() {
  Sheet sheet{"hugeframe", "one frame around the whole sheet, a sparse drawing reaching its four sides", {}, {}, {}};
  Random random(4);
  Canvas canvas;
  const Frame frame{1, 1, kWidth - 2, kHeight - 2};
  canvas.Outline(frame, kFrameColours[0]);
  const Box box = Content(frame);
  canvas.Set(box.left, box.top, 1);
  canvas.Set(box.right, box.bottom, 1);
  for (int i = 0; i < 40; ++i) {
    const int x = random.Between(box.left, box.right - 8), y = random.Between(box.top, box.bottom - 8);
    canvas.Ellipse(x, y, x + 7, y + 7, random.Between(0, kLastDrawingColour));
  }
  sheet.frames.push_back(frame);
  sheet.pixels = canvas.Take();
  sheet.list = "HUGE\n";
  return sheet;
}

// Frames too small to cut, packed as tightly as frames can be: outlines up to
// 12 pixels wide and 5 high, single pixels and short lines among them.
Sheet DenseRejects() {
  Sheet sheet{"dense", "outlines of 1-12 by 1-5 pixels one pixel apart, all rejected", {}, {}, {}};
  Random random(5);
  Canvas canvas;
  for (int y = 1; y + 5 <= kHeight - 2; y += 6) {
    for (int x = 1;;) {
      const int width = random.Between(1, 12), height = random.Between(1, 5);
      if (x + width > kWidth - 2) break;
      canvas.Outline({x, y, x + width - 1, y + height - 1}, kFrameColours[2]);
      x += width + 1;
    }
  }
  sheet.pixels = canvas.Take();
  sheet.list = "%DENSE\n";
  return sheet;
}

// Stray pixels on every other pixel of the widest sheet that decodes, a
// checkerboard: 9.8 million pixels rejected one by one, each with its
// message.
Sheet Strays() {
  Sheet sheet{"strays", "a checkerboard of stray pixels, 32767 by 600, all rejected", {}, {}, {}};
  Canvas canvas(kWidestSheet);
  for (int y = 1; y <= kHeight - 2; ++y) {
    for (int x = 1 + y % 2; x <= kWidestSheet - 2; x += 2) canvas.Set(x, y, 1 + (7 * x + y) % kLastDrawingColour);
  }
  sheet.pixels = canvas.Take();
  sheet.list = "%STRAYS\n";
  return sheet;
}

// Background alone: what the scan passes over between frames.
Sheet Empty() {
  Sheet sheet{"empty", "background alone", {}, {}, {}};
  sheet.pixels = Canvas().Take();
  return sheet;
}

}  // namespace

std::vector<std::string> SheetNames() {
  return {"typical", "longlines", "markedrows", "hugeframe", "dense", "strays"};
}

Sheet MakeSheet(std::string_view name) {
  if (name == "typical") return Typical();
  if (name == "longlines") return LongLines();
  if (name == "markedrows") return MarkedRows();
  if (name == "hugeframe") return HugeFrame();
  if (name == "dense") return DenseRejects();
  if (name == "strays") return Strays();
  if (name == "empty") return Empty();
  throw std::invalid_argument("no benchmark sheet " + std::string(name));
}

// ---------------------------------------------------------------- PNG sheets

namespace {

// A PNG whose header is of `width` × `height` RGBA pixels of 16 bits and
// whose picture data unpacks to `zeros` zero bytes.
std::string Bomb(uint32_t width, uint32_t height, size_t zeros) {
  const sheetart::PngOptions rgba{.type = sheetart::PngType::kRgba, .bitDepth = 16};
  std::vector<sheetart::PngChunk> chunks = sheetart::PngChunks(sheetart::SamplesOf(sheetart::Blank(1, 1), rgba), 1, rgba);
  std::string& header = chunks.front().data;
  for (int i = 0; i < 4; ++i) {
    header[static_cast<size_t>(i)] = static_cast<char>(width >> (24 - 8 * i));
    header[static_cast<size_t>(4 + i)] = static_cast<char>(height >> (24 - 8 * i));
  }
  chunks[1].data = sheetart::ZerosZlib(zeros);
  return sheetart::JoinPng(chunks);
}

// The colour of the typical sheet's pixel (x, y) in full colour: its
// index's, but on the top row, which the conversion clears to background,
// more than 256 colours from the second pixel on, so that the sheet turns
// full colour at once and its cels are the typical sheet's.
sheetart::Colour FullColourAt(const sheetart::Grid& pixels, int x, int y) {
  if (y == 0 && x > 0 && x <= 300) return {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 7};
  return sheetart::DefaultColour(pixels[static_cast<size_t>(y)][static_cast<size_t>(x)]);
}

std::string FullColourPng(const sheetart::Grid& pixels) {
  const sheetart::PngOptions rgba{.type = sheetart::PngType::kRgba};
  sheetart::PngSamples samples(pixels.size());
  for (size_t y = 0; y < pixels.size(); ++y) {
    for (size_t x = 0; x < pixels[y].size(); ++x) {
      const sheetart::Colour colour = FullColourAt(pixels, static_cast<int>(x), static_cast<int>(y));
      samples[y].insert(samples[y].end(), {colour[0], colour[1], colour[2], 255});
    }
  }
  return sheetart::JoinPng(sheetart::PngChunks(samples, static_cast<int>(pixels[0].size()), rgba));
}

// A 32-bit BMP of blue, green, red and alpha, bottom row first.
std::string FullColourBmp(const sheetart::Grid& pixels) {
  std::string rows = sheetart::FullColourRows(pixels);
  const size_t top = 4 * pixels[0].size() * (pixels.size() - 1);  // the top row is stored last
  for (int x = 0; x < static_cast<int>(pixels[0].size()); ++x) {
    const sheetart::Colour colour = FullColourAt(pixels, x, 0);
    for (size_t c = 0; c < 3; ++c) rows[top + 4 * static_cast<size_t>(x) + c] = static_cast<char>(colour[2 - c]);
  }
  return sheetart::MakeBmp(pixels, {.colours = 0, .bitsPerPixel = 32, .storedRows = rows});
}

}  // namespace

std::vector<std::string> PngSheetNames() {
  return {"png-typical", "png-deflated", "png-interlaced", "png-rgb", "png-rgba", "bmp-32",
          "png-widest",  "png-bomb",     "png-bomb-largest"};
}

PngSheet MakePngSheet(std::string_view name) {
  constexpr size_t kGiB = size_t{1} << 30;
  if (name == "png-bomb") {
    return {"png-bomb", "an 8 x 8 RGBA picture whose data unpacks to 1 GiB of zeros", Bomb(8, 8, kGiB), ""};
  }
  if (name == "png-bomb-largest") {
    return {"png-bomb-largest", "the largest picture a header may give, 32767 x 600 RGBA of 16 bits (150 MiB unpacked), whose data unpacks to 1 GiB",
            Bomb(kWidestSheet, kHeight, kGiB), ""};
  }
  // The picture data of sheetart's PNGs is stored, not compressed: the file
  // is as large as the picture, as one of noise would be.
  const bool widest = name == "png-widest";
  const Sheet sheet = MakeSheet(widest ? "strays" : "typical");
  if (name == "png-interlaced") {
    return {"png-interlaced", "the typical sheet, indexed, 8 bits, interlaced",
            sheetart::MakePng(sheet.pixels, {.interlaced = true}), sheet.list};
  }
  if (name == "png-deflated") {
    // Compressed by libpng after it is written (bench/CMakeLists.txt).
    return {"png-deflated", "the typical sheet, indexed, 8 bits, compressed at libpng's default settings",
            sheetart::MakePng(sheet.pixels), sheet.list};
  }
  if (name == "png-rgba") {
    return {"png-rgba", "the typical sheet in RGBA, 8 bits a sample, its top row of 300 colours", FullColourPng(sheet.pixels),
            sheet.list};
  }
  if (name == "bmp-32") {
    return {"bmp-32", "the typical sheet as a 32-bit BMP, its top row of 300 colours", FullColourBmp(sheet.pixels),
            sheet.list, "SHEET.BMP"};
  }
  if (name == "png-rgb") {
    return {"png-rgb", "the typical sheet in RGB, 8 bits a sample", sheetart::MakePng(sheet.pixels, {.type = sheetart::PngType::kRgb}),
            sheet.list};
  }
  return {std::string(name), widest ? "the strays sheet, 32767 x 600, indexed, 8 bits" : "the typical sheet, indexed, 8 bits",
          sheetart::MakePng(sheet.pixels), sheet.list};
}

}  // namespace bench
