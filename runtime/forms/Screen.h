// The screen's twips per pixel, from the primary screen's logical DPI: 1440 / DPI (15 at 96 DPI,
// 12 at 120 DPI). Exact only with Qt's high-DPI scaling off (prepareApplication).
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
