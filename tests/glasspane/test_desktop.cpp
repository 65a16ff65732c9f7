// The control on a real X server: clicks on cut-out pixels reach the container, and a moveable
// control follows the pointer in each move style. The pointer is driven with xdotool.
#include "ControlHost.h"
#include "support/Desktop.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using namespace glasspane::testing;
using tonvale::test::xdotool;
using tv::com::Variant;

namespace {

class PressRecorder : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// Lets the X server deliver what xdotool sent; stops as soon as done() holds.
template<class Done> bool settle(Done done, int patienceMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < patienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return done();
}

// Every paint already set off has reached the X server and been carried out there: the server
// answers a request after every one sent before it.
void flushPaints()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    (void)QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1);
}

// When this process last saw a press, in any case.
QElapsedTimer sincePress;

// Where the pointer was at the last move the application saw; notes when presses come.
class PointerWatch : public QObject {
public:
    PointerWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~PointerWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    QPoint moved;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        if (event->type() == QEvent::MouseMove)
            moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        else if (event->type() == QEvent::MouseButtonPress)
            sincePress.start();
        return false;
    }
};

class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs TONVALE_TEST_DISPLAY (an X server)";
        ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
        host.container.move(100, 100);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.container));
        ASSERT_EQ(host.loadGreyKey(), tv::com::S_OK);
        ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
        flushPaints();
    }
    QPoint onScreen(QPoint inSurface) const { return host.surface()->mapToGlobal(inSurface); }
    void pointerTo(QPoint screen)
    {
        xdotool({ QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()) });
    }

    ControlHost host;
    PointerWatch pointer;
};

TEST_F(Desktop, ClickOnCutOutPixelReachesTheContainer)
{
    PressRecorder recorder;
    host.container.installEventFilter(&recorder);
    pointerTo(onScreen({ 2, 2 }));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(settle([&] { return recorder.presses == 1; }));
    EXPECT_EQ(host.site->count(kEventMouseDown), 0);

    pointerTo(onScreen({ 15, 15 }));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(settle([&] { return host.site->count(kEventMouseDown) == 1; }));
    EXPECT_EQ(recorder.presses, 1);
}

struct DragCase {
    const char* what;
    bool moveable;
    std::int32_t style;
    bool movesDuringDrag;
    bool movesAtEnd;
};

class Drag : public Desktop, public ::testing::WithParamInterface<DragCase> { };

TEST_P(Drag, MovesTheControlAsTheStyleSays)
{
    const DragCase& c = GetParam();
    ASSERT_EQ(host.let(kMoveable, Variant(c.moveable)), tv::com::S_OK);
    ASSERT_EQ(host.let(kMoveStyle, Variant(c.style)), tv::com::S_OK);
    const QPoint start = host.surface()->pos();

    const QPoint grip = onScreen({ 15, 15 });
    pointerTo(grip);
    // A press within the double-click interval of an earlier one in this process would be the
    // second press of a double click, which raises DblClick instead of MouseDown.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sincePress.isValid() || sincePress.elapsed() > interval; }, interval + 5000));
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    ASSERT_TRUE(settle([&] { return host.site->count(kEventMouseDown) == 1; }));
    for (int step = 1; step <= 3; ++step) {
        pointerTo(grip + QPoint(10 * step, 7 * step));
        ASSERT_TRUE(settle([&] { return pointer.moved == grip + QPoint(10 * step, 7 * step); })) << "step " << step;
        flushPaints();
    }
    const QPoint during = host.surface()->pos();
    if (c.style == 1 || c.style == 2) {
        // The outline shows while the button is down, at the cursor's offset from the start.
        const QImage dragging = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QPoint corner = host.container.mapToGlobal(start) + QPoint(30, 21);
        EXPECT_NE(dragging.pixel(corner + QPoint(2, 0)), dragging.pixel(host.container.mapToGlobal(QPoint(295, 195))));
    }
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    settle([&] { return host.site->count(9) == 1; });

    const QPoint moved(30, 21);
    EXPECT_EQ(during, c.movesDuringDrag ? start + moved : start);
    EXPECT_EQ(host.surface()->pos(), c.movesAtEnd ? start + moved : start);
    if (c.style == 5) {
        EXPECT_EQ(host.site->moves.size(), 1u);
    }

    // No outline is left: the edge pixels of the control's old and new places are the grey key,
    // cut out, so they show the container's background unless an outline stayed on the screen.
    flushPaints();
    const QImage after = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRgb background = after.pixel(host.container.mapToGlobal(QPoint(295, 195)));
    const QRect now(onScreen({ 0, 0 }), host.surface()->size());
    const QRect then(host.container.mapToGlobal(start), host.surface()->size());
    auto check = [&](QPoint point, bool skipInsideNow) {
        if (skipInsideNow && now.contains(point))
            return;
        EXPECT_EQ(after.pixel(point), background) << point.x() << "," << point.y();
    };
    for (const auto& [place, skip] : { std::pair { now, false }, std::pair { then, true } }) {
        for (int x = place.left(); x <= place.right(); ++x) {
            check({ x, place.top() }, skip);
            check({ x, place.bottom() }, skip);
        }
        for (int y = place.top(); y <= place.bottom(); ++y) {
            check({ place.left(), y }, skip);
            check({ place.right(), y }, skip);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, Drag,
    ::testing::Values(DragCase { "Contents", true, 0, true, true }, DragCase { "WireFrame", true, 1, false, true },
        DragCase { "Both", true, 2, true, true }, DragCase { "StyleFive", true, 5, false, true },
        DragCase { "NotMoveable", false, 0, false, false }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
