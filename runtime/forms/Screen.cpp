/*
 * Answers from a fixed factor if one is set, else from the primary screen's DPI, else with 15.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace tv::forms {
namespace {
    // Shared by the whole process; each axis is overridden on its own, by a value above zero.
    float fixedX = 0;
    float fixedY = 0;

    float fromDpi(bool horizontal)
    {
        // A plain QCoreApplication has no screens to ask.
        auto* screen
            = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
        if (!screen)
            return 15.0f;
        const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
        return dpi > 0 ? float(1440.0 / dpi) : 15.0f;
    }
}

float Screen::TwipsPerPixelX()
{
    return fixedX > 0 ? fixedX : fromDpi(true);
}
float Screen::TwipsPerPixelY()
{
    return fixedY > 0 ? fixedY : fromDpi(false);
}

void Screen::setTwipsPerPixelForTesting(float x, float y)
{
    fixedX = x;
    fixedY = y;
}

} // namespace tv::forms
