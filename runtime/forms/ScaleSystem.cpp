/*
 * Converts lengths and positions between scale modes and client pixels. Conversions between modes
 * go through twips; those to and from pixels go through pixelsPerUnitX and pixelsPerUnitY. The
 * stored width and height count only in user mode, as a named mode works out its extent from
 * m_pixels at each read. The setters of single edges therefore enter user mode first, which
 * captures the current rectangle, and then replace one value.
 */
#include "ScaleSystem.h"

#include "Screen.h"

namespace tv::forms {
namespace {
    bool isNamedMode(std::int16_t mode)
    {
        // Relies on the named modes being consecutive numbers; vbUser lies outside the range.
        return mode >= vbTwips && mode <= vbHimetric;
    }

    // Twips per unit of the modes whose unit does not depend on the object.
    double fixedTwipsPerUnit(std::int16_t mode, bool horizontal)
    {
        switch (mode) {
        case vbTwips:
            return 1.0;
        case vbPoints:
            return 20.0;
        case vbPixels:
            return horizontal ? Screen::TwipsPerPixelX() : Screen::TwipsPerPixelY();
        case vbCharacters:
            // A character is 120 twips wide but 240 high, so the direction matters here even when
            // pixels are square.
            return horizontal ? 120.0 : 240.0;
        case vbInches:
            return 1440.0;
        case vbMillimeters:
            return 1440.0 / 25.4;
        case vbCentimeters:
            return 1440.0 / 2.54;
        case vbHimetric:
            // 2540 HiMetric units make an inch, so one is a hundredth of a millimetre.
            return 1440.0 / 2540.0;
        default:
            return 1.0;
        }
    }
}

// vbUser is not accepted here either and becomes vbTwips, since there is no rectangle yet to keep.
ScaleSystem::ScaleSystem(std::int16_t scaleMode)
    : m_mode(isNamedMode(scaleMode) ? scaleMode : vbTwips)
{
}

void ScaleSystem::setPixelSize(QSize size)
{
    m_pixels = size;
}

void ScaleSystem::setScaleMode(std::int16_t mode)
{
    if (mode == vbUser) {
        // The getters must run before m_mode changes, while they still answer for the named mode.
        // An object 100 pixels wide at 15 twips per pixel in vbTwips freezes a width of 1500. In
        // user mode already, the rectangle stays untouched.
        if (m_mode != vbUser) {
            m_left = ScaleLeft();
            m_top = ScaleTop();
            m_width = ScaleWidth();
            m_height = ScaleHeight();
        }
        m_mode = vbUser;
        return;
    }
    if (!isNamedMode(mode))
        return;
    m_mode = mode;
    m_left = 0;
    m_top = 0;
}

float ScaleSystem::ScaleLeft() const
{
    return m_mode == vbUser ? m_left : 0.0f;
}
float ScaleSystem::ScaleTop() const
{
    return m_mode == vbUser ? m_top : 0.0f;
}

float ScaleSystem::ScaleWidth() const
{
    if (m_mode == vbUser)
        return m_width;
    // 100 pixels at 15 twips per pixel are 1500 twips, which is 75 in vbPoints.
    return float(m_pixels.width() * Screen::TwipsPerPixelX() / fixedTwipsPerUnit(m_mode, true));
}

float ScaleSystem::ScaleHeight() const
{
    if (m_mode == vbUser)
        return m_height;
    return float(m_pixels.height() * Screen::TwipsPerPixelY() / fixedTwipsPerUnit(m_mode, false));
}

void ScaleSystem::setScaleLeft(float value)
{
    // The switch has to come first: leaving a named mode overwrites all four stored values, and
    // would wipe out one assigned earlier.
    setScaleMode(vbUser);
    m_left = value;
}

void ScaleSystem::setScaleTop(float value)
{
    setScaleMode(vbUser);
    m_top = value;
}

void ScaleSystem::setScaleWidth(float value)
{
    if (value == 0.0f)
        return;
    setScaleMode(vbUser);
    m_width = value;
}

void ScaleSystem::setScaleHeight(float value)
{
    if (value == 0.0f)
        return;
    setScaleMode(vbUser);
    m_height = value;
}

void ScaleSystem::Scale()
{
    m_mode = vbTwips;
    m_left = 0;
    m_top = 0;
}

void ScaleSystem::Scale(float x1, float y1, float x2, float y2)
{
    // Corners that share an x or y would give a zero extent, so the whole call is ignored.
    // Reversed corners are accepted: Scale(0, 100, 100, 0) stores a height of -100, and y then
    // grows upwards.
    if (x2 == x1 || y2 == y1)
        return;
    m_mode = vbUser;
    m_left = x1;
    m_top = y1;
    m_width = x2 - x1;
    m_height = y2 - y1;
}

double ScaleSystem::twipsPerUnit(std::int16_t mode, bool horizontal) const
{
    if (mode != vbUser)
        return fixedTwipsPerUnit(mode, horizontal);
    // On an object in a named mode, vbUser stands for that mode.
    if (m_mode != vbUser)
        return fixedTwipsPerUnit(m_mode, horizontal);
    return horizontal ? m_pixels.width() * Screen::TwipsPerPixelX() / m_width
                      : m_pixels.height() * Screen::TwipsPerPixelY() / m_height;
}

float ScaleSystem::scale(
    float value, std::optional<std::int16_t> fromScale, std::optional<std::int16_t> toScale, bool horizontal) const
{
    const auto from = fromScale.value_or(vbHimetric);
    const auto to = toScale.value_or(m_mode);
    // An unknown mode on either side returns the value unconverted.
    if ((from != vbUser && !isNamedMode(from)) || (to != vbUser && !isNamedMode(to)))
        return value;
    const double divisor = twipsPerUnit(to, horizontal);
    // 2540 HiMetric to vbPixels at 15 twips per pixel: 2540 * (1440 / 2540) / 15 = 96. The divisor
    // is zero for a user scale over a client area of zero pixels.
    return divisor == 0.0 ? 0.0f : float(value * twipsPerUnit(from, horizontal) / divisor);
}

float ScaleSystem::ScaleX(float value, std::optional<std::int16_t> fromScale, std::optional<std::int16_t> toScale) const
{
    return scale(value, fromScale, toScale, true);
}

float ScaleSystem::ScaleY(float value, std::optional<std::int16_t> fromScale, std::optional<std::int16_t> toScale) const
{
    return scale(value, fromScale, toScale, false);
}

double ScaleSystem::pixelsPerUnitX() const
{
    // A user extent can be zero despite the setters' check, when user mode was entered while the
    // client area had no pixels. The factor 0 then tells fromPixelsX not to divide.
    if (m_mode == vbUser)
        return m_width == 0.0f ? 0.0 : m_pixels.width() / double(m_width);
    return fixedTwipsPerUnit(m_mode, true) / Screen::TwipsPerPixelX();
}

double ScaleSystem::pixelsPerUnitY() const
{
    if (m_mode == vbUser)
        return m_height == 0.0f ? 0.0 : m_pixels.height() / double(m_height);
    return fixedTwipsPerUnit(m_mode, false) / Screen::TwipsPerPixelY();
}

QPointF ScaleSystem::toPixels(float x, float y) const
{
    // After Scale(10, 10, 110, 60) on 200 by 100 pixels, both factors are 2, so (60, 35) lands on
    // pixel (100, 50).
    return { (x - ScaleLeft()) * pixelsPerUnitX(), (y - ScaleTop()) * pixelsPerUnitY() };
}

double ScaleSystem::toPixelsX(float width) const
{
    return width * pixelsPerUnitX();
}
double ScaleSystem::toPixelsY(float height) const
{
    return height * pixelsPerUnitY();
}

float ScaleSystem::fromPixelsX(double x) const
{
    const double factor = pixelsPerUnitX();
    // With no usable factor, every pixel maps to the origin.
    return factor == 0.0 ? ScaleLeft() : float(ScaleLeft() + x / factor);
}

float ScaleSystem::fromPixelsY(double y) const
{
    const double factor = pixelsPerUnitY();
    return factor == 0.0 ? ScaleTop() : float(ScaleTop() + y / factor);
}

} // namespace tv::forms
