// Window handles, the procedure chain and the default procedure, on Qt's offscreen platform.
#include "system/HotKey.h"
#include "system/Window.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace tv::sys;

namespace {

// Window procedures are plain function pointers that can carry no state, so the call log and the
// saved tokens live at file scope. A test that checks the log must clear it first, since entries
// survive from one test to the next.
std::vector<std::string> calls;
// Each token comes from the SetWindowLongA call that installed the matching procedure, and must be
// stored before a message is sent, because the procedure forwards to it.
LONG previousOfFirst = 0;
LONG previousOfSecond = 0;

LRESULT firstProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    calls.push_back("first");
    return CallWindowProcA(previousOfFirst, hwnd, message, wParam, lParam);
}

LRESULT secondProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    calls.push_back("second");
    // Returning here skips CallWindowProcA, so older procedures never see the message and the
    // sender gets 1.
    if (message == WM_HOTKEY)
        return 1; // swallowed, like a hot-key handler does
    return CallWindowProcA(previousOfSecond, hwnd, message, wParam, lParam);
}

} // namespace

TEST(WindowHandles, StableAndDistinctPerWidget)
{
    QWidget first;
    QWidget second;
    HWND firstHandle = hwndFor(&first);
    EXPECT_NE(firstHandle, HWND(0));
    EXPECT_EQ(hwndFor(&first), firstHandle);
    EXPECT_NE(hwndFor(&second), firstHandle);
    EXPECT_EQ(widgetFor(firstHandle), &first);
    EXPECT_EQ(hwndFor(nullptr), HWND(0));
    EXPECT_EQ(widgetFor(HWND(0)), nullptr);
    // A number that was not handed out as a handle maps to null, just like handle 0.
    EXPECT_EQ(widgetFor(HWND(987654)), nullptr);
}

TEST(WindowHandles, DieWithTheirWidgetAndAreNeverReused)
{
    // Every dead handle is kept and compared with each new one, 190 comparisons over 20 rounds.
    // The allocator may give a new widget a freed address, so a handle tied to the address alone
    // could repeat.
    std::vector<HWND> dead;
    for (int i = 0; i < 20; ++i) {
        auto widget = std::make_unique<QWidget>();
        HWND hwnd = hwndFor(widget.get());
        for (HWND old : dead)
            ASSERT_NE(hwnd, old) << "a new widget, perhaps at a dead one's address, got its handle";
        widget.reset();
        EXPECT_EQ(widgetFor(hwnd), nullptr);
        // With the widget gone, sending and installing both return 0 through the stale handle.
        EXPECT_EQ(SendMessageA(hwnd, WM_SETREDRAW, 1, 0), 0);
        EXPECT_EQ(SetWindowLongA(hwnd, GWL_WNDPROC, &firstProcedure), 0);
        dead.push_back(hwnd);
    }
}

TEST(WindowProcedures, ChainRunsNewestFirstDownToTheDefault)
{
    QWidget widget;
    HWND hwnd = hwndFor(&widget);
    calls.clear();
    // Order matters: the first install returns the token of the default procedure, the second that
    // of firstProcedure, which links second to first to default.
    previousOfFirst = SetWindowLongA(hwnd, GWL_WNDPROC, &firstProcedure);
    previousOfSecond = SetWindowLongA(hwnd, GWL_WNDPROC, &secondProcedure);
    EXPECT_GT(previousOfFirst, 0);
    EXPECT_GT(previousOfSecond, 0);
    EXPECT_NE(previousOfFirst, previousOfSecond);

    // A wParam of 0 turns redrawing off, so updatesEnabled() shows whether the default procedure
    // was reached.
    SendMessageA(hwnd, WM_SETREDRAW, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string> { "second", "first" }));
    EXPECT_FALSE(widget.updatesEnabled()) << "the message must reach the default procedure";

    calls.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_HOTKEY, 0, 0), 1);
    EXPECT_EQ(calls, (std::vector<std::string> { "second" }));

    // The same procedure has one token everywhere.
    QWidget other;
    EXPECT_EQ(SetWindowLongA(hwndFor(&other), GWL_WNDPROC, &firstProcedure), previousOfFirst);
    // Neither 0 nor an unknown number is a valid token, so the call yields 0.
    EXPECT_EQ(CallWindowProcA(0, hwnd, WM_SETREDRAW, 1, 0), 0);
    EXPECT_EQ(CallWindowProcA(123456, hwnd, WM_SETREDRAW, 1, 0), 0);
}

TEST(WindowProcedures, RefusedChangesLeaveTheProcedureAlone)
{
    QWidget widget;
    HWND hwnd = hwndFor(&widget);
    // An index other than GWL_WNDPROC and a null procedure are both refused with 0. The empty log
    // and the working redraw switch below show that the default procedure is still in place.
    EXPECT_EQ(SetWindowLongA(hwnd, -16, &firstProcedure), 0);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_WNDPROC, nullptr), 0);
    calls.clear();
    SendMessageA(hwnd, WM_SETREDRAW, 0, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(widget.updatesEnabled());
    SendMessageA(hwnd, WM_SETREDRAW, 1, 0);
    EXPECT_TRUE(widget.updatesEnabled());
}

TEST(WindowProcedures, CaptionPressWithoutAHeldButtonLeavesTheWindowWhereItIs)
{
    QWidget widget;
    widget.setGeometry(40, 50, 100, 80);
    widget.show();
    QApplication::processEvents();
    const QPoint before = widget.pos();
    // No button is down, so no drag may start; one would show as a changed position or a leftover
    // mouse grab.
    EXPECT_EQ(SendMessageA(hwndFor(&widget), WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
    QApplication::processEvents();
    EXPECT_EQ(widget.pos(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(WindowGeometry, WindowRectIsInScreenPixels)
{
    QWidget window;
    window.setGeometry(30, 40, 200, 100);
    auto* child = new QWidget(&window);
    child->setGeometry(5, 7, 50, 20);
    window.show();
    QApplication::processEvents();

    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwndFor(&window), &rect));
    const QRect frame = window.frameGeometry(); // the frame counts, as on any desktop
    // QRect::right() is left + width - 1, while RECT's right and bottom are exclusive, hence the +
    // 1.
    EXPECT_EQ(rect, (RECT { frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1 }));
    EXPECT_LE(rect.left, 30);
    EXPECT_GE(rect.right, 230);
    ASSERT_TRUE(GetWindowRect(hwndFor(child), &rect));
    // The child has no frame, so its offset adds to the parent's client origin: 30 + 5 = 35 and 40
    // + 7 = 47, then 35 + 50 = 85 and 47 + 20 = 67.
    EXPECT_EQ(rect, (RECT { 35, 47, 85, 67 }));
    EXPECT_FALSE(GetWindowRect(HWND(0), &rect));
    EXPECT_FALSE(GetWindowRect(hwndFor(&window), nullptr));
}

TEST(WindowCapture, SetCaptureReportsThePreviousHolder)
{
    QWidget first;
    QWidget second;
    // Qt lets only visible widgets grab the mouse, so both are shown before capture is set.
    first.show();
    second.show();
    QApplication::processEvents();
    EXPECT_EQ(SetCapture(hwndFor(&first)), HWND(0));
    EXPECT_EQ(QWidget::mouseGrabber(), &first);
    EXPECT_EQ(SetCapture(hwndFor(&second)), hwndFor(&first));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    POINT point { -1, -1 };
    EXPECT_TRUE(GetCursorPos(&point));
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST(HotKeysWithoutX11, RegistrationFailsAndSaysWhy)
{
    QWidget widget;
    EXPECT_FALSE(RegisterHotKey(hwndFor(&widget), 0, MOD_CONTROL | MOD_ALT, 'R'));
    // The reason is read separately, since RegisterHotKey itself returns only success or failure.
    EXPECT_EQ(lastHotKeyError(), HotKeyError::NoX11);
    EXPECT_EQ(toString(HotKeyError::NoX11), "NoX11 (2)");
    // The failed registration left nothing under id 0, so there is nothing to remove.
    EXPECT_FALSE(UnregisterHotKey(hwndFor(&widget), 0));
}
