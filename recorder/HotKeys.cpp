/*
 * Registers the two global key combinations for a window and turns their WM_HOTKEY messages into
 * presses of the start or stop button. Registration leaves its results in the AppModule flags,
 * which later decide what is unregistered. The static window procedure has no object of its own,
 * so it reaches the buttons and the previous procedure through activeHotKeys, which the
 * constructor sets and the destructor clears.
 */
#include "recorder/HotKeys.h"

#include "forms/CommandButton.h"
#include "forms/MsgBox.h"
#include "system/HotKey.h"

namespace tonvale {

namespace {

    // SubclassProc is a plain window procedure, so it finds the object through this pointer.
    HotKeys* activeHotKeys = nullptr;

    constexpr tv::sys::UINT ctrlAlt = tv::sys::MOD_CONTROL | tv::sys::MOD_ALT;

} // namespace

HotKeys::HotKeys(AppModule& module, tv::forms::CommandButton& startButton, tv::forms::CommandButton& stopButton)
    : m_module(module)
    , m_startButton(startButton)
    , m_stopButton(stopButton)
{
    activeHotKeys = this;
}

HotKeys::~HotKeys()
{
    // A later HotKeys may have taken the pointer over; its registration must survive this one's
    // end.
    if (activeHotKeys == this)
        activeHotKeys = nullptr;
}

QString HotKeys::registrationFailureText(bool recordRegistered, bool stopRegistered)
{
    // Tested first, since either single-key test below would also match when both failed.
    if (!recordRegistered && !stopRegistered)
        return QStringLiteral("Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S");
    if (!recordRegistered)
        return QStringLiteral("Can not register Hotkey Cntl+Alt+R to Record");
    if (!stopRegistered)
        return QStringLiteral("Can not register Hotkey Cntl+Alt+S to Stop Recording");
    return {};
}

void HotKeys::registerHotKeys(tv::sys::HWND mainWindow)
{
    if (!keysFromPortal) {
        QString message;
        if (x11Keys) {
            m_module.gbHotkeyRecord
                = tv::sys::RegisterHotKey(mainWindow, recordId, ctrlAlt, virtualKeyR) ? True : False;
            m_module.gbHotkeyStop = tv::sys::RegisterHotKey(mainWindow, stopId, ctrlAlt, virtualKeyS) ? True : False;
            message = registrationFailureText(m_module.gbHotkeyRecord == True, m_module.gbHotkeyStop == True);
        }
        // Joined outside the x11Keys branch, so the note is shown even when no key was tried.
        if (!startupNote.isEmpty())
            message = message.isEmpty() ? startupNote : message + QStringLiteral("\n\n") + startupNote;
        if (!message.isEmpty())
            tv::forms::MsgBox(message, tv::forms::vbCritical | tv::forms::vbOKOnly, QStringLiteral("Hotkey Assign"));
    }
    // Runs with portal keys too; SubclassProc needs the returned previous procedure to pass other
    // messages on.
    m_module.glPrevWndProc = tv::sys::SetWindowLongA(mainWindow, tv::sys::GWL_WNDPROC, &HotKeys::SubclassProc);
}

void HotKeys::unregisterHotKeys(tv::sys::HWND mainWindow)
{
    // The flag is True only after a successful grab, so a refused key is not released here.
    if (m_module.gbHotkeyRecord == True)
        tv::sys::UnregisterHotKey(mainWindow, recordId);
    if (m_module.gbHotkeyStop == True)
        tv::sys::UnregisterHotKey(mainWindow, stopId);
}

tv::sys::LRESULT HotKeys::SubclassProc(
    tv::sys::HWND hwnd, tv::sys::UINT message, tv::sys::WPARAM wParam, tv::sys::LPARAM lParam)
{
    // Without an object the saved previous procedure is out of reach, so default handling takes
    // over.
    if (!activeHotKeys)
        return tv::sys::DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == tv::sys::WM_HOTKEY) {
        activeHotKeys->HotkeyDispatch(std::uint8_t(wParam));
        return 1;
    }
    return tv::sys::CallWindowProcA(activeHotKeys->m_module.glPrevWndProc, hwnd, message, wParam, lParam);
}

void HotKeys::HotkeyDispatch(std::uint8_t identifier)
{
    if (identifier == recordId)
        m_startButton.setValue(true);
    else if (identifier == stopId)
        m_stopButton.setValue(true);
}

} // namespace tonvale
