// GnomeKiss, the KiSS viewer in Debian, driven as a person would: in a
// display of its own (Xvfb), a configuration opened through its File menu's
// dialog (xdotool), and what its window then shows, on the set it opens
// with and on each set it is then switched to by its key (0 to 9).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "png_reader.h"

namespace kisscut::interop {

namespace fs = std::filesystem;
using test::RgbaPicture;

// Why GnomeKiss cannot be driven here (a program missing from PATH), or ""
// when it can.
std::string WhyNoViewer();

// What GnomeKiss made of one configuration.
struct ViewerRun {
  std::string failure;   // what went wrong in driving it, or ""
  bool opened = false;   // its window's title became the configuration's path
  bool errors = false;   // it showed its error list
  RgbaPicture screen;    // the whole display once the set was open
  std::vector<RgbaPicture> sets;  // the display after each set's key, in the order asked
  std::string output;    // what GnomeKiss wrote on its standard streams
};

// Starts a display and GnomeKiss in it, opens `configuration` through
// File > Open and looks at the screen; then presses the key of each of
// `sets` in turn and looks again (each another set than the one shown
// before it: the screen changing tells that the key was taken). Everything GnomeKiss keeps stays inside
// `work`.
ViewerRun OpenInGnomeKiss(const fs::path& configuration, const fs::path& work, const std::vector<int>& sets = {});

}  // namespace kisscut::interop
