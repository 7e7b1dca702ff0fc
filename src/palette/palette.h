// Palette output: the sheet's colours as a KiSS palette file.
#pragma once

#include <span>
#include <string>

#include "image/image.h"
#include "platform/platform.h"

namespace kisscut {

// Writes `image`'s 256 colours, entries 0 and BackColor exchanged, to the file
// `PaletteName`. 1 when written, 0 when the file cannot be created or written.
// None of `inputs` is ever written over.
int WritePalette(const DibImage& image, const std::string& PaletteName, std::span<const FileId> inputs);

}  // namespace kisscut
