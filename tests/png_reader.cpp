// ReadRgbaPng through libpng's row interface, without transformations, so
// that the bytes compared are the bytes the writer wrote.
#include "png_reader.h"

#include <png.h>

#include <cstdio>

namespace kisscut::test {

namespace {

// Reads the header and the rows of an opened PNG into `picture`. libpng
// reports broken files by jumping back to the setjmp here: everything it
// fills lives outside this function, so that nothing here is left half made.
bool ReadRows(png_structp png, png_infop info, RgbaPicture& picture, std::string& error) {
  if (setjmp(png_jmpbuf(png))) {
    error = "libpng cannot read it";
    return false;
  }
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    error = "not an 8-bit RGBA picture without interlacing";
    return false;
  }
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.rgba.assign(4 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    png_read_row(png, picture.rgba.data() + 4 * static_cast<size_t>(y) * static_cast<size_t>(picture.width), nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadRgbaPng(const std::filesystem::path& path, RgbaPicture& picture, std::string& error) {
  picture = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path.string();
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool read = false;
  if (info == nullptr) {
    error = "libpng has no memory";
  } else {
    png_init_io(png, file);
    read = ReadRows(png, info, picture, error);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return read;
}

}  // namespace kisscut::test
