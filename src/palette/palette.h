// Palette output: the sheet's colours as a KiSS palette file, whose layout
// is tabled at the top of palette.cpp.
#pragma once

#include <functional>
#include <span>

#include "image/image.h"

namespace kisscut {

// Makes the KiSS palette file of `image`'s 256 colours, entries 0 and
// BackColor exchanged, and hands it to `write` as its header and entries.
// When the background shows nothing (BackTransparent), colour 0, which
// viewers paint the playfield with, is `playfield`. Returns what `write`
// returns.
bool WritePalette(const DibImage& image, const Rgb& playfield,
                  const std::function<bool(std::span<const Bytes> file)>& write);

}  // namespace kisscut
