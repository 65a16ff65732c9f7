/*
 * Copies a region's rectangles into one X request that replaces a window's bounding shape.
 */
#include "WindowShape.h"

#include "X11Connection.h"

#include <QWidget>
#include <vector>
#include <xcb/shape.h>

namespace tv::sys {

bool setWindowShapeInDevicePixels(QWidget* topLevel, const QRegion& devicePixels)
{
    const std::optional<X11Connection> x11 = X11Connection::current();
    // Checked first because winId() would create a native window for a widget without one.
    if (!x11 || !topLevel || !topLevel->testAttribute(Qt::WA_WState_Created))
        return false;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(std::size_t(devicePixels.rectCount()));
    for (const QRect& rect : devicePixels)
        rectangles.push_back({ std::int16_t(rect.x()), std::int16_t(rect.y()), std::uint16_t(rect.width()),
            std::uint16_t(rect.height()) });
    // An empty region sends zero rectangles, which sets an empty shape and does not remove the
    // shape.
    xcb_shape_rectangles(x11->connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
        xcb_window_t(topLevel->winId()), 0, 0, std::uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(x11->connection);
    return true;
}

} // namespace tv::sys
