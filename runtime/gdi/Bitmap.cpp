/*
 * Creates zero-filled (black) pixel storage for a bitmap, refusing sizes outside the limits before
 * anything is allocated.
 */
#include "Bitmap.h"

namespace tv::gdi {

namespace {
    constexpr int maxSide = 32767;
    constexpr long long maxPixels = 1LL << 26;
}

std::optional<Bitmap> Bitmap::create(bool monochrome, int width, int height)
{
    // The area limit bites well before both sides reach theirs: 8192 x 8192 is exactly 1 << 26 and
    // still passes.
    if (width < 0 || height < 0 || width > maxSide || height > maxSide || 1LL * width * height > maxPixels)
        return std::nullopt;
    if (width == 0 || height == 0) {
        monochrome = true;
        width = height = 1;
    }
    QImage pixels(width, height, monochrome ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (pixels.isNull())
        return std::nullopt;
    pixels.fill(monochrome ? 0u : 0xFF000000u);
    return Bitmap(monochrome, std::move(pixels));
}

} // namespace tv::gdi
