#include "X11Connection.h"

#include <QGuiApplication>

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

} // namespace tv::sys
