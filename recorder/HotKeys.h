// The two global hot keys of the main window: Ctrl+Alt+R presses the start button, Ctrl+Alt+S
// the stop button (stop and save). Registration reports a taken combination once; the window
// procedure installed on the main window turns WM_HOTKEY into the press and passes every other
// message on. One main window at a time.
#pragma once

#include "recorder/AppModule.h"

#include "system/Window.h"

#include <QString>
#include <cstdint>

namespace tv::forms {
class CommandButton;
}

namespace tonvale {

class HotKeys {
public:
    HotKeys(AppModule& module, tv::forms::CommandButton& startButton, tv::forms::CommandButton& stopButton);
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    static constexpr int recordId = 0;
    static constexpr int stopId = 1;
    static constexpr tv::sys::UINT virtualKeyR = 82;
    static constexpr tv::sys::UINT virtualKeyS = 83;

    // The last step of the main window's load: registers both keys, reports failures in one
    // message box titled "Hotkey Assign" and installs SubclassProc on the window.
    void registerHotKeys(tv::sys::HWND mainWindow);
    // Part of the main window's unload: releases the keys that were registered.
    void unregisterHotKeys(tv::sys::HWND mainWindow);

    static tv::sys::LRESULT SubclassProc(
        tv::sys::HWND hwnd, tv::sys::UINT message, tv::sys::WPARAM wParam, tv::sys::LPARAM lParam);
    void HotkeyDispatch(std::uint8_t identifier);

    // Set before registration. When the desktop's shortcut portal carries the two keys, nothing is
    // grabbed and nothing reported; a start-up note follows any failure text in the same box. A
    // window with no X server (native Wayland) grabs nothing and shows the note alone.
    bool keysFromPortal = false;
    bool x11Keys = true;
    QString startupNote;

    // The message for the registration results, empty when both succeeded.
    static QString registrationFailureText(bool recordRegistered, bool stopRegistered);

private:
    AppModule& m_module;
    tv::forms::CommandButton& m_startButton;
    tv::forms::CommandButton& m_stopButton;
};

} // namespace tonvale
