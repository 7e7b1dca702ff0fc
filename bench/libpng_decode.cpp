// libpng beside kisscut, for the PNG figures: `libpng_decode FILE` reads a
// PNG's rows as stored (indices for an indexed PNG), one row buffer reused,
// checking every chunk's CRC and the Adler-32 as libpng does by default;
// `libpng_decode --deflate IN OUT` writes IN again with its picture data
// compressed at libpng's default settings, as an editor saves it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<png_byte>> rows;  // kept only for --deflate
};

// Reads `path`'s rows through one buffer, keeping them when `keep`.
bool Read(const char* path, bool keep, Picture& picture) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &picture.width, &picture.height, &picture.depth, &picture.colourType, &picture.interlace,
               nullptr, nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) picture.palette.assign(palette, palette + entries);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  if (keep) picture.rows.assign(picture.height, std::vector<png_byte>(row.size()));
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < picture.height; ++y) png_read_row(png, keep ? picture.rows[y].data() : row.data(), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

bool Write(const char* path, Picture& picture) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  png_write_info(png, info);
  for (auto& row : picture.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Picture picture;
  if (argc == 2) return Read(argv[1], false, picture) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--deflate") == 0) {
    return Read(argv[2], true, picture) && Write(argv[3], picture) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: libpng_decode FILE | libpng_decode --deflate IN OUT\n");
  return 2;
}
