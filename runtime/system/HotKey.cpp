#include "HotKey.h"

#include "HotKeyGrabber.h"

#include <QWidget>

namespace tv::sys {

namespace {
    HotKeyError lastError = HotKeyError::None;

    std::expected<void, HotKeyError> remember(std::expected<void, HotKeyError> result)
    {
        lastError = result ? HotKeyError::None : result.error();
        return result;
    }
} // namespace

const char* hotKeyErrorName(HotKeyError error)
{
    switch (error) {
    case HotKeyError::None:
        return "None";
    case HotKeyError::Taken:
        return "Taken";
    case HotKeyError::NoX11:
        return "NoX11";
    case HotKeyError::UnknownKey:
        return "UnknownKey";
    case HotKeyError::BadModifiers:
        return "BadModifiers";
    case HotKeyError::BadWindow:
        return "BadWindow";
    case HotKeyError::AlreadyRegistered:
        return "AlreadyRegistered";
    case HotKeyError::NotRegistered:
        return "NotRegistered";
    case HotKeyError::ServerError:
        return "ServerError";
    }
    return "Unknown";
}

std::string describe(HotKeyError error)
{
    return std::string(hotKeyErrorName(error)) + " (" + std::to_string(static_cast<int>(error)) + ")";
}

std::expected<void, HotKeyError> registerHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    if (!widgetFor(hwnd))
        return remember(std::unexpected(HotKeyError::BadWindow));
    HotKeyGrabber* grabber = HotKeyGrabber::instance();
    if (!grabber)
        return remember(std::unexpected(HotKeyError::NoX11));
    return remember(grabber->add(hwnd, id, modifiers, virtualKey));
}

std::expected<void, HotKeyError> unregisterHotKey(HWND hwnd, int id)
{
    HotKeyGrabber* grabber = HotKeyGrabber::instance();
    if (!grabber)
        return remember(std::unexpected(HotKeyError::NotRegistered));
    return remember(grabber->remove(hwnd, id));
}

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    return registerHotKey(hwnd, id, modifiers, virtualKey).has_value();
}

bool UnregisterHotKey(HWND hwnd, int id)
{
    return unregisterHotKey(hwnd, id).has_value();
}

HotKeyError lastHotKeyError()
{
    return lastError;
}

} // namespace tv::sys
