/*
 * Finds the X connection that Qt already holds and tells whether a window manager is alive on it.
 * current gives a value only when each step down to the first screen succeeds, so its holder can
 * use the pointers without testing them again.
 */
#include "X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace tv::sys {

std::optional<X11Connection> X11Connection::current()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!roots.rem || !roots.data)
        return std::nullopt;
    return X11Connection { connection, roots.data, roots.data->root };
}

bool X11Connection::windowManagerRunning() const
{
    // The array's size counts the closing null character, which the request must not include.
    constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
    // The 1 in the request asks for an existing atom only; none means that no client has ever used
    // the name.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    // One window id is four bytes; anything else is no usable announcement.
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return false;
    xcb_window_t check = *static_cast<xcb_window_t*>(xcb_get_property_value(property.get()));
    // For a window that is gone the server sends an error in place of the reply. The caller owns
    // that error and frees it; freeing null does nothing.
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, check), &error), &std::free);
    std::free(error);
    return attributes != nullptr;
}

} // namespace tv::sys
