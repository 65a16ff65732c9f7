// Module1: replacing one colour of a picture box's persistent image by another in five blits,
// through monochrome and colour memory bitmaps, whatever the number of matching pixels.
#pragma once

#include "gdi/GdiTypes.h"

#include <cstdint>

namespace glasspane {

class InnerPictureBox;

// Every pixel of box's image that has exactly FromColor gets ToColor, provided the box's text
// colour is black (otherwise such a pixel becomes FromColor AND the text colour, OR ToColor).
// Width and height are the box's ScaleWidth and ScaleHeight taken as pixels. Leaves the box's
// device-context background colour white. Does nothing when the memory bitmaps cannot be made.
void MaskReplaceColor(InnerPictureBox& box, std::int32_t FromColor, std::int32_t ToColor);

// A memory device context with a width x height bitmap selected into it: monochrome, or in the
// colour format of box's image. On failure everything made is released again and dc is 0.
bool CreateMemoryBitmap(InnerPictureBox& box, std::int32_t width, std::int32_t height, tv::gdi::HDC& dc,
    tv::gdi::HBITMAP& bitmap, tv::gdi::HGDIOBJ& oldBitmap, bool monochrome);

// Rounds to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4), as a single becomes an
// integer in the forms runtime; beyond the 32-bit range it gives the nearest end.
std::int32_t roundHalfEven(double value);

} // namespace glasspane
