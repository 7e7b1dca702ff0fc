// Renders kisscut's input and output as PNG pictures, so that the guide's
// pictures always show the real thing.
//
//   celpng sheet SHEET.BMP OUT.PNG [--scale N] [--crop X,Y,W,H] [--mark X,Y ...]
//       the sheet as the artist painted it; --mark rings a pixel
//   celpng cel CEL PALETTE OUT.PNG [--scale N]
//       a cel in the colours of a KiSS palette, index 0 transparent
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "celpng/png.h"
#include "image/image.h"
#include "sheetart/sheetart.h"

namespace {

using celpng::Picture;
using celpng::Rgba;

// Binary mode keeps every byte as stored, which the size and header checks made on the result
// depend on.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces an existing file. A path that cannot be opened also ends in the throw, because writing
// to an unopened stream leaves it in the failed state.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The numbers between the commas of `text`, which must be exactly `count`: "4,7" passes for 2 and
// throws for 4. std::stoi throws on a part with no number in it, and main reports that like the
// other errors.
std::vector<int> Numbers(const std::string& text, size_t count) {
  std::vector<int> numbers;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) numbers.push_back(std::stoi(part));
  if (numbers.size() != count) throw std::runtime_error("expected " + std::to_string(count) + " numbers: " + text);
  return numbers;
}

struct Options {
  int scale = 1;
  std::vector<int> crop;                 // x, y, width, height
  std::vector<std::vector<int>> marks;   // pixels to ring
};

// Reads the arguments from `first` on in pairs, since each option takes a value. A repeated
// --scale or --crop replaces the earlier one, while each --mark adds a ring.
Options ParseOptions(const std::vector<std::string>& args, size_t first) {
  Options options;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + option);
    const std::string& value = args[++i];
    if (option == "--scale") {
      options.scale = std::stoi(value);
    } else if (option == "--crop") {
      options.crop = Numbers(value, 4);
    } else if (option == "--mark") {
      options.marks.push_back(Numbers(value, 2));
    } else {
      throw std::runtime_error("unknown option " + option);
    }
  }
  // Scaled divides by the scale, so zero must not get through.
  if (options.scale < 1) throw std::runtime_error("the scale must be at least 1");
  return options;
}

// Enlarges by whole steps without blending: each output pixel looks up its source by integer
// division. At scale 3, output columns 6 to 8 all show source column 2.
Picture Scaled(const Picture& picture, int scale) {
  Picture out{picture.width * scale, picture.height * scale, {}};
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.At(x, y) = picture.pixels[static_cast<size_t>(y / scale) * static_cast<size_t>(picture.width) +
                                    static_cast<size_t>(x / scale)];
    }
  }
  return out;
}

// Draws a ring just outside picture pixel (x, y).
void Ring(Picture& out, int x, int y, int scale) {
  const Rgba ink{255, 0, 255, 255};
  // A quarter of an enlarged pixel, but at least 1 so that the ring shows at small scales. At
  // scale 8 and x = 5 the thickness is 2, so the ring spans columns 38 to 49 and leaves the
  // pixel's own columns 40 to 47 uncovered.
  const int thickness = std::max(1, scale / 4);
  const int left = x * scale - thickness;
  const int top = y * scale - thickness;
  const int size = scale + 2 * thickness;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const bool edge = i < thickness || j < thickness || i >= size - thickness || j >= size - thickness;
      const int px = left + i;
      const int py = top + j;
      // A marked pixel at the picture's border has part of its ring outside, and one beyond the
      // crop may have all of it there; those points are dropped.
      if (edge && px >= 0 && py >= 0 && px < out.width && py < out.height) out.At(px, py) = ink;
    }
  }
}

Picture RenderSheet(const std::string& path, const Options& options) {
  kisscut::DibFile file;
  kisscut::DibImage image;
  // The order matters: decoding runs only after a successful read, and takes over the contents of
  // `file`, which is not used again.
  if (kisscut::ReadDibBytes(ReadAll(path), file) != kisscut::Fault::kNone ||
      kisscut::DecodeDib(std::move(file), image) != kisscut::Fault::kNone) {
    throw std::runtime_error("cannot load the sheet " + path);
  }
  // Without --crop the whole sheet is shown, so the code below handles one case only.
  std::vector<int> crop = options.crop.empty() ? std::vector<int>{0, 0, image.Lx, image.Ly} : options.crop;
  // A crop must hold at least one pixel and end within the sheet; the pixel loop below relies on
  // this and checks no coordinates itself.
  if (crop[0] < 0 || crop[1] < 0 || crop[2] < 1 || crop[3] < 1 || crop[0] + crop[2] > image.Lx ||
      crop[1] + crop[3] > image.Ly) {
    throw std::runtime_error("the crop does not lie inside the sheet");
  }
  Picture picture{crop[2], crop[3], {}};
  for (int y = 0; y < crop[3]; ++y) {
    for (int x = 0; x < crop[2]; ++x) {
      const kisscut::Rgb c = image.ColourTable[image.Pixel(crop[0] + x, crop[1] + y)];
      picture.pixels.push_back({c.Red, c.Green, c.Blue, 255});
    }
  }
  // Enlarging comes before the rings, as Ring works in output pixels and its lines would otherwise
  // be enlarged too.
  Picture out = Scaled(picture, options.scale);
  // Marks are given in sheet coordinates, so the crop's corner is taken off: with a crop at 10,20
  // the mark 12,25 rings picture pixel 2,5.
  for (const auto& mark : options.marks) Ring(out, mark[0] - crop[0], mark[1] - crop[1], options.scale);
  return out;
}

Picture RenderCel(const std::string& celPath, const std::string& palettePath, const Options& options) {
  std::string fault;
  const std::optional<sheetart::CelFile> cel = sheetart::ReadCel(ReadAll(celPath), fault);
  if (!cel) throw std::runtime_error(celPath + ": " + fault);
  const std::string palette = ReadAll(palettePath);
  // The size is tested first, so that the signature and type byte can be read. 32 header bytes and
  // 256 entries of 3 bytes make 800, which puts the entry of every possible index inside the file.
  if (palette.size() < 32 + 3 * 256 || palette.compare(0, 4, "KiSS") != 0 || palette[4] != 0x10) {
    throw std::runtime_error(palettePath + " is not a 256-colour KiSS palette");
  }
  Picture picture{cel->width, cel->height, {}};
  for (const auto& row : cel->pixels) {
    for (const uint8_t index : row) {
      // Entry 5, for example, starts at byte 32 + 15 = 47.
      const auto* entry = reinterpret_cast<const uint8_t*>(palette.data()) + 32 + 3 * index;
      // A default Rgba has alpha 0, so index 0 is transparent whatever colour the palette gives
      // it.
      picture.pixels.push_back(index == 0 ? Rgba{} : Rgba{entry[0], entry[1], entry[2], 255});
    }
  }
  return Scaled(picture, options.scale);
}

// Returns 2 for a wrong command line, so that a caller can tell it from the 1 of a run that
// failed.
int Usage() {
  std::cerr << "usage: celpng sheet SHEET.BMP OUT.PNG [--scale N] [--crop X,Y,W,H] [--mark X,Y ...]\n"
               "       celpng cel CEL PALETTE OUT.PNG [--scale N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "sheet") {
      // The picture is rendered and encoded in full before WriteAll opens the output, so a bad
      // option or sheet leaves an existing file as it was.
      WriteAll(args[2], celpng::EncodePng(RenderSheet(args[1], ParseOptions(args, 3))));
    } else if (args.size() >= 4 && args[0] == "cel") {
      WriteAll(args[3], celpng::EncodePng(RenderCel(args[1], args[2], ParseOptions(args, 4))));
    } else {
      return Usage();
    }
  } catch (const std::exception& error) {
    std::cerr << "celpng: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
