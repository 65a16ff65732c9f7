// The hot keys the program holds: each registration is a set of passive key grabs on the root
// window (one per lock-key state), and key presses that match one are turned into WM_HOTKEY.
// One instance per application, a child of it; the X server drops the grabs when we disconnect.
#pragma once

#include "HotKey.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <vector>

namespace tv::sys {

class HotKeyGrabber : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The application's grabber, made on first use; nullptr without an X11 connection.
    static HotKeyGrabber* instance();

    [[nodiscard]] base::Result<void, HotKeyError> add(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
    [[nodiscard]] base::Result<void, HotKeyError> remove(HWND hwnd, int id);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Registration {
        HWND hwnd;
        int id = 0;
        UINT modifiers = 0;
        UINT virtualKey = 0;
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t keyState = 0; // the X modifier mask, without Lock and NumLock
    };

    explicit HotKeyGrabber(const X11Connection& x11);
    void ungrab(const Registration& registration);

    X11Connection m_x11;
    std::vector<Registration> m_registrations;
};

} // namespace tv::sys
