// System-wide hot keys: a key combination grabbed on the X server's root window, delivered to a
// window as WM_HOTKEY (wParam the identifier, lParam MAKELPARAM(modifiers, virtual key)) on the
// GUI thread, also inside nested modal loops. Only X11 sessions can hold global keys.
#pragma once

#include "SystemErrors.h"
#include "Window.h"
#include "base/Result.h"

namespace tv::sys {

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_NOREPEAT = 0x4000;

[[nodiscard]] base::Result<void, HotKeyError> registerHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
[[nodiscard]] base::Result<void, HotKeyError> unregisterHotKey(HWND hwnd, int id);

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
bool UnregisterHotKey(HWND hwnd, int id);
// Why the last RegisterHotKey or UnregisterHotKey call failed (None after a success).
HotKeyError lastHotKeyError();

} // namespace tv::sys
