// Palette output: the sheet's colours as a KiSS palette file.
#pragma once

#include <span>

#include "image/image.h"
#include "platform/platform.h"

namespace kisscut {

// Writes `image`'s 256 colours, entries 0 and BackColor exchanged, as the
// KiSS palette file `PaletteName`. False when the file cannot be created or
// written in full. None of `inputs` is ever written over.
bool WritePalette(const DibImage& image, const Name& PaletteName, std::span<const FileId> inputs);

}  // namespace kisscut
