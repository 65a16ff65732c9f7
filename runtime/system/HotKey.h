// System-wide hot keys: a key combination grabbed on the X server's root window, delivered to a
// window as WM_HOTKEY (wParam the identifier, lParam MAKELPARAM(modifiers, virtual key)) on the
// GUI thread, also inside nested modal loops. Only X11 sessions can hold global keys.
#pragma once

#include "Window.h"

#include <expected>
#include <string>

namespace tv::sys {

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_NOREPEAT = 0x4000;

enum class HotKeyError {
    None = 0,
    Taken = 1, // another program (or another of our identifiers) holds the combination
    NoX11 = 2, // no X11 connection: offscreen, or Wayland without XWayland
    UnknownKey = 3, // the virtual key has no key on this keyboard map
    BadModifiers = 4, // modifier bits we do not know
    BadWindow = 5, // the handle names no living window
    AlreadyRegistered = 6, // the window already has a hot key with this identifier
    NotRegistered = 7, // nothing to unregister
    ServerError = 8, // the X server refused the grab for another reason
};

const char* hotKeyErrorName(HotKeyError error);
// "Taken (1)".
std::string describe(HotKeyError error);

std::expected<void, HotKeyError> registerHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
std::expected<void, HotKeyError> unregisterHotKey(HWND hwnd, int id);

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
bool UnregisterHotKey(HWND hwnd, int id);
// Why the last RegisterHotKey or UnregisterHotKey call failed (None after a success).
HotKeyError lastHotKeyError();

} // namespace tv::sys
