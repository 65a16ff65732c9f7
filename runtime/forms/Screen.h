// The screen's twips per pixel, from the primary screen's logical DPI: 1440 / DPI (15 at 96 DPI,
// 12 at 120 DPI). A pixel is a device-independent one: with a scale factor of 2 it covers four
// device pixels and the factor stays 15 (prepareApplication keeps factors whole).
#pragma once

namespace tv::forms {

class Screen {
public:
    static float TwipsPerPixelX();
    static float TwipsPerPixelY();
    // Tests fix the factors; 0 returns to the screen's values.
    static void setTwipsPerPixelForTesting(float x, float y);
};

} // namespace tv::forms
