/*
 * Builds and queries pixel sets held as bands of rows. Shapes and masks are turned into spans row
 * by row, and combine() cuts two regions into strips on which neither changes vertically and
 * merges their spans. All of these hand their rows from top to bottom to appendBand(), which drops
 * empty rows and joins equal neighbours. The queries rely on the resulting order, and on no band
 * being without spans.
 */
#include "Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace tv::gdi {

namespace {

    // The ellipse test multiplies four lengths: a box of 100000 by 100000 gives 10^20, which is
    // beyond 64 bits.
    __extension__ typedef __int128 Wide;

    // Lets callers give the corners in any order; the code after it counts on left <= right and
    // top <= bottom.
    void normalise(int& left, int& top, int& right, int& bottom)
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // The pixels of row `y` whose centres lie inside the ellipse inscribed in the box. Doubled
    // coordinates keep the test exact: with X = 2x + 1 - (left + right), Y likewise, W and H the
    // box's width and height, a pixel is inside when X²H² + Y²W² <= W²H². The parities of X and Y
    // rule out equality, so no pixel centre lies exactly on the ellipse.
    Region::Span ellipseRow(int left, int top, int right, int bottom, int y)
    {
        // Example for the box 0, 0, 4, 4 and y = 0: Y is -3, limit is 256 - 9 * 16 = 112, and k
        // becomes 1, which gives the span [1, 3). For y = 1, limit is 240 and k is 3, which gives
        // [0, 4).
        const Wide w = Wide(right) - left;
        const Wide h = Wide(bottom) - top;
        const Wide yy = Wide(2) * y + 1 - (Wide(top) + bottom);
        const Wide limit = w * w * h * h - yy * yy * w * w;
        // Negative only for rows outside the box.
        if (limit < 0)
            return { 0, 0 };
        auto inside = [&](Wide k) { return k * k * h * h <= limit; };
        // X has the parity of W + 1; k is the largest |X| of that parity inside.
        const Wide parity = (w + 1) % 2;
        // The floating-point root is just a first guess; the two loops below correct it with exact
        // integers in steps of 2, which keep the parity.
        Wide k = Wide(std::sqrt(static_cast<long double>(limit) / static_cast<long double>(h * h)));
        if (k % 2 != parity)
            --k;
        while (k >= 0 && !inside(k))
            k -= 2;
        while (inside(k + 2))
            k += 2;
        // k is -1 when W is even and not even the two middle pixels are inside.
        if (k < 0)
            return { 0, 0 };
        // The sum has the same parity as k, so both halves divide exactly, with negative
        // coordinates too.
        const Wide sum = Wide(left) + right - 1;
        return { int((sum - k) / 2), int((sum + k) / 2 + 1) };
    }

    // Each operation is false when both inputs are false. combineSpans() depends on this: past the
    // last edge nothing is inside, so no span stays open.
    bool apply(Region::Operation operation, bool inFirst, bool inSecond)
    {
        switch (operation) {
        case Region::Operation::And:
            return inFirst && inSecond;
        case Region::Operation::Or:
            return inFirst || inSecond;
        case Region::Operation::Xor:
            return inFirst != inSecond;
        case Region::Operation::Diff:
            return inFirst && !inSecond;
        }
        return false;
    }

    // Walks the edges of both span lists in order and emits the spans where the operation holds.
    std::vector<Region::Span> combineSpans(
        std::span<const Region::Span> first, std::span<const Region::Span> second, Region::Operation operation)
    {
        // Even indexes are left edges and odd ones right edges, so passing an edge flips the
        // membership. INT_MAX stands in for a list that has run out and lets the other one go on.
        auto edge = [](std::span<const Region::Span> spans, std::size_t index) {
            if (index >= spans.size() * 2)
                return INT_MAX;
            return index % 2 == 0 ? spans[index / 2].left : spans[index / 2].right;
        };
        std::vector<Region::Span> result;
        std::size_t firstEdge = 0, secondEdge = 0;
        bool inFirst = false, inSecond = false, inside = false;
        int start = 0;
        while (firstEdge < first.size() * 2 || secondEdge < second.size() * 2) {
            // Edges at the same x are taken in one step, before the operation is evaluated. Or on
            // [0, 5) and [5, 9) therefore sees no gap at 5 and gives the single span [0, 9).
            const int x = std::min(edge(first, firstEdge), edge(second, secondEdge));
            if (edge(first, firstEdge) == x) {
                inFirst = !inFirst;
                ++firstEdge;
            }
            if (edge(second, secondEdge) == x) {
                inSecond = !inSecond;
                ++secondEdge;
            }
            const bool now = apply(operation, inFirst, inSecond);
            if (now != inside) {
                if (now)
                    start = x;
                else
                    result.push_back({ start, x });
                inside = now;
            }
        }
        return result;
    }

} // namespace

Region Region::rectangle(int left, int top, int right, int bottom)
{
    normalise(left, top, right, bottom);
    Region region;
    if (left < right && top < bottom) {
        const Span span { left, right };
        region.appendBand(top, bottom, std::span(&span, 1));
    }
    return region;
}

// Each row is added as its own band and equal neighbours merge: a 4 x 4 box ends up with three
// bands, the middle one two rows high.
Region Region::ellipse(int left, int top, int right, int bottom)
{
    normalise(left, top, right, bottom);
    Region region;
    if (left == right || top == bottom)
        return region;
    for (int y = top; y < bottom; ++y) {
        const Span span = ellipseRow(left, top, right, bottom, y);
        if (span.left < span.right)
            region.appendBand(y, y + 1, std::span(&span, 1));
    }
    return region;
}

Region Region::roundRectangle(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    normalise(left, top, right, bottom);
    // The corner ellipse cannot outgrow the box, and the sign of its size is ignored. With either
    // size 0 the corners are square.
    const int width = std::min(std::abs(ellipseWidth), right - left);
    const int height = std::min(std::abs(ellipseHeight), bottom - top);
    if (width == 0 || height == 0)
        return rectangle(left, top, right, bottom);
    Region region;
    for (int y = top; y < bottom; ++y) {
        // Rows above the top corner ellipse's centre or below the bottom one's are cut by the
        // corner ellipse; the right side mirrors the left.
        int rowLeft = left;
        int cornerTop = 0;
        bool inCorner = false;
        // Doubled values compare the row's centre with the ellipse's centre without fractions.
        // With top 0 and height 4, rows 0 and 1 are in the corner (1 and 3 are below 4) and row 2
        // is not.
        if (2 * y + 1 < 2 * top + height) {
            cornerTop = top;
            inCorner = true;
        } else if (2 * y + 1 > 2 * bottom - height) {
            cornerTop = bottom - height;
            inCorner = true;
        }
        if (inCorner) {
            const Span corner = ellipseRow(left, cornerTop, left + width, cornerTop + height, y);
            // A narrow corner ellipse may contain no pixel centre in this row; the edge then moves
            // to the middle of the corner.
            rowLeft = corner.left < corner.right ? corner.left : left + width / 2;
        }
        // With left 0, right 20 and rowLeft 1 the span is [1, 19).
        const Span span { rowLeft, right - (rowLeft - left) };
        if (span.left < span.right)
            region.appendBand(y, y + 1, std::span(&span, 1));
    }
    return region;
}

Region Region::fromMask(const QImage& image, QRgb maskRgb)
{
    // Both formats store a pixel as a 32-bit QRgb, so their rows can be read directly; others are
    // converted first. The alpha byte is masked out of each comparison, so transparency plays no
    // part.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage converted = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = maskRgb & 0xFFFFFF;
    Region region;
    std::vector<Span> spans;
    for (int y = 0; y < converted.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(converted.constScanLine(y));
        spans.clear();
        int x = 0;
        const int width = converted.width();
        while (x < width) {
            // Skips mask pixels, then takes the run of others: with M as the mask, the row M A A M
            // B gives [1, 3) and [4, 5).
            while (x < width && (row[x] & 0xFFFFFF) == mask)
                ++x;
            const int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != mask)
                ++x;
            if (start < x)
                spans.push_back({ start, x });
        }
        region.appendBand(y, y + 1, spans);
    }
    return region;
}

// Two rectangles on rows [0, 10) and [5, 15) have the edges 0, 5, 10 and 15, so three strips are
// combined, each from one constant span list per region.
Region Region::combine(const Region& first, const Region& second, Operation operation)
{
    std::vector<int> edges;
    edges.reserve((first.m_bands.size() + second.m_bands.size()) * 2);
    for (const Region* region : { &first, &second }) {
        for (const Band& band : region->m_bands) {
            edges.push_back(band.top);
            edges.push_back(band.bottom);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Each region's band covering [top, bottom) of the sweep, or none.
    auto spansAt = [](const Region& region, std::size_t& index, int top) -> std::span<const Span> {
        // The tops only increase, so the index never has to go back and each band list is walked
        // once.
        while (index < region.m_bands.size() && region.m_bands[index].bottom <= top)
            ++index;
        // The strip ends at the next edge of either region, so a band that covers its top covers
        // all of it.
        if (index < region.m_bands.size() && region.m_bands[index].top <= top)
            return region.m_bands[index].spans;
        return {};
    };
    Region result;
    std::size_t firstIndex = 0, secondIndex = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int top = edges[i];
        const auto spans = combineSpans(spansAt(first, firstIndex, top), spansAt(second, secondIndex, top), operation);
        // Joins strips again that were cut only by an edge with no effect on the result.
        result.appendBand(top, edges[i + 1], spans);
    }
    return result;
}

void Region::appendBand(int top, int bottom, std::span<const Span> spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (!m_bands.empty()) {
        Band& last = m_bands.back();
        // Rows [0, 1) and [1, 2) with equal spans become one band [0, 2). Without this, equal sets
        // could compare unequal and a rectangle could be reported as complex.
        if (last.bottom == top && std::ranges::equal(last.spans, spans)) {
            last.bottom = bottom;
            return;
        }
    }
    m_bands.push_back({ top, bottom, std::vector<Span>(spans.begin(), spans.end()) });
}

bool Region::contains(int x, int y) const
{
    // Finds the first band whose bottom lies below y. The bottom row is exclusive, so y equal to
    // it belongs to a later band; if that band starts further down, y is in a gap.
    const auto band = std::ranges::upper_bound(m_bands, y, {}, &Band::bottom);
    if (band == m_bands.end() || band->top > y)
        return false;
    const auto span = std::ranges::upper_bound(band->spans, x, {}, &Span::right);
    return span != band->spans.end() && span->left <= x;
}

int Region::kind() const
{
    if (m_bands.empty())
        return NULLREGION;
    return m_bands.size() == 1 && m_bands.front().spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::bounds() const
{
    // Also keeps front() and back() from being called on an empty list.
    if (m_bands.empty())
        return {};
    RECT box { INT_MAX, m_bands.front().top, INT_MIN, m_bands.back().bottom };
    for (const Band& band : m_bands) {
        // Spans are sorted, so the first and last of each band are enough.
        box.left = std::min(box.left, band.spans.front().left);
        box.right = std::max(box.right, band.spans.back().right);
    }
    return box;
}

QRegion Region::toQRegion() const
{
    std::vector<QRect> rects;
    for (const Band& band : m_bands) {
        for (const Span& span : band.spans)
            rects.emplace_back(span.left, band.top, span.right - span.left, band.bottom - band.top);
    }
    QRegion region;
    // setRects() expects sorted rectangles that do not overlap, with equal heights within a row;
    // the band order supplies just that.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

} // namespace tv::gdi
