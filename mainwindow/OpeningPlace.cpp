/*
 * Asks the X server for the corners of shown windows bearing the same caption, then steps the new
 * window diagonally until its corner is clear of them. The search walks the root's children and
 * one level below them, reading each window's title properties over Qt's own connection. Its
 * corners are in device pixels, so each logical position tried is scaled before it is compared.
 * The window's title must be set before the call, and the window must still be unshown, or it
 * would find itself among the others.
 */
#include "mainwindow/OpeningPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace tonvale {

namespace {

    // XCB hands over each reply as malloc'd memory that the caller must free; this does so on
    // every return path.
    template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    QByteArray textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
    {
        // The length counts 4-byte units, so at most 1024 bytes are read. A window that has closed
        // since it was listed gives a null reply and so an empty text.
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
            &std::free);
        if (!reply)
            return {};
        return QByteArray(
            static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        // The 1 asks only for an atom that already exists; an unknown name gives XCB_ATOM_NONE
        // instead of being created on the server.
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The top-left corners, on the screen, of the shown windows captioned `caption`: top-level
    // windows and, under a window manager, the windows inside its frames.
    std::vector<QPoint> cornersOf(xcb_connection_t* connection, xcb_window_t root, const QByteArray& caption)
    {
        const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
        // Either title will do: the UTF-8 one is tried first, then the older WM_NAME for windows
        // that lack it.
        const auto captioned = [&](xcb_window_t window) {
            return textProperty(connection, window, netName) == caption
                || textProperty(connection, window, XCB_ATOM_WM_NAME) == caption;
        };
        const auto children = [&](xcb_window_t parent) {
            std::vector<xcb_window_t> found;
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr), &std::free);
            if (tree) {
                const xcb_window_t* list = xcb_query_tree_children(tree.get());
                found.assign(list, list + xcb_query_tree_children_length(tree.get()));
            }
            return found;
        };
        std::vector<QPoint> corners;
        for (const xcb_window_t top : children(root)) {
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, top), nullptr),
                &std::free);
            // Hidden or minimised windows can't be covered, so they take no place.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            // The top-level window comes before its children, so a match on it wins over one
            // inside it.
            std::vector<xcb_window_t> candidates { top };
            for (const xcb_window_t inner : children(top))
                candidates.push_back(inner);
            for (const xcb_window_t window : candidates) {
                if (!captioned(window))
                    continue;
                // A window inside a frame has a position relative to that frame; translating its
                // origin to the root gives the place on the screen.
                const Reply<xcb_translate_coordinates_reply_t> at(
                    xcb_translate_coordinates_reply(
                        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
                    &std::free);
                if (at)
                    corners.emplace_back(at->dst_x, at->dst_y);
                // One corner is enough for each top-level window, so the first captioned candidate
                // ends the search even if its position couldn't be read.
                break;
            }
        }
        return corners;
    }

} // namespace

void OpeningPlace::keepClearOfOthers(QWidget& window)
{
    // Null on a platform other than X11, where the window then stays where it is.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // The X server counts device pixels, the window logical ones.
    const qreal ratio = window.devicePixelRatioF();
    const std::vector<QPoint> taken = cornersOf(connection, screen->root, window.windowTitle().toUtf8());
    const QRect area = window.screen() ? window.screen()->availableGeometry() : QRect();
    QPoint at = window.pos();
    // The bound ends the search on a crowded screen after at most 20 x 32 = 640 logical pixels
    // each way.
    for (int tries = 0; tries < 20; ++tries) {
        const QPoint device = (QPointF(at) * ratio).toPoint();
        // Near counts as occupied: at ratio 1 the limit is 16, so a corner off by 8 and 7 is
        // taken, one off by 8 and 8 is free. The limit grows with the ratio, as the distance does.
        const bool occupied = std::any_of(taken.begin(), taken.end(),
            [&](const QPoint& corner) { return (corner - device).manhattanLength() < step * ratio / 2; });
        const QPoint next = at + QPoint(step, step);
        // The next place is checked before it is used: if the whole window wouldn't fit in the
        // available area, it stays at the last place that did, even an occupied one. Without a
        // known area only the count limits the steps.
        if (!occupied || (area.isValid() && !area.contains(QRect(next, window.size()))))
            break;
        at = next;
    }
    window.move(at);
}

} // namespace tonvale
