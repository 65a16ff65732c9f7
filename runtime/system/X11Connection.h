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

    // True while a window manager announces itself with a living check window. One that has
    // ended leaves its root properties behind, and a move handed to it would never happen.
    bool windowManagerRunning() const;
};

} // namespace tv::sys
