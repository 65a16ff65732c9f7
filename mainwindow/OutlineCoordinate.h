// The main window's outline is drawn in pixels at 15 twips per pixel; on other screens each
// corner moves so that the outline keeps its size in twips.
#pragma once

#include <cstdint>

namespace tonvale {

// c x scale x 15 / twipsPerPixel + offset, rounded to the nearest integer with halves going to the
// even neighbour (2.5 gives 2, 37.5 gives 38).
int outlineCoordinate(int constant, float scale, float twipsPerPixel, std::int16_t offset = 0);

} // namespace tonvale
