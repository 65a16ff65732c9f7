// A device context: either a memory context drawing on the bitmap selected into it, or one
// drawing on an image that belongs to someone else. Holds the colours used to convert between
// monochrome and colour and the selected brush (the pattern of raster operations).
#pragma once

#include "GdiTypes.h"

class QImage;

namespace tv::gdi {

class DeviceContext {
public:
    static DeviceContext memory(HBITMAP bitmap, HBRUSH brush) { return DeviceContext(bitmap, nullptr, brush); }
    static DeviceContext forImage(QImage* image, HBRUSH brush) { return DeviceContext(0, image, brush); }

    bool isMemory() const { return m_image == nullptr; }
    QImage* image() const { return m_image; }

    HBITMAP bitmap;
    HBRUSH brush;
    COLORREF backgroundColour { RGB(255, 255, 255) };
    COLORREF textColour { RGB(0, 0, 0) };

private:
    DeviceContext(HBITMAP selectedBitmap, QImage* image, HBRUSH selectedBrush)
        : bitmap(selectedBitmap)
        , brush(selectedBrush)
        , m_image(image)
    {
    }

    QImage* m_image;
};

} // namespace tv::gdi
