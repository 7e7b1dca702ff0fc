// LoadSheet: the suite's only call into kisscut's code, kept here alone so
// that a change of the decoder's interface is met in this one file.
#include "sheet.h"

#include <gtest/gtest.h>

#include "image/image.h"
#include "support.h"

namespace kisscut::interop {

SheetPixels LoadSheet(const std::filesystem::path& path) { return LoadSheetBytes(test::ReadFile(path)); }

SheetPixels LoadSheetBytes(const std::string& bytes) {
  DibFile file;
  DibImage image;
  Fault fault = ReadDibBytes(bytes, file);
  if (fault == Fault::kNone) fault = DecodeDib(std::move(file), image);
  EXPECT_EQ(fault, Fault::kNone) << "kisscut's decoder does not decode the sheet";
  if (fault != Fault::kNone) return {};
  SheetPixels sheet;
  sheet.width = image.Lx;
  sheet.height = image.Ly;
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = 0; x < image.Lx; ++x) sheet.indices.push_back(image.Pixel(x, y));
  }
  for (size_t i = 0; i < sheet.colours.size(); ++i) {
    const Rgb& entry = image.ColourTable[i];
    sheet.colours[i] = {entry.Red, entry.Green, entry.Blue};
  }
  return sheet;
}

}  // namespace kisscut::interop
