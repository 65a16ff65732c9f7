// The system layer on a real X server (TONVALE_TEST_DISPLAY, no window manager): global hot keys
// against other clients, the follow-the-pointer window move, and the XOR outline on the screen.
#include "XClient.h"
#include "system/HotKey.h"
#include "system/ScreenOutline.h"
#include "system/Window.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace tv::sys;
using namespace std::chrono_literals;

namespace {

// Exercises hot keys, window dragging and the screen outline on a live X server, with xdotool
// making the input and an XClient acting as the rival program and independent observer. The
// fixture puts hotKeyProcedure in front of its window's own procedure, and that appends hot key
// messages to the shared `received`, which the tests then inspect. Messages arrive only while Qt's
// event loop runs, so waiting goes through waitUntil, which keeps processing events. Grabs belong
// to the whole X server, so the tests give back the keys they register.
std::string testDisplay()
{
    const char* display = std::getenv("TONVALE_TEST_DISPLAY");
    return display ? display : "";
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
        // Events are handled before the condition is asked, since most conditions here change only
        // through an event. The condition may run many times and may itself wait.
        QApplication::processEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look, because the sleep may have carried the loop past the deadline just as the
    // condition came true.
    return done();
}

// Runs xdotool to its end while our event loop keeps going.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForStarted())
        return false;
    // Blocking in waitForFinished would stop our windows from answering the very input that
    // xdotool is making, so the end is polled for with the event loop running.
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20s);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Our own requests on Qt's connection are carried out once a reply to a later one has come.
void syncOurConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// A copy of what the window procedure was given, so that a test can check it after the message has
// been handled. `insideModalLoop` notes whether a modal widget was active at that moment.
struct HotKeyMessage {
    WPARAM id;
    LPARAM keys;
    bool insideModalLoop;
};
std::vector<HotKeyMessage> received;
LONG previousProcedure = 0;

LRESULT hotKeyProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HOTKEY) {
        QWidget* modal = QApplication::activeModalWidget();
        received.push_back({ wParam, lParam, modal != nullptr });
        // Closing the modal widget ends its exec(), which is how the modal loop test gets control
        // back once the key has arrived.
        if (modal)
            modal->close();
        return 1;
    }
    // Everything except the hot key goes on to the procedure that was there before, so the window
    // otherwise behaves as usual.
    return CallWindowProcA(previousProcedure, hwnd, message, wParam, lParam);
}

// The combination as X modifier bits, for grabs made by the other client; our own registrations
// use the MOD_ constants instead.
constexpr std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (testDisplay().empty())
            GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        other = std::make_unique<XClient>(testDisplay());
        ASSERT_TRUE(other->connected());
        window = std::make_unique<QWidget>();
        // Clear of the area the outline test reads and of the windows that the drag tests move.
        window->setGeometry(700, 500, 80, 60);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        hwnd = hwndFor(window.get());
        // The returned procedure must be kept: hotKeyProcedure hands on to it every message that
        // it does not treat itself.
        previousProcedure = SetWindowLongA(hwnd, GWL_WNDPROC, &hotKeyProcedure);
        // The list outlives a single test, so entries from the one before have to go.
        received.clear();
    }

    std::unique_ptr<XClient> other;
    std::unique_ptr<QWidget> window;
    HWND hwnd;
};

} // namespace

TEST_F(DesktopTest, HotKeyReachesTheWindowWhileAnotherClientHasTheFocus)
{
    // With the focus in another client's window, plain key delivery would go there; only a grab
    // can bring the press to us.
    other->showFocusedWindow(20, 20);
    ASSERT_TRUE(RegisterHotKey(hwnd, 0, MOD_CONTROL | MOD_ALT, 'R')) << toString(lastHotKeyError());
    ASSERT_TRUE(RegisterHotKey(hwnd, 1, MOD_CONTROL | MOD_ALT, 'S')) << toString(lastHotKeyError());

    struct Case {
        QStringList keys;
        WPARAM id;
        std::uint16_t virtualKey;
    };
    // The lock cases switch the lock on, press the combination and switch the lock off again, so
    // that neither the marker press nor the next case runs under it.
    const Case cases[] = {
        { { "ctrl+alt+r" }, 0, 'R' },
        { { "ctrl+alt+s" }, 1, 'S' },
        { { "Caps_Lock", "ctrl+alt+r", "Caps_Lock" }, 0, 'R' },
        { { "Num_Lock", "ctrl+alt+s", "Num_Lock" }, 1, 'S' },
        // Other combinations of the same letter are not ours; only the last press counts.
        { { "ctrl+r", "alt+r", "ctrl+alt+shift+r", "ctrl+alt+r" }, 0, 'R' },
    };
    for (const Case& c : cases) {
        const std::string keys = c.keys.join(' ').toStdString();
        received.clear();
        ASSERT_TRUE(xdotool(QStringList { "key" } + c.keys)) << keys;
        ASSERT_TRUE(waitUntil([] { return !received.empty(); })) << keys;
        // The X server keeps the order of events: a second delivery of the case's press would come
        // before the marker press that follows it.
        ASSERT_TRUE(xdotool({ "key", "ctrl+alt+s" })) << keys;
        ASSERT_TRUE(waitUntil([] { return received.size() >= 2; })) << keys << ": the marker press did not arrive";
        // For ctrl+alt+r the ids have to be 0 and then 1, the marker. A press delivered twice
        // would show as 0 and 0.
        ASSERT_EQ(received.size(), 2u) << keys;
        EXPECT_EQ(received[1].id, 1u) << keys << ": the second delivery is not the marker";
        EXPECT_EQ(received[0].id, c.id) << keys;
        // The low word holds the modifiers and the high word the virtual key: with the Win32
        // values, Control and Alt with 'R' give 0x00520003.
        EXPECT_EQ(received[0].keys, MAKELPARAM(MOD_CONTROL | MOD_ALT, c.virtualKey)) << keys;
    }

    EXPECT_TRUE(UnregisterHotKey(hwnd, 0));
    EXPECT_TRUE(UnregisterHotKey(hwnd, 1));
    // The identifier was given up on the line before, so a second release has nothing to find.
    EXPECT_FALSE(UnregisterHotKey(hwnd, 1));
    EXPECT_EQ(lastHotKeyError(), HotKeyError::NotRegistered);
    // Released for real: another program can take the combination now.
    xcb_keycode_t r = other->keycodeFor('r');
    EXPECT_TRUE(other->grabKey(ctrlAlt, r));
    other->ungrabKey(ctrlAlt, r);
}

TEST_F(DesktopTest, HotKeyIsDeliveredInsideAModalLoop)
{
    ASSERT_TRUE(RegisterHotKey(hwnd, 0, MOD_CONTROL | MOD_ALT, 'R'));
    QDialog dialog(window.get());
    dialog.setModal(true);
    QProcess process;
    // A zero timer fires only once an event loop runs, which here is the dialog's own, so the key
    // is pressed while the dialog is already modal. start() returns without waiting for xdotool.
    QTimer::singleShot(0, [&] { process.start("xdotool", { "key", "ctrl+alt+r" }); });
    // Ends the loop if no hot key arrives, so the test fails at the count below instead of
    // hanging.
    QTimer::singleShot(15000, &dialog, &QDialog::reject);
    dialog.exec();
    process.waitForFinished();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, 0u);
    EXPECT_TRUE(received[0].insideModalLoop);
    EXPECT_TRUE(UnregisterHotKey(hwnd, 0));
}

TEST_F(DesktopTest, CombinationHeldElsewhereFailsAtOnceAndLeavesNoPartialGrab)
{
    xcb_keycode_t s = other->keycodeFor('s');
    // Held only with NumLock on, so our plain and Caps Lock grabs succeed before one fails.
    ASSERT_TRUE(other->grabKey(ctrlAlt | XCB_MOD_MASK_2, s));
    // A registration needs the grab in each of the four lock states, so the one state held by the
    // other client is enough to make the whole call fail.
    EXPECT_FALSE(RegisterHotKey(hwnd, 1, MOD_CONTROL | MOD_ALT, 'S'));
    EXPECT_EQ(lastHotKeyError(), HotKeyError::Taken);
    other->ungrabKey(ctrlAlt | XCB_MOD_MASK_2, s);
    // No lock, Caps Lock, Num Lock and both. The other client can take each of them only if our
    // failed registration gave back the grabs it had already won.
    for (int lock : { 0, int { XCB_MOD_MASK_LOCK }, int { XCB_MOD_MASK_2 }, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 }) {
        EXPECT_TRUE(other->grabKey(ctrlAlt | lock, s)) << "our grab with lock state " << lock << " was left behind";
        // The probe's own grab must go as well, or the registration after the loop would find the
        // keys taken.
        other->ungrabKey(ctrlAlt | lock, s);
    }

    // Once free it registers; the same identifier twice, or the same keys twice, do not.
    ASSERT_TRUE(RegisterHotKey(hwnd, 1, MOD_CONTROL | MOD_ALT, 'S'));
    // Identifier 1 is in use, so it is refused although the keys themselves are free. Below,
    // identifier 7 is free but its keys are held, which counts as Taken even though the holder is
    // this same window.
    EXPECT_FALSE(RegisterHotKey(hwnd, 1, MOD_CONTROL | MOD_ALT, 'R'));
    EXPECT_EQ(lastHotKeyError(), HotKeyError::AlreadyRegistered);
    EXPECT_FALSE(RegisterHotKey(hwnd, 7, MOD_CONTROL | MOD_ALT, 'S'));
    EXPECT_EQ(lastHotKeyError(), HotKeyError::Taken);
    EXPECT_FALSE(other->grabKey(ctrlAlt, s)) << "another program must now see the combination taken";
    EXPECT_TRUE(UnregisterHotKey(hwnd, 1));
}

TEST_F(DesktopTest, RegistrationRefusesWhatItCannotGrab)
{
    struct Case {
        HWND hwnd;
        UINT modifiers;
        UINT virtualKey;
        HotKeyError error;
    };
    // Each row has one bad argument beside good ones, so the reported error can only stem from
    // that argument.
    const Case cases[] = {
        { HWND(0), MOD_CONTROL, 'R', HotKeyError::BadWindow },
        { HWND(-1), MOD_CONTROL, 'R', HotKeyError::BadWindow },
        { hwnd, 0x100, 'R', HotKeyError::BadModifiers },
        { hwnd, MOD_CONTROL, 0xFF, HotKeyError::UnknownKey },
        { hwnd, MOD_CONTROL, 0, HotKeyError::UnknownKey },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RegisterHotKey(c.hwnd, 3, c.modifiers, c.virtualKey)) << toString(c.error);
        EXPECT_EQ(lastHotKeyError(), c.error) << toString(lastHotKeyError());
    }
    // Identifier 3 was used in each refused call above; that it registers now shows that the
    // refusals did not leave it occupied. Success also has to reset the last error.
    EXPECT_TRUE(RegisterHotKey(hwnd, 3, MOD_SHIFT | MOD_CONTROL | MOD_ALT, '7'));
    EXPECT_EQ(lastHotKeyError(), HotKeyError::None);
    EXPECT_TRUE(UnregisterHotKey(hwnd, 3));
}

namespace {
// Turns a press anywhere inside into a press on a title bar, the Win32 idiom for dragging a window
// that has none. The mouse capture is released first so that the move can take the pointer for
// itself.
class CaptionlessWindow : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ReleaseCapture();
        SendMessageA(hwndFor(this), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
};
} // namespace

TEST_F(DesktopTest, CaptionPressFollowsThePointerWithoutAWindowManager)
{
    CaptionlessWindow dragged;
    dragged.setWindowFlags(Qt::FramelessWindowHint);
    dragged.setGeometry(100, 100, 200, 150);
    dragged.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dragged));
    // The position has to be settled before the drag, because the expected end point is counted
    // from it.
    ASSERT_TRUE(waitUntil([&] { return dragged.pos() == QPoint(100, 100); }));

    // The press lies (50, 50) inside the window and the release at (250, 230), a way of (100, 80),
    // so the corner goes from (100, 100) to (200, 180).
    ASSERT_TRUE(xdotool({ "mousemove", "150", "150", "mousedown", "1", "mousemove", "180", "170", "mousemove", "250",
        "230", "mouseup", "1" }));
    EXPECT_TRUE(waitUntil([&] { return dragged.pos() == QPoint(200, 180); }))
        << dragged.pos().x() << "," << dragged.pos().y();
    EXPECT_TRUE(waitUntil([] { return QWidget::mouseGrabber() == nullptr; }));

    // After the release the window stays put.
    ASSERT_TRUE(xdotool({ "mousemove", "400", "400" }));
    QPoint pointer;
    // Waits until the pointer has really arrived, then handles pending events, so that a window
    // still following it would have moved before the position is checked.
    EXPECT_TRUE(waitUntil([&] { return QCursor::pos() == QPoint(400, 400); }));
    QApplication::processEvents();
    EXPECT_EQ(dragged.pos(), QPoint(200, 180));
}

TEST_F(DesktopTest, OutlineDrawnTwiceLeavesTheScreenAsBefore)
{
    QWidget below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    below.setPalette(palette);
    below.setGeometry(50, 50, 150, 150);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    // Being exposed does not mean being painted. Reading a red pixel back through the other client
    // shows that the fill has reached the screen, so `before` does not catch a half-drawn window.
    ASSERT_TRUE(waitUntil([&] { return other->pixels(60, 60, 1, 1) == std::vector<std::uint32_t> { 0xff0000 }; }));

    // Half over our window, half over the bare screen.
    const RECT rect { 100, 120, 301, 221 };
    // The area spans x 90 to 319 and y 110 to 239, leaving a margin around the rectangle in which
    // stray drawing would show up.
    const std::int16_t x0 = 90, y0 = 110;
    const std::uint16_t width = 230, height = 130;
    // Turns screen coordinates into an index of the row-by-row image: (100, 120) is row 10, column
    // 10, so 10 * 230 + 10 = 2310.
    auto at = [&](const std::vector<std::uint32_t>& image, int x, int y) {
        return image.at(static_cast<std::size_t>((y - y0) * width + (x - x0)));
    };
    std::vector<std::uint32_t> before = other->pixels(x0, y0, width, height);
    ASSERT_EQ(before.size(), std::size_t { width } * height);

    ASSERT_TRUE(DrawFocusRectOnScreen(rect));
    // Drawing and reading use different connections, between which the server promises no order,
    // so the drawing must be finished before the other client reads.
    syncOurConnection();
    std::vector<std::uint32_t> once = other->pixels(x0, y0, width, height);
    // The line inverts what lies beneath: red 0xff0000 becomes 0x00ffff. Pixels 100 and 102 are
    // inverted and 101 is left alone, which makes the dots.
    EXPECT_EQ(at(once, 100, 120), at(before, 100, 120) ^ 0xffffff) << "corner over our window";
    EXPECT_EQ(at(once, 101, 120), at(before, 101, 120)) << "the line is dotted";
    EXPECT_EQ(at(once, 102, 120), at(before, 102, 120) ^ 0xffffff);
    // Right and bottom are exclusive, so with 301 and 221 the last corner drawn is (300, 220).
    EXPECT_EQ(at(once, 300, 220), at(before, 300, 220) ^ 0xffffff) << "corner over the bare screen";
    EXPECT_EQ(at(once, 301, 220), at(before, 301, 220)) << "right lies outside";
    EXPECT_EQ(at(once, 150, 170), at(before, 150, 170)) << "inside stays";

    ASSERT_TRUE(DrawFocusRectOnScreen(rect));
    syncOurConnection();
    // Inverting twice gives back the first value, 0x00ffff to 0xff0000, so the whole area must
    // match, margin and inside included.
    EXPECT_EQ(other->pixels(x0, y0, width, height), before);

    // A rectangle without width and one whose right edge lies left of its left edge are both
    // refused.
    EXPECT_FALSE(DrawFocusRectOnScreen(RECT { 10, 10, 10, 50 }));
    EXPECT_FALSE(DrawFocusRectOnScreen(RECT { 10, 10, 5, 50 }));
}

namespace {
// Where the X server has the window now. A window manager that moves it within its frame tells us
// only once the move is over.
QPoint onServer(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Translates the window's own (0, 0) into root coordinates. The reply is allocated by xcb and
    // belongs to the caller, hence the free in the deleter.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr),
        &std::free);
    return origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint(-1, -1);
}

// Drags the window by (100, 80) from a point inside it in two steps. A window manager that takes
// the move on our request sees only the motion after it has grabbed the pointer, so each step's
// motion is made again until the window has followed it.
bool dragBy100And80(const QWidget& window)
{
    const QPoint before = window.pos();
    const QPoint start = before + QPoint(50, 50);
    const auto to = [](QPoint point) { return QStringList { QString::number(point.x()), QString::number(point.y()) }; };
    if (!xdotool(QStringList { "mousemove" } + to(start) + QStringList { "mousedown", "1" }))
        return false;
    // Both steps count from the start, not from each other. From a window at (100, 100) the
    // pointer goes to (180, 170) and then (250, 230), and the window must reach (130, 120) and
    // then (200, 180).
    for (const QPoint step : { QPoint(30, 20), QPoint(100, 80) }) {
        const bool followed = waitUntil([&] {
            // Going one pixel to the left first makes each retry a real motion; sending the
            // pointer to where it already is would not move anything.
            xdotool(QStringList { "mousemove" } + to(start + step - QPoint(1, 0)) + QStringList { "mousemove" }
                + to(start + step));
            return onServer(window) == before + step;
        });
        if (!followed) {
            // The button would otherwise stay down on the server and disturb whatever comes next.
            xdotool({ "mouseup", "1" });
            return false;
        }
    }
    return xdotool({ "mouseup", "1" });
}
} // namespace

TEST_F(DesktopTest, CaptionPressHandsTheMoveToTheWindowManagerWhileOneRuns)
{
    ASSERT_FALSE(other->windowManagerRunning());
    CaptionlessWindow dragged;
    dragged.setWindowFlags(Qt::FramelessWindowHint);
    QPoint before;
    {
        // The block sets the manager's lifetime: `stop` is destroyed before `manager` and kills it
        // at the closing brace, while `dragged` was made outside and lives on for the second drag.
        QProcess manager;
        manager.start("openbox", { "--sm-disable" });
        if (!manager.waitForStarted())
            GTEST_SKIP() << "openbox is not installed";
        struct Stop {
            QProcess& process;
            ~Stop()
            {
                process.kill(); // as if it crashed: nothing of its own cleans up
                process.waitForFinished();
            }
        } stop { manager };
        // A started process is not yet a managing one; the window is shown only after the manager
        // has announced itself, so that it is managed from the start.
        ASSERT_TRUE(waitUntil([&] { return other->windowManagerRunning(); }));

        dragged.setGeometry(100, 100, 200, 150);
        dragged.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dragged));
        ASSERT_TRUE(waitUntil([&] { return dragged.isActiveWindow(); }));
        // Read only now, since the manager may have placed the window somewhere other than asked.
        before = dragged.pos();
        ASSERT_TRUE(dragBy100And80(dragged))
            << "at " << dragged.pos().x() << "," << dragged.pos().y() << " from " << before.x() << "," << before.y();
        // The drag was judged by the server's view; Qt's own idea of the position may catch up
        // later, so it is waited for.
        EXPECT_TRUE(waitUntil([&] { return dragged.pos() == before + QPoint(100, 80); }))
            << dragged.pos().x() << "," << dragged.pos().y() << " from " << before.x() << "," << before.y();
    }
    // The manager has died and left its properties on the root window: we follow the pointer.
    ASSERT_FALSE(other->windowManagerRunning());
    // Taken again because the window may have shifted when the manager and its frame went away.
    before = dragged.pos();
    ASSERT_TRUE(dragBy100And80(dragged)) << "at " << dragged.pos().x() << "," << dragged.pos().y() << " from "
                                         << before.x() << "," << before.y();
    EXPECT_TRUE(waitUntil([&] { return dragged.pos() == before + QPoint(100, 80); }))
        << dragged.pos().x() << "," << dragged.pos().y() << " from " << before.x() << "," << before.y();
}
