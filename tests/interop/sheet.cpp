// LoadSheet: the suite's only call into kisscut's code, kept here alone so
// that a change of the loader's interface is met in this one file.
#include "sheet.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "image/image.h"

namespace kisscut::interop {

namespace {

// Sends standard error to nowhere while it lives: the loader writes its
// statistics there, which would only crowd the suite's output.
class QuietErrors {
 public:
  QuietErrors() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietErrors() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  int saved_;
};

}  // namespace

SheetPixels LoadSheet(const std::filesystem::path& path) {
  DibImage image;
  int status = 0;
  {
    QuietErrors quiet;
    status = LoadDib(path.string(), image);
  }
  EXPECT_EQ(status, kLoaded) << "kisscut's loader does not load " << path;
  if (status != kLoaded) return {};
  SheetPixels sheet;
  sheet.width = image.Lx;
  sheet.height = image.Ly;
  for (int y = 0; y < image.Ly; ++y) {
    for (int x = 0; x < image.Lx; ++x) sheet.indices.push_back(image.Pixel(x, y));
  }
  for (size_t i = 0; i < sheet.colours.size(); ++i) {
    const Rgb& entry = image.ColorTable[i];
    sheet.colours[i] = {entry.Red, entry.Green, entry.Blue};
  }
  return sheet;
}

}  // namespace kisscut::interop
