// The coordinate system of a form, picture box or control surface: a scale mode and the user
// rectangle (ScaleLeft, ScaleTop, ScaleWidth, ScaleHeight) laid over the object's client area
// in pixels. A named mode keeps the origin at 0,0 and follows the size; the user mode (0) keeps
// its rectangle and stretches it over whatever size the object has.
#pragma once

#include <QPointF>
#include <QSize>
#include <cstdint>
#include <optional>

namespace tv::forms {

inline constexpr std::int16_t vbUser = 0;
inline constexpr std::int16_t vbTwips = 1;
inline constexpr std::int16_t vbPoints = 2;
inline constexpr std::int16_t vbPixels = 3;
inline constexpr std::int16_t vbCharacters = 4;
inline constexpr std::int16_t vbInches = 5;
inline constexpr std::int16_t vbMillimeters = 6;
inline constexpr std::int16_t vbCentimeters = 7;
inline constexpr std::int16_t vbHimetric = 8;

class ScaleSystem {
public:
    explicit ScaleSystem(std::int16_t scaleMode = vbTwips);

    // The client size in pixels; a named mode recomputes ScaleWidth and ScaleHeight.
    void setPixelSize(QSize size);

    std::int16_t ScaleMode() const { return m_mode; }
    // A named mode (1..8) resets the origin to 0,0; an unknown mode is ignored. Setting 0 keeps
    // the current rectangle as the user scale.
    void setScaleMode(std::int16_t mode);

    float ScaleLeft() const;
    float ScaleTop() const;
    float ScaleWidth() const;
    float ScaleHeight() const;
    // Each setter switches to the user mode. A zero width or height is refused (it would make
    // every coordinate infinite) and leaves the scale as it was.
    void setScaleLeft(float value);
    void setScaleTop(float value);
    void setScaleWidth(float value);
    void setScaleHeight(float value);

    // Scale(): back to twips. Scale(x1, y1, x2, y2): (x1, y1) is the top-left corner and
    // (x2, y2) the bottom-right corner, in user units.
    void Scale();
    void Scale(float x1, float y1, float x2, float y2);

    // Converts a width (ScaleX) or height (ScaleY) between modes. fromScale defaults to HiMetric,
    // toScale to this object's mode; 0 means this object's user scale.
    float ScaleX(float value, std::optional<std::int16_t> fromScale = std::nullopt,
        std::optional<std::int16_t> toScale = std::nullopt) const;
    float ScaleY(float value, std::optional<std::int16_t> fromScale = std::nullopt,
        std::optional<std::int16_t> toScale = std::nullopt) const;

    // Between this object's units and pixels of its client area.
    QPointF toPixels(float x, float y) const;
    double toPixelsX(float width) const; // a length, not a position
    double toPixelsY(float height) const;
    float fromPixelsX(double x) const; // a position
    float fromPixelsY(double y) const;

private:
    double twipsPerUnit(std::int16_t mode, bool horizontal) const;
    float scale(
        float value, std::optional<std::int16_t> fromScale, std::optional<std::int16_t> toScale, bool horizontal) const;
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;

    std::int16_t m_mode;
    QSize m_pixels;
    float m_left { 0 };
    float m_top { 0 };
    float m_width { 0 };
    float m_height { 0 };
};

} // namespace tv::forms
