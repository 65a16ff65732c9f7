#include "HotKey.h"

#include "HotKeyGrabber.h"

#include <QWidget>

namespace tv::sys {

namespace {
    HotKeyError lastError = HotKeyError::None;

    [[nodiscard]] base::Result<void, HotKeyError> remember(base::Result<void, HotKeyError> result)
    {
        lastError = result ? HotKeyError::None : result.error();
        return result;
    }
} // namespace

[[nodiscard]] base::Result<void, HotKeyError> registerHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    if (!widgetFor(hwnd))
        return remember(std::unexpected(HotKeyError::BadWindow));
    HotKeyGrabber* grabber = HotKeyGrabber::instance();
    if (!grabber)
        return remember(std::unexpected(HotKeyError::NoX11));
    return remember(grabber->add(hwnd, id, modifiers, virtualKey));
}

[[nodiscard]] base::Result<void, HotKeyError> unregisterHotKey(HWND hwnd, int id)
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
