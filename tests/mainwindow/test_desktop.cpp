// The real program on a private X server, driven with xdotool: the hot keys while another window
// has the focus, a combination taken by another client, the window's cut-out outline (clicks
// outside it reach the window below), a screen reader's view of it, and dragging the bare skin
// with each mouse button, with and without a window manager. The program runs with its test
// switches: simulated sound, self-answering prompts and a state log (see
// mainwindow/TestSwitches.h).
#include "support/OwnProcess.h"
#include "support/TestableProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QPoint's own
// namespace, the global one. Inside the unnamed namespace below it would not be found, and a
// failed comparison of positions would no longer show readable coordinates.
void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << point.x() << "," << point.y();
}

using namespace tonvale::test;

namespace {

// Another X client: a plain window (to hold the focus or lie below Tonvale) and key grabs.
class OtherClient {
public:
    // The first screen of the setup is used. m_screen points into data that the connection owns,
    // so it is valid only until the destructor disconnects.
    OtherClient()
    {
        m_connection = xcb_connect(testDisplay().toLocal8Bit().constData(), nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    // Closing the connection makes the server destroy the window and drop the key grabs, so both
    // last exactly as long as this object does.
    ~OtherClient() { xcb_disconnect(m_connection); }

    // The window bypasses any window manager, so it stays at the given place without a frame, but
    // nobody else hands it the focus; it takes that itself. On return the server has handled all
    // of these requests.
    void showWindow(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
    {
        m_window = xcb_generate_id(m_connection);
        // The values must follow the order of the mask bits, lowest first: background pixel,
        // override-redirect (the 1), event mask. Only button presses are selected, which is what
        // buttonPresses() counts.
        const std::uint32_t values[] = { m_screen->white_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS };
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, x, y, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        // This must follow the map request: the server refuses the focus to a window that is not
        // viewable.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        // Requests are only queued until something flushes them. The round trip sends them and
        // waits, so an xdotool call made next already meets the window.
        xcb_aux_sync();
    }
    // In device pixels, as the server stated them when this client connected.
    QSize screenSize() const { return QSize(m_screen->width_in_pixels, m_screen->height_in_pixels); }
    // A window manager owns the screen's WM_S0 selection while it runs; the root's properties stay
    // behind after one ended.
    bool windowManagerOwnsTheScreen()
    {
        // The 0 is the screen's number and goes with the first screen taken in the constructor.
        // The length passed below is sizeof name - 1, that is 5, without the terminating zero.
        constexpr char name[] = "WM_S0";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        if (!atom)
            return false;
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr),
            &std::free);
        // A selection without an owner is answered with XCB_NONE, so a reply alone does not yet
        // mean that a window manager runs.
        return owner && owner->owner != XCB_NONE;
    }
    // The screen's pixels of the area as an image.
    QImage pixels(const QRect& area)
    {
        // The area is in root coordinates and must lie on the screen, or the server answers with
        // an error and the reply is null. The image built from the reply only borrows its bytes,
        // hence the copy() at the end, before the reply is freed.
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection,
                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, std::int16_t(area.x()),
                    std::int16_t(area.y()), std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
                nullptr),
            &std::free);
        // This also checks the assumed four bytes a pixel: an area of 92 by 50 must bring 18400
        // bytes. On failure the null image has size 0 by 0, which callers notice by comparing
        // sizes.
        if (!reply || xcb_get_image_data_length(reply.get()) != area.width() * area.height() * 4)
            return {};
        // 24-bit depth: four bytes a pixel, rows without padding.
        return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
    }
    // Empties the event queue and counts the presses in it, so each call reports only what came
    // since the last one. A caller can therefore poll it until a single click turns up, and can
    // call it once beforehand to discard older presses.
    int buttonPresses()
    {
        int presses = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
                ++presses;
            free(event);
        }
        return presses;
    }
    // Takes Ctrl+Alt+R on the root window so that another client asking for it is refused. A grab
    // matches its modifiers exactly, so it is taken four times: plain, with Caps Lock, with
    // modifier 2 and with both. The result is true only if all four were granted.
    bool grabCtrlAltR()
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'r');
        // The list of key codes ends with 0 and belongs to the caller, so the first one is copied
        // before the list is freed. Without a key for r the code stays 0 and the result is false.
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(symbols);
        bool granted = code != 0;
        for (const int extra :
            { 0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) }) {
            // The checked form keeps an error for xcb_request_check, which waits for the server's
            // verdict. Once the loop is done, the grabs are therefore really in place and not
            // merely queued.
            const auto cookie = xcb_grab_key_checked(m_connection, 1, m_screen->root,
                std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | extra), code, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                granted = false;
                free(error);
            }
        }
        return granted;
    }

private:
    // Asking for the focus is just a cheap request that has a reply. The server handles a client's
    // requests in order, so the reply shows that the earlier ones are done; its content is
    // dropped.
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
};

// Base of all tests here. Each test gets a fresh directory for its files, and the whole test is
// skipped when there is no display to run on.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // can rely on a display and a valid directory.
        if (testDisplay().isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Removed with its contents when the fixture goes, which is after the test body's local
    // objects, the started programs among them, have been destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Desktop, HotKeysRecordAndSaveWhileAnotherWindowHasTheFocus)
{
    // The spaces in the name are part of the test: the message at the end must repeat the path
    // whole.
    const QString target = path(QStringLiteral("hot key take.wav"));
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), target));
    ASSERT_FALSE(tonvale.window().isEmpty());
    OtherClient other;
    // Shown after Tonvale's window is up, so the focus is here, and not on Tonvale, when the keys
    // are pressed.
    other.showWindow(0, 0, 200, 150);

    // A freshly started X server can drop the very first synthetic key event while xdotool sets
    // up its keyboard mapping, so the press is repeated until the recording is seen to start.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+r") });
        started = tonvale.waitFor(QStringLiteral("iRecordState 2"), 5000);
    }
    ASSERT_TRUE(started) << tonvale.lines().join(u'\n').toStdString();
    // Both ends of the count are whole seconds of the clock, so the first tick may read 1 or 2.
    const QRegularExpression counting(QStringLiteral("^Label1 [1-9][0-9]* sec$"));
    // Saving waits for a count that starts with a digit from 1 to 9: "Label1 0 sec" does not
    // match, "Label1 12 sec" does. So some time has been recorded before the take is saved.
    ASSERT_TRUE(eventually([&] { return !tonvale.lines().filter(counting).isEmpty(); }));
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+s") });
    ASSERT_TRUE(tonvale.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + target));
    EXPECT_GT(QFileInfo(target).size(), 44);
    // With no other client holding the keys, neither combination may have been reported as taken.
    EXPECT_FALSE(tonvale.lines().join(u'\n').contains(QStringLiteral("Hotkey Assign")));
}

TEST_F(Desktop, ATakenCombinationIsReportedOnceAndTheOtherKeyStillWorks)
{
    OtherClient holder;
    // The grab has to be there before the program starts and asks for its keys; holder lives to
    // the end of the test and keeps it all the while.
    ASSERT_TRUE(holder.grabCtrlAltR());
    const QString target = path(QStringLiteral("take.wav"));
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), target));
    const QString window = tonvale.window();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(
        tonvale.waitFor(QStringLiteral("message Hotkey Assign|16|Can not register Hotkey Cntl+Alt+R to Record")));

    // Start with the record button, stop with the key that registered.
    const QPoint at = tonvale.position();
    // The scaled test below places the record bar at 62, 16 in doubled pixels, so 31, 8 here. The
    // click at 60, 18 falls 29 pixels right of and 10 below that corner.
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + 60), QString::number(at.y() + 18),
        QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(tonvale.waitFor(QStringLiteral("iRecordState 2")));
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+s") });
    ASSERT_TRUE(tonvale.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + target));
    // Counted only at the end, so a repeated report, or one for the other key, would show up as a
    // second line.
    EXPECT_EQ(tonvale.lines().filter(QStringLiteral("Hotkey Assign")).size(), 1);
}

TEST_F(Desktop, ASecondInstanceOpensOffsetFromTheFirst)
{
    // Each instance works in a directory of its own, and the second is started only once the first
    // one's window has been found, as the offset is measured between the two.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("first")) && QDir(dir.path()).mkpath(QStringLiteral("second")));
    TestableProgram first(simulatedProgramEnvironment(path(QStringLiteral("first")), QStringLiteral("cancel")));
    ASSERT_FALSE(first.window().isEmpty());
    TestableProgram second(simulatedProgramEnvironment(path(QStringLiteral("second")), QStringLiteral("cancel")));
    ASSERT_FALSE(second.window().isEmpty());
    EXPECT_EQ(second.position() - first.position(), QPoint(32, 32));
}

TEST_F(Desktop, TheWindowIsCutToItsOutlineAndClicksOutsideReachTheWindowBelow)
{
    OtherClient below;
    // Shown first, so Tonvale opens above it. It covers 400 to 640 across and 260 to 520 down,
    // while Tonvale, 204 by 231, takes 410 to 614 and 268 to 499. Any point cut out of Tonvale
    // therefore has this window beneath it.
    below.showWindow(400, 260, 240, 260); // under Tonvale's opening position 410, 268
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), QStringLiteral("cancel")));
    const QString window = tonvale.window();
    ASSERT_FALSE(window.isEmpty());
    const QPoint at = tonvale.position();
    // Drops presses already queued, so that the counts below start from zero.
    below.buttonPresses();

    // A point relative to the window's corner, and whether the window's shape covers it.
    struct Probe {
        int x, y;
        bool onTonvale;
    };
    for (const Probe probe :
        { Probe { 0, 0, false }, Probe { 180, 20, false }, Probe { 80, 120, true }, Probe { 200, 133, true } }) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + probe.x), QString::number(at.y() + probe.y) });
        const QString under = xdotool({ QStringLiteral("getmouselocation"), QStringLiteral("--shell") });
        // The line break belongs to the match: without it, window 12 would also be found in
        // "WINDOW=123".
        EXPECT_EQ(under.contains(QStringLiteral("WINDOW=") + window + u'\n'), probe.onTonvale) << under.toStdString();
        // Only points off the shape are clicked; a click on Tonvale could work a control. Each
        // count empties the queue, so every probe expects exactly one press of its own.
        if (!probe.onTonvale) {
            xdotool({ QStringLiteral("click"), QStringLiteral("1") });
            EXPECT_TRUE(eventually([&] { return below.buttonPresses() == 1; }));
        }
    }
}

// Two device pixels to a pixel, set for the whole program or for its screen.
class DesktopScaled : public Desktop, public ::testing::WithParamInterface<const char*> { };

TEST_P(DesktopScaled, TheWindowOpensCentredAndWholeWithItsShapeAndSkinAtTwiceTheSize)
{
    QProcessEnvironment scaled;
    // The parameter is the name of the environment variable; the value is 2 for both.
    scaled.insert(QString::fromLatin1(GetParam()), QStringLiteral("2"));
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), QStringLiteral("cancel"), scaled));
    ASSERT_FALSE(tonvale.window().isEmpty());

    // Opens no window; it only reads pixels and the screen's size.
    OtherClient screen;
    struct Area {
        const char* artwork;
        QRect inArtwork;
        QPoint onWindow;
    };
    // The skin's microphone grille (bare skin, no control over it) and the record bar's word.
    const Area areas[] = {
        { "TVSKIN@2x", QRect(20, 392, 92, 50), QPoint(20, 392) },
        { "RECORDBUTTONUP@2x", QRect(40, 4, 150, 34), QPoint(62 + 40, 16 + 4) },
    };
    // Cuts the area out of the double-size artwork and brings it to the format that pixels()
    // returns, so the two can be compared pixel by pixel. A file that cannot be loaded gives a
    // null image.
    const auto artworkOf = [](const Area& area) {
        return QImage(QStringLiteral(TONVALE_SOURCE_DIR "/resources/bitmap/%1.bmp").arg(area.artwork))
            .convertToFormat(QImage::Format_RGB32)
            .copy(area.inArtwork);
    };
    const auto shownOf = [&](const Area& area) {
        return screen.pixels(QRect(tonvale.geometry().topLeft() + area.onWindow, area.inArtwork.size()));
    };
    // A mapped window may still be on its way to its place and its first frame.
    eventually(
        [&] {
            // The outcome of this wait is not checked: if it runs out, the checks below fail and
            // tell what differs. A screen read that failed has another size than the artwork and
            // is simply tried again. The mask leaves out the top byte, which carries no colour.
            for (const Area& area : areas) {
                const QImage shown = shownOf(area);
                const QImage artwork = artworkOf(area);
                if (shown.size() != artwork.size())
                    return false;
                for (int y = 0; y < artwork.height(); ++y)
                    for (int x = 0; x < artwork.width(); ++x)
                        if ((shown.pixel(x, y) & 0xffffff) != (artwork.pixel(x, y) & 0xffffff))
                            return false;
            }
            return true;
        },
        10000);

    const QRect frame = tonvale.geometry();
    const QRect whole(QPoint(0, 0), screen.screenSize());
    // Twice the 204 by 231 of the unscaled window.
    EXPECT_EQ(frame.size(), QSize(408, 462));
    EXPECT_TRUE(whole.contains(frame)) << frame.x() << "," << frame.y();
    const QPoint offCentre = frame.center() - whole.center();
    // The distance is the sum of both directions, so 4 leaves room for rounding: 2 device pixels
    // each way, one unscaled pixel, still pass.
    EXPECT_LE(offCentre.manhattanLength(), 4) << frame.x() << "," << frame.y();
    // The outline at 1x runs from (2, 1) to (204, 231).
    EXPECT_EQ(tonvale.shapeExtents(), QRect(4, 2, 404, 460));

    for (const Area& area : areas) {
        SCOPED_TRACE(area.artwork);
        const QImage artwork = artworkOf(area);
        // Without this, missing artwork would give loops with nothing to compare and no difference
        // to report.
        ASSERT_FALSE(artwork.isNull());
        const QImage shown = screen.pixels(QRect(frame.topLeft() + area.onWindow, area.inArtwork.size()));
        ASSERT_EQ(shown.size(), artwork.size());
        int detail = 0; // pixels unlike their neighbour in the same square of four: beyond 1x
        int differing = 0;
        for (int y = 0; y < artwork.height(); ++y) {
            for (int x = 0; x < artwork.width(); ++x) {
                const QRgb wanted = artwork.pixel(x, y) & 0xffffff;
                if ((shown.pixel(x, y) & 0xffffff) != wanted)
                    ++differing;
                // x ^ 1 pairs the columns 0 and 1, 2 and 3, and so on. The areas start at the even
                // columns 20 and 40, so a pair lies within one unscaled pixel, and their even
                // widths keep the partner inside: column 91 of 92 looks at 90.
                if (wanted != (artwork.pixel(x ^ 1, y) & 0xffffff))
                    ++detail;
            }
        }
        // Artwork that was merely enlarged would have equal pairs and prove nothing about
        // sharpness. Both halves of an unlike pair count, so more than 100 means at least 51 such
        // pairs.
        EXPECT_GT(detail, 100) << "the area must hold detail finer than a 1x pixel";
        EXPECT_EQ(differing, 0) << "of " << artwork.width() * artwork.height() << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(ForTheProgramAndForItsScreen, DesktopScaled,
    ::testing::Values("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"), [](const auto& info) {
        // The parameter is a plain character pointer; wrapping it in a string compares the text
        // and not the address.
        return std::string(info.param) == "QT_SCALE_FACTOR" ? std::string("ScaleFactor")
                                                            : std::string("ScreenScaleFactors");
    });

// A screen reader's side: a private session bus with the accessibility bus launcher on it, and a
// python3-pyatspi client that looks for the record button by name and presses it.
constexpr char screenReader[] = R"(
import sys, time, pyatspi
deadline = time.time() + 10
while time.time() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "Tonvale":
            continue
        button = pyatspi.findDescendant(app, lambda n: n is not None and n.name == "Record/Stop File Play")
        if button is None:
            continue
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        print(button.getRoleName() + "|" + ",".join(names), flush=True)
        if "Press" in names:
            action.doAction(names.index("Press"))
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
)";

TEST_F(Desktop, AScreenReaderFindsTheRecordButtonByNameAndPressesIt)
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFileInfo(launcher).isExecutable() || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "at-spi2-core or dbus-daemon is not installed";
    // Anything but 0 skips the test, which includes an interpreter that could not be started, as
    // execute() reports that with a negative number.
    if (QProcess::execute(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import pyatspi") })
        != 0)
        GTEST_SKIP() << "python3-pyatspi is not installed";

    // This becomes XDG_RUNTIME_DIR, which must be accessible to its owner alone, hence the
    // permissions set next.
    QDir(dir.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(
        path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), testDisplay());
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    // An inherited address would lead the clients to the accessibility bus of the surrounding
    // session instead of the private one.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

    // Declared before its clients, so it is destroyed after them: the reader goes first, then
    // Tonvale, then the launcher, and the bus last.
    OwnProcess bus(environment);
    // Without forking, the daemon stays the child process that this object holds. It prints its
    // address on standard output, where it is read below.
    bus.process.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
            QStringLiteral("--address=unix:path=") + path(QStringLiteral("run/bus")) });
    ASSERT_TRUE(bus.process.waitForStarted());
    // waitForReadyRead() reports only new data, so a line that had already arrived is covered by
    // canReadLine().
    ASSERT_TRUE(eventually([&] { return bus.process.waitForReadyRead(100) || bus.process.canReadLine(); }));
    const QString address = QString::fromUtf8(bus.process.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Possible only now that the bus has told its address; the launcher and the python client
    // started below both get it from here.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    OwnProcess accessibility(environment);
    accessibility.process.start(launcher, { QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1") });
    ASSERT_TRUE(accessibility.process.waitForStarted());

    QProcessEnvironment reader;
    reader.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    reader.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    // Qt otherwise switches its accessibility on only when the desktop says that it is wanted,
    // which nothing on this bare bus is sure to do.
    reader.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), QStringLiteral("cancel"), reader));
    ASSERT_FALSE(tonvale.window().isEmpty());

    OwnProcess python(environment);
    python.process.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromLatin1(screenReader) });
    // Longer than the script's own limit of 10 seconds, so a button that is not found ends in the
    // script's exit code 1 and not in this wait.
    ASSERT_TRUE(python.process.waitForFinished(20000));
    const QString seen = QString::fromUtf8(python.process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(python.process.exitCode(), 0) << python.process.readAllStandardError().toStdString();
    EXPECT_EQ(seen, QStringLiteral("push button|Press,SetFocus")) << "pressed, and reached by Tab";
    // The script prints its line before it presses, so only the program's state log can show that
    // the press had an effect.
    EXPECT_TRUE(tonvale.waitFor(QStringLiteral("iRecordState 2"))) << "the reader's press reached the button";
}

// The parameter tells whether a window manager runs: true starts openbox first, false leaves the
// screen without one.
class DesktopDrag : public Desktop, public ::testing::WithParamInterface<bool> {
protected:
    // After a release the window stays where it is, also once the pointer has gone somewhere
    // else: a move still pending would take the window along.
    void staysWhenThePointerMovesOn(const TestableProgram& tonvale, QPoint where, QPoint to)
    {
        // Updated by each look at the position, so a failure message names the place the window
        // went to.
        QPoint seen = where;
        const auto still = [&] { return (seen = tonvale.position()) == where; };
        EXPECT_TRUE(holdsFor(still, 150)) << "moved to " << seen.x() << "," << seen.y() << " after the release";
        xdotool({ QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()) });
        EXPECT_TRUE(holdsFor(still, 300)) << "followed the pointer to " << seen.x() << "," << seen.y();
    }

    // A window manager takes the window on once it has put its frame around it.
    static bool managed(const QString& window)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), testDisplay());
        // For a property that is set, xprop prints its name, " = " and the values; for a missing
        // one it prints a text without the equals sign.
        return run(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS") },
            environment)
            .contains(QStringLiteral(" = "));
    }
};

TEST_P(DesktopDrag, EveryButtonMovesTheWindowUntilItsOwnRelease)
{
    QProcess windowManager;
    if (GetParam()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), testDisplay());
        environment.insert(QStringLiteral("HOME"), dir.path());
        windowManager.setProcessEnvironment(environment);
        windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        ASSERT_TRUE(windowManager.waitForStarted());
        OtherClient screen;
        // Waited for before Tonvale starts, so that its window is managed from the beginning. The
        // process must still be running too, as the selection alone does not tell who holds it.
        ASSERT_TRUE(eventually([&] {
            return windowManager.state() == QProcess::Running && screen.windowManagerOwnsTheScreen();
        })) << "openbox did not take the screen: "
            << windowManager.readAllStandardError().toStdString();
    }
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), QStringLiteral("cancel")));
    ASSERT_FALSE(tonvale.window().isEmpty());
    if (GetParam()) {
        // Framing can shift the window, so the first start position may be read only after it.
        ASSERT_TRUE(eventually([&] { return managed(tonvale.window()); }))
            << "openbox did not take the window on: " << windowManager.readAllStandardError().toStdString();
    }

    for (const QString& button : { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }) {
        SCOPED_TRACE("drag with button " + button.toStdString());
        const QPoint start = tonvale.position();
        // Bare skin: the grille of the scaled test, halved, spans 10 to 56 across and 196 to 221
        // down, and 30, 205 lies within it.
        const QPoint grab = start + QPoint(30, 205);
        xdotool({ QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
            QStringLiteral("mousedown"), button });
        // The window follows each step while the button is held. A move that began after the
        // pointer stopped catches up only at the next motion, so a step not yet followed is
        // taken again, one pixel off and back.
        for (int step = 1; step <= 10; ++step) {
            const QPoint to = grab + QPoint(6 * step, 4 * step);
            // The pointer must keep its place on the window, so the window moves by the same
            // amount as the pointer: at step 3, both are 18 right and 12 down from where they
            // began.
            const QPoint there = start + QPoint(6 * step, 4 * step);
            bool followed = false;
            for (int attempt = 0; attempt < 5 && !followed; ++attempt) {
                // Moving the pointer to where it already is causes no motion event, so a repeated
                // step first goes one pixel to the side.
                if (attempt > 0)
                    xdotool({ QStringLiteral("mousemove"), QString::number(to.x() + 1), QString::number(to.y()) });
                xdotool({ QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()) });
                followed = eventually([&] { return tonvale.position() == there; }, 2000);
            }
            ASSERT_TRUE(followed) << "step " << step << ": at " << tonvale.position().x() << ","
                                  << tonvale.position().y() << ", not " << there.x() << "," << there.y();
        }
        xdotool({ QStringLiteral("mouseup"), button });

        // The place of the tenth step: 10 times 6 across and 10 times 4 down. The release itself
        // must add nothing.
        const QPoint end = start + QPoint(60, 40);
        EXPECT_TRUE(eventually([&] { return tonvale.position() == end; }))
            << "from " << start.x() << "," << start.y() << " to " << tonvale.position().x() << ","
            << tonvale.position().y();
        // The window is 204 pixels wide, so 300 to the right takes the pointer well clear of it.
        staysWhenThePointerMovesOn(tonvale, end, end + QPoint(300, -100));
    }

    for (const QString& button : { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }) {
        SCOPED_TRACE("1 ms click with button " + button.toStdString());
        const QPoint start = tonvale.position();
        const QPoint grab = start + QPoint(30, 205);
        // All in one xdotool call: separate calls would put the start of a process between press
        // and release, and the click would last far longer than 1 ms.
        xdotool({ QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
            QStringLiteral("mousedown"), button, QStringLiteral("sleep"), QStringLiteral("0.001"),
            QStringLiteral("mouseup"), button });
        // The window must not have moved at all. A move begun too late, after the release, would
        // now carry it 20 pixels left and 150 up with the pointer.
        staysWhenThePointerMovesOn(tonvale, start, grab + QPoint(-20, -150));
    }
    if (GetParam()) {
        // Ended and waited for here, so that a test that follows on the same display does not
        // still find a window manager.
        windowManager.terminate();
        windowManager.waitForFinished();
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, DesktopDrag, ::testing::Bool(),
    [](const auto& info) { return info.param ? std::string("Openbox") : std::string("NoWindowManager"); });
