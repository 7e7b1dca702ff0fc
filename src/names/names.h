// Cel name file: the list of cel file names, the sheet and palette names it
// may carry, the automatic names, and the character-aware helpers for names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kisscut {

// The palette's name until a `%` line gives another.
inline constexpr std::string_view kDefaultPaletteName = "Kiss.Kcf";

// The paths the run holds.
struct RunNames {
  Name CelNameFile = {};  // the cel name file, as given on the command line
  Name DibName = {};      // the sheet; empty until set
  Name PaletteName = {};  // the palette file to write
};

// The cel name file, once opened: its text, read whole at the opening, and
// where the next line begins. A list is UTF-8 when it begins with a
// byte-order mark, or when its text holds a byte of 0x80 or above and is
// UTF-8 throughout; otherwise it is Shift-JIS.
struct CelNameList {
  std::string Text;          // up to the first Ctrl-Z, no byte-order mark, carriage returns dropped
  Encoding TextEncoding = Encoding::kShiftJis;  // also the encoding of every name taken from it
  size_t Next = 0;           // where the next line begins in Text
  int AutoCelCount = 0;      // number of the next automatic name
  FileId Source;             // the file read, never to be written over
};

// Opens the cel name file `names.CelNameFile`, resolved against `start`,
// reads its text and enters its directory; sets PaletteName to the default.
// False when it cannot be opened or its text before a Ctrl-Z exceeds 64 MiB:
// then nothing changes.
bool OpenCelNameFile(RunNames& names, const Directory& start, CelNameList& list);
// Puts the next cel name of the list into CelName and returns true; `%` and
// `<` lines on the way set PaletteName and DibName. At the end of the list
// puts the next automatic name there instead and returns false.
bool NextCelName(CelNameList& list, RunNames& names, Name& CelName);

// Appends `ext` when the file-name part of `name` holds no `.`.
void AddDefaultExt(Name& name, std::string_view ext);
// Position of the first byte of `text` that is not white space.
size_t SkipSpace(std::string_view text);
// Position of the last single-byte character `c` in `text`, read in
// `encoding`; npos if there is none.
size_t FindLastChar(std::string_view text, char c, Encoding encoding);

}  // namespace kisscut
