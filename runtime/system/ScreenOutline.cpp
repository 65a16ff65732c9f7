// XOR drawing on the root window with IncludeInferiors reaches the pixels of every window on the
// screen and needs no window of its own, so the second drawing restores the screen exactly.
#include "ScreenOutline.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>
#include <vector>

namespace tv::sys {

namespace {

    // The rectangle in the X server's pixels. A screen keeps its top-left corner unscaled and
    // scales what lies beyond it by its device pixel ratio.
    RECT toDevicePixels(const RECT& rect)
    {
        QScreen* screen = QGuiApplication::screenAt(QPoint(rect.left, rect.top));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen || screen->devicePixelRatio() == 1.0)
            return rect;
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        const auto x = [&](LONG v) { return LONG(std::lround(origin.x() + (v - origin.x()) * ratio)); };
        const auto y = [&](LONG v) { return LONG(std::lround(origin.y() + (v - origin.y()) * ratio)); };
        return RECT { x(rect.left), y(rect.top), x(rect.right), y(rect.bottom) };
    }

    // Every pixel of the rectangle's border once, alternate pixels counted from its top-left corner.
    std::vector<xcb_point_t> dottedBorder(const RECT& rect)
    {
        std::vector<xcb_point_t> points;
        auto add = [&](LONG x, LONG y) {
            if (((x - rect.left) + (y - rect.top)) % 2 != 0)
                return;
            if (x < std::numeric_limits<std::int16_t>::min() || x > std::numeric_limits<std::int16_t>::max()
                || y < std::numeric_limits<std::int16_t>::min() || y > std::numeric_limits<std::int16_t>::max())
                return;
            points.push_back({ static_cast<std::int16_t>(x), static_cast<std::int16_t>(y) });
        };
        LONG right = rect.right - 1;
        LONG bottom = rect.bottom - 1;
        for (LONG x = rect.left; x <= right; ++x)
            add(x, rect.top);
        if (bottom > rect.top) {
            for (LONG x = rect.left; x <= right; ++x)
                add(x, bottom);
        }
        for (LONG y = rect.top + 1; y < bottom; ++y) {
            add(rect.left, y);
            if (right > rect.left)
                add(right, y);
        }
        return points;
    }

} // namespace

bool DrawFocusRectOnScreen(const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    // Far larger than any screen: a border that long is a caller's mistake, not an outline.
    constexpr LONG largest = 1 << 15;
    if (rect.right - rect.left > largest || rect.bottom - rect.top > largest)
        return false;
    std::optional<X11Connection> x11 = X11Connection::current();
    if (!x11)
        return false;

    xcb_gcontext_t gc = xcb_generate_id(x11->connection);
    const std::uint32_t values[] = {
        XCB_GX_XOR,
        x11->screen->white_pixel ^ x11->screen->black_pixel,
        XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS,
        0,
    };
    xcb_create_gc(x11->connection, gc, x11->root,
        XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    std::vector<xcb_point_t> points = dottedBorder(toDevicePixels(rect));
    constexpr std::size_t perRequest = 16384;
    for (std::size_t first = 0; first < points.size(); first += perRequest) {
        auto count = static_cast<std::uint32_t>(std::min(perRequest, points.size() - first));
        xcb_poly_point(x11->connection, XCB_COORD_MODE_ORIGIN, x11->root, gc, count, points.data() + first);
    }
    xcb_free_gc(x11->connection, gc);
    xcb_flush(x11->connection);
    return true;
}

} // namespace tv::sys
