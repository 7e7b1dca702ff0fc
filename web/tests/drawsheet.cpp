// Draws a BMP sheet from ASCII art read on standard input, for the web
// page's tests, which keep their sheets as art:
//   drawsheet OUT.BMP [--top-down] [--colours=N] [--bits=N] [--compression=N] [--set=FIELD=VALUE]...
//             [--cut=LENGTH] [--png-rgba [--alpha=INDEX=VALUE]...]
// --png-rgba writes an RGBA PNG of the indices' colours in place of the BMP,
// each index opaque unless --alpha gives it another alpha;
// --bits and --compression write the rows with that depth (1, 4 or 8) and
// compression (1: RLE8, 2: RLE4); --set writes VALUE into a field of the
// headers (size, pixels, info, width, height, bits, compression,
// colours-used) after; --cut keeps the first LENGTH bytes of the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheetart/sheetart.h"

namespace {

struct Field {
  size_t at;
  int width;
};

const std::map<std::string, Field, std::less<>> kFields = {
    {"size", {sheetart::field::kFileSize, 4}},         {"pixels", {sheetart::field::kPixelOffset, 4}},
    {"info", {sheetart::field::kInfoSize, 4}},         {"width", {sheetart::field::kWidth, 4}},
    {"height", {sheetart::field::kHeight, 4}},         {"bits", {sheetart::field::kBitsPerPixel, 2}},
    {"compression", {sheetart::field::kCompression, 4}}, {"colours-used", {sheetart::field::kColoursUsed, 4}},
};

int Fail(const std::string& why) {
  std::cerr << "drawsheet: " << why << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return Fail("usage: drawsheet OUT.BMP [--top-down] [--colours=N] [--bits=N] [--compression=N] "
                "[--set=FIELD=VALUE]... [--cut=LENGTH]");
  }
  sheetart::BmpOptions options;
  std::map<size_t, std::pair<uint32_t, int>> patches;
  long cut = -1;
  bool png = false;
  std::vector<uint8_t> alpha(256, 255);
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--png-rgba") {
      png = true;
    } else if (option.starts_with("--alpha=")) {
      char* value = nullptr;
      const long index = std::strtol(argv[i] + 8, &value, 10);
      if (index < 0 || index > 255 || *value != '=') return Fail("not INDEX=VALUE: " + std::string(option));
      alpha[static_cast<size_t>(index)] = static_cast<uint8_t>(std::atoi(value + 1));
    } else if (option == "--top-down") {
      options.topDown = true;
    } else if (option.starts_with("--colours=")) {
      options.colours = std::atoi(argv[i] + 10);
    } else if (option.starts_with("--bits=")) {
      options.bitsPerPixel = static_cast<uint16_t>(std::atoi(argv[i] + 7));
    } else if (option.starts_with("--compression=")) {
      options.compression = static_cast<uint32_t>(std::atoi(argv[i] + 14));
    } else if (option.starts_with("--cut=")) {
      cut = std::atol(argv[i] + 6);
    } else if (option.starts_with("--set=")) {
      const std::string_view setting = option.substr(6);
      const size_t equals = setting.find('=');
      const auto field = kFields.find(setting.substr(0, equals));
      if (equals == std::string_view::npos || field == kFields.end()) return Fail("no such field: " + std::string(setting));
      const auto value = static_cast<uint32_t>(std::strtoll(std::string(setting.substr(equals + 1)).c_str(), nullptr, 0));
      patches[field->second.at] = {value, field->second.width};
    } else {
      return Fail("unknown option " + std::string(option));
    }
  }
  const std::string art{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::string bytes = png ? sheetart::MakePng(sheetart::Parse(art), {.type = sheetart::PngType::kRgba, .alpha = alpha})
                          : sheetart::MakeBmp(sheetart::Parse(art), options);
  for (const auto& [at, patch] : patches) sheetart::Patch(bytes, at, patch.first, patch.second);
  if (cut >= 0) bytes.resize(std::min(bytes.size(), static_cast<size_t>(cut)));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : Fail(std::string("cannot write ") + argv[1]);
}
