// Palette output: the sheet's colours as a KiSS palette file, whose layout
// is tabled at the top of palette.cpp.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "image/image.h"

namespace kisscut {

// The palette of an 8-bit sheet: `image`'s 256 colours, entries 0 and
// BackColor exchanged. When the background shows nothing (BackTransparent),
// colour 0, which viewers paint the playfield with, is `playfield`.
std::array<Rgb, 256> PaletteOf(const DibImage& image, const Rgb& playfield);
// The palette of a full-colour sheet, whose cels use none: colour 0 the
// background's, or `playfield` when it shows nothing; the rest black.
std::array<Rgb, 256> PaletteOf(const RgbaImage& image, const Rgb& playfield);

// Makes the KiSS palette file of `colours` and hands it to `write` as its
// header and entries. Returns what `write` returns.
bool WritePalette(const std::array<Rgb, 256>& colours, const std::function<bool(std::span<const Bytes> file)>& write);

}  // namespace kisscut
