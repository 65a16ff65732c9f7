// A set of pixels in banded form: bands sorted from top to bottom, each a run of whole rows
// [top, bottom) sharing one list of sorted, disjoint, non-touching spans [left, right). Bands with
// equal spans never touch (they are merged), so equal sets have equal representations.
#pragma once

#include "GdiTypes.h"

#include <QImage>
#include <QRegion>
#include <span>
#include <vector>

namespace tv::gdi {

class Region {
public:
    struct Span {
        int left;
        int right;
        bool operator==(const Span&) const = default;
    };
    struct Band {
        int top;
        int bottom;
        std::vector<Span> spans;
        bool operator==(const Band&) const = default;
    };
    enum class Operation { And, Or, Xor, Diff };

    Region() = default;
    static Region rectangle(int left, int top, int right, int bottom);
    static Region ellipse(int left, int top, int right, int bottom);
    static Region roundRectangle(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // Every pixel whose red, green and blue differ from `maskRgb` (0x00RRGGBB).
    static Region fromMask(const QImage& image, QRgb maskRgb);
    static Region combine(const Region& first, const Region& second, Operation operation);

    bool isEmpty() const { return m_bands.empty(); }
    bool contains(int x, int y) const;
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int kind() const;
    RECT bounds() const;
    QRegion toQRegion() const;
    const std::vector<Band>& bands() const { return m_bands; }

    // Builds a region from the top down: `top` must not lie above the bottom of the last band.
    void appendBand(int top, int bottom, std::span<const Span> spans);

    bool operator==(const Region&) const = default;

private:
    std::vector<Band> m_bands;
};

} // namespace tv::gdi
