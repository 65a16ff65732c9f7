// A second X client beside the program under test: another program's window to hold the focus,
// key grabs of its own, and a view of the screen's pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;
    // Maps a window of this client and gives it the keyboard focus.
    void showFocusedWindow(std::int16_t x, std::int16_t y);
    xcb_keycode_t keycodeFor(xcb_keysym_t keysym);
    // True when the server granted the grab.
    bool grabKey(std::uint16_t modifiers, xcb_keycode_t keycode);
    void ungrabKey(std::uint16_t modifiers, xcb_keycode_t keycode);
    // The screen's pixels of the area, row by row, 0xRRGGBB.
    std::vector<std::uint32_t> pixels(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height);
    void sync();
    // True when a window manager announces itself on the root window.
    bool windowManagerRunning();

private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;
};
