// Writes the benchmark sheets: for every class, DIR/<class>/SHEET.BMP and its
// cel name file DIR/<class>/SET.TXT; for every PNG sheet DIR/<name>/SHEET.PNG
// and its SET.TXT.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sheets.h"

namespace fs = std::filesystem;

namespace {

// A failed open leaves the stream in its failed state, in which the write does nothing, so the one
// test at the end covers both.
bool Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// Ends with 2 on wrong usage and with 1 at the first sheet that cannot be written, leaving the
// sheets before it in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  for (const std::string& name : bench::SheetNames()) {
    const bench::Sheet sheet = bench::MakeSheet(name);
    // Outputs of earlier runs go with the old sheet.
    const fs::path dir = root / name;
    // benchrun counts and digests every regular file here but the two inputs, so a leftover cel
    // would raise the number of pieces its floor splits into.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string bmp = sheetart::MakeBmp(sheet.pixels);
    if (!Write(dir / "SHEET.BMP", bmp) || !Write(dir / "SET.TXT", sheet.list)) {
      std::fprintf(stderr, "cannot write the sheet %s\n", name.c_str());
      return 1;
    }
    size_t partners = 0;
    // `partner` is the distance to the partner, 0 without one: 45 adds 1, not 45. The partner has
    // no entry of its own in `frames`, so a pair counts once.
    for (const bench::Frame& frame : sheet.frames) partners += frame.partner != 0;
    std::printf("%-10s %zu frames to cut, %zu of them paired; %s\n", name.c_str(), sheet.frames.size(), partners,
                sheet.about.c_str());
  }
  for (const std::string& name : bench::PngSheetNames()) {
    const bench::PngSheet sheet = bench::MakePngSheet(name);
    const fs::path dir = root / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // `file` is SHEET.BMP for bmp-32, and benchrun picks its input by whether that name exists.
    // The bombs' list is empty, but SET.TXT is still created.
    if (!Write(dir / sheet.file, sheet.png) || !Write(dir / "SET.TXT", sheet.list)) {
      std::fprintf(stderr, "cannot write the sheet %s\n", name.c_str());
      return 1;
    }
    std::printf("%-16s %s\n", name.c_str(), sheet.about.c_str());
  }
  return 0;
}
