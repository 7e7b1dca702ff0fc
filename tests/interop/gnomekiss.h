// GnomeKiss, the KiSS viewer in Debian, driven as a person would: in a
// display of its own (Xvfb), a configuration opened through its File menu's
// dialog (xdotool), and what its window then shows.
#pragma once

#include <filesystem>
#include <string>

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
  std::string output;    // what GnomeKiss wrote on its standard streams
};

// Starts a display and GnomeKiss in it, opens `configuration` through
// File > Open and looks at the screen. Everything GnomeKiss keeps stays
// inside `work`.
ViewerRun OpenInGnomeKiss(const fs::path& configuration, const fs::path& work);

}  // namespace kisscut::interop
