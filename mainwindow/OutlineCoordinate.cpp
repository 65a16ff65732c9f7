#include "mainwindow/OutlineCoordinate.h"

#include <cmath>

namespace tonvale {

int outlineCoordinate(int constant, float scale, float twipsPerPixel, std::int16_t offset)
{
    const double value = double(constant) * double(scale) * 15.0 / double(twipsPerPixel) + double(offset);
    // The default rounding mode rounds halves to even; nothing in the program changes it.
    return int(std::nearbyint(value));
}

} // namespace tonvale
