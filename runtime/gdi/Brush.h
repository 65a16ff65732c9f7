// A solid brush and how many device contexts hold it.
#pragma once

#include "GdiTypes.h"

namespace tv::gdi {

struct Brush {
    COLORREF colour { 0 };
    int selections { 0 };
};

} // namespace tv::gdi
