// The control on a real X server: clicks on cut-out pixels reach the container, and a moveable
// control follows the pointer in each move style. The pointer is driven with xdotool.
#include "ControlHost.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace glasspane::testing;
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

void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
}

// Lets the X server deliver what xdotool sent; stops as soon as done() holds.
template<class Done> bool settle(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return done();
}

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
        settle([] { return false; });
    }
    QPoint onScreen(QPoint inSurface) const { return host.surface()->mapToGlobal(inSurface); }
    void pointerTo(QPoint screen)
    {
        xdotool({ QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()) });
    }

    ControlHost host;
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
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();

    const QPoint grip = onScreen({ 15, 15 });
    pointerTo(grip);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    ASSERT_TRUE(settle([&] { return host.site->count(kEventMouseDown) == 1; }));
    for (int step = 1; step <= 3; ++step) {
        pointerTo(grip + QPoint(10 * step, 7 * step));
        settle([&] { return false; });
    }
    const QPoint during = host.surface()->pos();
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    settle([&] { return host.site->count(9) == 1; });

    const QPoint moved(30, 21);
    EXPECT_EQ(during, c.movesDuringDrag ? start + moved : start);
    EXPECT_EQ(host.surface()->pos(), c.movesAtEnd ? start + moved : start);
    if (c.style == 5) {
        EXPECT_EQ(host.site->moves.size(), 1u);
    }

    // No outline is left: the screen outside the control's old and new places is as it was.
    settle([&] { return false; });
    const QImage after = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect outline(onScreen({ 0, 0 }) - (c.movesAtEnd ? moved : QPoint()) + moved, host.surface()->size());
    for (int x = outline.left() - 1; x <= outline.right() + 1; ++x)
        for (int y : { outline.top() - 1, outline.bottom() + 1 })
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Desktop, Drag,
    ::testing::Values(DragCase { "Contents", true, 0, true, true }, DragCase { "WireFrame", true, 1, false, true },
        DragCase { "Both", true, 2, true, true }, DragCase { "StyleFive", true, 5, false, true },
        DragCase { "NotMoveable", false, 0, false, false }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
