// Window handles and window procedures. A handle (HWND) is a small integer from a table that
// maps to a QWidget, of its own type so that it is never taken for another number the same calls
// carry (a procedure token, a region, a hot-key identifier); each window has a chain of procedures, reached through
// SendMessageA, so code can subclass a window the way it would on a desktop with a message-based window system.
// Messages without a subclass handler reach DefWindowProc, which does the real work on Qt.
// All of it belongs to the GUI thread.
#pragma once

#include "base/Handle.h"

#include <cstdint>

class QWidget;

namespace tv::sys {

using HWND = base::Handle<struct WindowTag>;
using UINT = std::uint32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using LONG = std::int32_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr int GWL_WNDPROC = -4;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr WPARAM HTCAPTION = 2;

// Screen positions and rectangles in screen pixels; right and bottom lie just outside.
struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr LPARAM MAKELPARAM(std::uint16_t low, std::uint16_t high)
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

// The handle of a widget, made on first use; the same widget always gets the same handle, and
// the handle dies with the widget. Handles are never reused.
HWND hwndFor(QWidget* widget);
// The widget of a handle, or nullptr when the handle is unknown or its widget is gone.
QWidget* widgetFor(HWND hwnd);

// Installs a new window procedure and returns a token for the previous one (never a pointer:
// the token fits the 32-bit value the caller keeps). Returns 0 for an unknown window, an index
// other than GWL_WNDPROC or a null procedure, and then changes nothing.
LONG SetWindowLongA(HWND hwnd, int index, WNDPROC newProcedure);
// Calls the procedure behind a token; 0 for an unknown token.
LRESULT CallWindowProcA(LONG previousProcedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's current procedure at once, on the caller's thread; 0 for an unknown window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETREDRAW switches the widget's updates; WM_NCLBUTTONDOWN with HTCAPTION moves the window
// with the pointer until the mouse button of the press being handled is released, whichever
// button that is; when that press is over already it does nothing.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Ends any mouse grab the program holds.
bool ReleaseCapture();
// Sends all mouse input to the window; returns the window that held the grab before, or none.
HWND SetCapture(HWND hwnd);
// The pointer's position on the screen.
bool GetCursorPos(POINT* point);
// The window's outer rectangle on the screen (with its frame, for a top-level window).
bool GetWindowRect(HWND hwnd, RECT* rect);

} // namespace tv::sys
