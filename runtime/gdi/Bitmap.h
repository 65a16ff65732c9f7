// A bitmap object: its pixels and which device context, if any, it is selected into.
// Monochrome bitmaps keep one byte per pixel (0 black, 1 white); colour bitmaps are 32-bit
// 0xffRRGGBB.
#pragma once

#include "GdiTypes.h"

#include <QImage>
#include <optional>

namespace tv::gdi {

class Bitmap {
public:
    // Fails for negative sizes, sizes beyond what a bitmap may hold, or when memory runs out.
    static std::optional<Bitmap> create(bool monochrome, int width, int height);

    bool isMonochrome() const { return m_monochrome; }
    QImage& pixels() { return m_pixels; }

    HDC selectedInto { 0 };

private:
    Bitmap(bool monochrome, QImage pixels)
        : m_monochrome(monochrome)
        , m_pixels(std::move(pixels))
    {
    }

    bool m_monochrome;
    QImage m_pixels;
};

} // namespace tv::gdi
