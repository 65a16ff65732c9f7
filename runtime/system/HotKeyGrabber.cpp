#include "HotKeyGrabber.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb_keysyms.h>

namespace tv::sys {

namespace {

    // The X protocol's error for a grab that another client already holds.
    constexpr std::uint8_t badAccess = 10;
    // NumLock sits on Mod2 on every common keyboard map; Lock is Caps Lock. Neither may stop a hot key.
    constexpr std::array<std::uint16_t, 4> lockStates { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
        XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };
    // The modifiers a hot key can ask for. Lock keys, pointer buttons and other modifiers are
    // masked out before comparing.
    constexpr std::uint16_t meaningfulState
        = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

    // Latin letters and digits have their ASCII codes as keysyms, letters in lower case: 0x41
    // becomes 0x61. Function keys are offset from a base: F5, 0x74, becomes 0xffc2. Keys outside
    // these ranges and the list give no value, which add() reports as UnknownKey.
    std::optional<xcb_keysym_t> keysymFor(UINT virtualKey)
    {
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            return virtualKey - 'A' + 'a';
        if (virtualKey >= '0' && virtualKey <= '9')
            return virtualKey;
        if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1 to F24
            return 0xffbe + (virtualKey - 0x70);
        if (virtualKey >= 0x60 && virtualKey <= 0x69) // the keypad's digits
            return 0xffb0 + (virtualKey - 0x60);
        if (virtualKey >= 0x21 && virtualKey <= 0x28) { // page up, page down, end, home, arrows
            constexpr std::array<xcb_keysym_t, 8> keys { 0xff55, 0xff56, 0xff57, 0xff50, 0xff51, 0xff52, 0xff53,
                0xff54 };
            return keys[virtualKey - 0x21];
        }
        switch (virtualKey) {
        case 0x08:
            return 0xff08; // backspace
        case 0x09:
            return 0xff09; // tab
        case 0x0D:
            return 0xff0d; // return
        case 0x13:
            return 0xff13; // pause
        case 0x1B:
            return 0xff1b; // escape
        case 0x20:
            return 0x0020; // space
        case 0x2D:
            return 0xff63; // insert
        case 0x2E:
            return 0xffff; // delete
        default:
            return std::nullopt;
        }
    }

    // Alt maps to Mod1 and the Windows key to Mod4, so Alt with Shift gives 8 | 1 = 9. An unknown
    // bit refuses the whole set; no modifiers at all is valid and gives 0.
    std::optional<std::uint16_t> keyStateFor(UINT modifiers)
    {
        if (modifiers & ~(MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT))
            return std::nullopt;
        std::uint16_t state = 0;
        if (modifiers & MOD_ALT)
            state |= XCB_MOD_MASK_1;
        if (modifiers & MOD_CONTROL)
            state |= XCB_MOD_MASK_CONTROL;
        if (modifiers & MOD_SHIFT)
            state |= XCB_MOD_MASK_SHIFT;
        if (modifiers & MOD_WIN)
            state |= XCB_MOD_MASK_4;
        return state;
    }

    std::vector<xcb_keycode_t> keycodesFor(xcb_connection_t* connection, xcb_keysym_t keysym)
    {
        // A fresh table each time, so a keyboard map changed since the last registration counts.
        std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
            xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
        std::vector<xcb_keycode_t> keycodes;
        if (!symbols)
            return keycodes;
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> found(
            xcb_key_symbols_get_keycode(symbols.get(), keysym), &std::free);
        // One keysym can sit on several physical keys, so all their codes are collected. The list
        // ends with XCB_NO_SYMBOL and is null when no key carries the keysym.
        for (xcb_keycode_t* code = found.get(); code && *code != XCB_NO_SYMBOL; ++code) {
            if (std::find(keycodes.begin(), keycodes.end(), *code) == keycodes.end())
                keycodes.push_back(*code);
        }
        return keycodes;
    }

} // namespace

HotKeyGrabber* HotKeyGrabber::instance()
{
    // The application owns the grabber as its child. QPointer turns null when it is deleted, so a
    // later call cannot return a dangling pointer. A missing X11 connection is not remembered
    // either; the next call tries again.
    static QPointer<HotKeyGrabber> grabber;
    if (grabber)
        return grabber;
    std::optional<X11Connection> x11 = X11Connection::current();
    if (!x11)
        return nullptr;
    grabber = new HotKeyGrabber(*x11);
    return grabber;
}

HotKeyGrabber::HotKeyGrabber(const X11Connection& connection)
    : QObject(QCoreApplication::instance())
    , m_x11(connection)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

base::Result<void, HotKeyError> HotKeyGrabber::add(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    for (const Registration& held : m_registrations) {
        if (held.hwnd == hwnd && held.id == id)
            return std::unexpected(HotKeyError::AlreadyRegistered);
    }
    std::optional<std::uint16_t> keyState = keyStateFor(modifiers);
    if (!keyState)
        return std::unexpected(HotKeyError::BadModifiers);
    std::optional<xcb_keysym_t> keysym = keysymFor(virtualKey);
    if (!keysym)
        return std::unexpected(HotKeyError::UnknownKey);
    Registration registration { hwnd, id, modifiers, virtualKey, keycodesFor(m_x11.connection, *keysym), *keyState };
    if (registration.keycodes.empty())
        return std::unexpected(HotKeyError::UnknownKey);
    // The X server lets one client grab the same combination twice; the second would steal
    // the first identifier's presses.
    for (const Registration& held : m_registrations) {
        bool sameKey = std::any_of(held.keycodes.begin(), held.keycodes.end(), [&](xcb_keycode_t code) {
            return std::find(registration.keycodes.begin(), registration.keycodes.end(), code)
                != registration.keycodes.end();
        });
        if (sameKey && held.keyState == registration.keyState)
            return std::unexpected(HotKeyError::Taken);
    }

    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t state;
        xcb_void_cookie_t cookie;
    };
    std::vector<Grab> grabs;
    for (xcb_keycode_t keycode : registration.keycodes) {
        for (std::uint16_t lock : lockStates) {
            std::uint16_t state = registration.keyState | lock;
            grabs.push_back({ keycode, state,
                xcb_grab_key_checked(
                    m_x11.connection, 1, m_x11.root, state, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC) });
        }
    }
    std::optional<HotKeyError> failure;
    std::vector<const Grab*> held;
    for (const Grab& grab : grabs) {
        if (xcb_generic_error_t* error = xcb_request_check(m_x11.connection, grab.cookie)) {
            if (!failure)
                failure = error->error_code == badAccess ? HotKeyError::Taken : HotKeyError::ServerError;
            std::free(error);
        } else {
            held.push_back(&grab);
        }
    }
    if (failure) {
        for (const Grab* grab : held)
            xcb_ungrab_key(m_x11.connection, grab->keycode, m_x11.root, grab->state);
        xcb_flush(m_x11.connection);
        return std::unexpected(*failure);
    }
    m_registrations.push_back(std::move(registration));
    return {};
}

void HotKeyGrabber::ungrab(const Registration& registration)
{
    for (xcb_keycode_t keycode : registration.keycodes) {
        for (std::uint16_t lock : lockStates)
            xcb_ungrab_key(m_x11.connection, keycode, m_x11.root, registration.keyState | lock);
    }
    xcb_flush(m_x11.connection);
}

base::Result<void, HotKeyError> HotKeyGrabber::remove(HWND hwnd, int id)
{
    auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
        [&](const Registration& held) { return held.hwnd == hwnd && held.id == id; });
    if (found == m_registrations.end())
        return std::unexpected(HotKeyError::NotRegistered);
    ungrab(*found);
    m_registrations.erase(found);
    return {};
}

bool HotKeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != m_x11.root)
        return false;
    std::uint16_t state = press->state & meaningfulState;
    for (auto held = m_registrations.begin(); held != m_registrations.end(); ++held) {
        if (held->keyState != state
            || std::find(held->keycodes.begin(), held->keycodes.end(), press->detail) == held->keycodes.end())
            continue;
        if (!widgetFor(held->hwnd)) {
            // The window is gone; nobody can receive this key any more.
            ungrab(*held);
            m_registrations.erase(held);
            return true;
        }
        HWND hwnd = held->hwnd;
        auto id = static_cast<WPARAM>(held->id);
        LPARAM keys = MAKELPARAM(
            static_cast<std::uint16_t>(held->modifiers & 0xffff), static_cast<std::uint16_t>(held->virtualKey));
        // Queued, so the handler runs from the event loop (a nested modal one too) and not inside
        // Qt's event reader.
        QMetaObject::invokeMethod(
            this, [hwnd, id, keys] { SendMessageA(hwnd, WM_HOTKEY, id, keys); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

} // namespace tv::sys
