// Cel name file: the list of cel file names, the bitmap and palette names it
// may carry, the automatic names, and the Shift-JIS aware helpers for names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kisscut {

// The run's names and the cel name file they are read from.
struct NameState {
  // Where the program started: the cel name file is always found from here,
  // however often the run has entered its directory since.
  Directory StartDirectory = Directory::OpenCurrent();
  std::string CelNameFile;                 // path of the cel name file
  std::string DibName;                     // path of the bitmap; empty until set
  std::string PaletteName = "Kiss.Kcf";    // name of the palette file to write
  std::string CelName;                     // the line just read, then the current cel file name
  int AutoCelCount = 0;                    // number of the next automatic name
  TextInput Stream;                        // the open cel name file, if any
  FileId CelNameFileId;                    // the cel name file last opened, never to be written over
};

// Opens the cel name file and enters its directory; 1 when open, 0 when it
// cannot be opened (then nothing else changes).
int OpenCelNameFile(NameState& names);
// Puts the next cel name into CelName and returns 1; at the end of the file
// puts the next automatic name there and returns 0.
int NextCelName(NameState& names);
void CloseCelNameFile(NameState& names);

// Appends `ext` when the file-name part of `name` holds no `.`.
void AddDefaultExt(std::string& name, std::string_view ext);
// Position of the first byte of `text` that is not white space.
size_t SkipSpace(std::string_view text);
// Position of the last single-byte `c` in `text`, Shift-JIS aware; npos if none.
size_t FindLastChar(std::string_view text, char c);
// Position of the last directory separator (`\` or `/`), Shift-JIS aware; npos if none.
size_t FindLastSeparator(std::string_view text);

}  // namespace kisscut
