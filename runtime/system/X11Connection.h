// The program's own X server connection, borrowed from Qt's xcb platform, and its root window.
// Absent on every other platform (offscreen, Wayland), which callers must report.
#pragma once

#include <optional>
#include <xcb/xcb.h>

namespace tv::sys {

struct X11Connection {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t root = 0;

    static std::optional<X11Connection> current();
};

} // namespace tv::sys
