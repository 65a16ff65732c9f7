// The hot keys' registration message, and the window procedure that turns WM_HOTKEY into a press
// of the start or stop command while passing every other message on. Offscreen there is no X11
// connection, so registration fails there as on a desktop that cannot grab keys.
#include "recorder/AppModule.h"
#include "recorder/HotKeys.h"

#include "forms/CommandButton.h"
#include "forms/MsgBox.h"
#include "forms/ScriptedPrompts.h"
#include "system/Window.h"

#include <QWidget>
#include <gtest/gtest.h>

using tonvale::HotKeys;
namespace sys = tv::sys;

struct FailureTextCase {
    bool recordRegistered;
    bool stopRegistered;
    const char* text;
};

class RegistrationFailureText : public ::testing::TestWithParam<FailureTextCase> { };

TEST_P(RegistrationFailureText, NamesTheKeysThatFailed)
{
    const auto& c = GetParam();
    EXPECT_EQ(HotKeys::registrationFailureText(c.recordRegistered, c.stopRegistered), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrationFailureText,
    ::testing::Values(FailureTextCase { true, true, "" },
        FailureTextCase { false, true, "Can not register Hotkey Cntl+Alt+R to Record" },
        FailureTextCase { true, false, "Can not register Hotkey Cntl+Alt+S to Stop Recording" },
        FailureTextCase { false, false, "Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S" }));

namespace {

// A window procedure standing for the window's own one, to see what is passed on.
sys::UINT lastPassedMessage = 0;
sys::LRESULT recordingProcedure(sys::HWND, sys::UINT message, sys::WPARAM, sys::LPARAM)
{
    lastPassedMessage = message;
    return 42;
}

class HotKeyWindow : public ::testing::Test {
protected:
    HotKeyWindow()
    {
        Command1.Click = [this] { ++starts; };
        Command2.Click = [this] { ++stops; };
        sys::SetWindowLongA(window.hwndForTest(), sys::GWL_WNDPROC, &recordingProcedure);
    }

    struct Window : QWidget {
        sys::HWND hwndForTest() { return sys::hwndFor(this); }
    } window;
    tv::forms::CommandButton Command1 { &window };
    tv::forms::CommandButton Command2 { &window };
    tonvale::AppModule module;
    tv::forms::ScriptedPrompts prompts;
    HotKeys hotKeys { module, Command1, Command2 };
    int starts = 0;
    int stops = 0;
};

} // namespace

TEST_F(HotKeyWindow, RegistrationWithoutX11ReportsBothOnceAndStillSubclasses)
{
    const sys::HWND hwnd = window.hwndForTest();
    hotKeys.registerHotKeys(hwnd);

    EXPECT_EQ(module.gbHotkeyRecord, tonvale::False);
    EXPECT_EQ(module.gbHotkeyStop, tonvale::False);
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S"));
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Hotkey Assign"));
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbCritical);
    EXPECT_NE(module.glPrevWndProc, 0);

    EXPECT_EQ(sys::SendMessageA(hwnd, sys::WM_HOTKEY, 0, 0), 1);
    EXPECT_EQ(sys::SendMessageA(hwnd, sys::WM_HOTKEY, 1, 0), 1);
    EXPECT_EQ(sys::SendMessageA(hwnd, sys::WM_HOTKEY, 7, 0), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(lastPassedMessage, 0u) << "hot-key messages are not passed on";

    EXPECT_EQ(sys::SendMessageA(hwnd, sys::WM_SETREDRAW, 1, 0), 42);
    EXPECT_EQ(lastPassedMessage, sys::WM_SETREDRAW);

    // Keys that never registered are not unregistered.
    hotKeys.unregisterHotKeys(hwnd);
}

TEST_F(HotKeyWindow, DispatchPressesTheCommandOfTheIdentifier)
{
    hotKeys.HotkeyDispatch(0);
    hotKeys.HotkeyDispatch(1);
    hotKeys.HotkeyDispatch(1);
    hotKeys.HotkeyDispatch(255);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 2);
}
