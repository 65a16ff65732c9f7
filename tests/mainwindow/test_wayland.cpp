// The main window on a real Wayland compositor (a headless sway), natively and through XWayland:
// outside its outline the desktop's colour shows, it floats at its own size instead of being
// tiled, a press outside the outline does not reach it (the right button, which sway itself never
// takes for a move), a press on the bare skin moves it, and the record and stop-and-save buttons
// work; on an output at scale 2 the outline keeps to the screen's own pixels. Skipped with the
// reason when sway, grim or XWayland cannot run here.
#include "support/HeadlessSway.h"
#include "support/PrivateBus.h"
#include "support/TestableProgram.h"

#include "gdi/Gdi.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tonvale::test;

namespace {

struct Platform {
    const char* name;
    bool xwayland;
    int scale = 1;
};

// The window's outline in device pixels at `scale`: the round rectangle (2, 1)-(163, 231) with a
// 30 x 56 corner united with the ellipse in (38, 52)-(204, 214), each corner times the scale.
QRegion outlineAt(int scale)
{
    using namespace tv::gdi;
    const HRGN outline = CreateRoundRectRgn(2 * scale, 1 * scale, 163 * scale, 231 * scale, 30 * scale, 56 * scale);
    const HRGN disc = CreateEllipticRgn(38 * scale, 52 * scale, 204 * scale, 214 * scale);
    CombineRgn(outline, outline, disc, RGN_OR);
    const QRegion region = toQRegion(outline);
    DeleteObject(disc);
    DeleteObject(outline);
    return region;
}

void PrintTo(const Platform& p, std::ostream* out)
{
    *out << p.name;
}

class OnSway : public ::testing::TestWithParam<Platform> {
protected:
    void SetUp() override
    {
        sway.emplace(GetParam().xwayland, GetParam().scale);
        if (!sway->problem().isEmpty())
            GTEST_SKIP() << sway->problem().toStdString();
        // The pointer exists before the program starts, so its seat has a pointer from the first.
        if (!sway->startPointer())
            GTEST_SKIP() << sway->problem().toStdString();
        QProcessEnvironment environment = bareEnvironment(home.path());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway->waylandDisplay());
        environment.insert(QStringLiteral("TONVALE_AUDIO"), QStringLiteral("simulated"));
        environment.insert(QStringLiteral("TONVALE_SAVE_AS"), home.filePath(QStringLiteral("saved.wav")));
        environment.insert(QStringLiteral("TONVALE_STATE_FILE"), home.filePath(QStringLiteral("state.log")));
        ProgramPlace place;
        if (GetParam().xwayland) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), sway->xDisplay());
            place.display = sway->xDisplay();
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        }
        program.emplace(environment, QStringList(), place);
        ASSERT_TRUE(program->waitForRecordState(1)) << "the window was shown";
        // Mapped, floated and painted: before its first frame is on the screen the window may still
        // be placed anew, and a press may find nothing there.
        ASSERT_TRUE(eventually([&] {
            const auto window = sway->windowOf(program->pid());
            if (!window || !window->floating || window->rect.size() != QSize(204, 231))
                return false;
            screen = sway->screenshot();
            return !screen.isNull()
                && screen.pixel((window->rect.topLeft() + inside) * GetParam().scale) != HeadlessSway::background;
        })) << "the window floats at 204 x 231 and shows its skin";
    }
    void TearDown() override
    {
        program.reset();
        sway.reset();
    }

    QRect windowRect() const
    {
        const auto window = sway->windowOf(program->pid());
        return window ? window->rect : QRect();
    }
    QPoint onScreen(QPoint windowPoint) const { return windowRect().topLeft() + windowPoint; }
    // Presses at a window point and moves the pointer a step at a time, until the window has moved
    // or the steps are used up; then releases. Whether the window moved.
    bool dragFrom(QPoint windowPoint, const QString& button)
    {
        const QRect before = windowRect();
        const QPoint start = onScreen(windowPoint);
        sway->moveTo(start);
        sway->pointer(QStringLiteral("press ") + button);
        bool moved = false;
        for (int step = 1; step <= 40 && !moved; ++step) {
            sway->moveTo(start + QPoint(step * 2, step * 2));
            moved = windowRect().topLeft() != before.topLeft();
        }
        // On a busy machine the program may ask for the move only after the last step, and the
        // compositor moves the window only with motion that comes after: keep the pointer moving.
        int nudge = 0;
        if (!moved)
            moved = eventually(
                [&] {
                    sway->moveTo(start + QPoint(80 + (nudge++ % 2) * 2, 80));
                    return windowRect().topLeft() != before.topLeft();
                },
                5000);
        sway->pointer(QStringLiteral("release ") + button);
        return moved;
    }
    void click(QPoint windowPoint)
    {
        sway->moveTo(onScreen(windowPoint));
        sway->pointer(QStringLiteral("press"));
        sway->pointer(QStringLiteral("release"));
    }

    static constexpr QPoint inside { 80, 120 };
    QTemporaryDir home;
    QImage screen;
    std::optional<HeadlessSway> sway;
    std::optional<TestableProgram> program;
};

TEST_P(OnSway, TheDesktopShowsOutsideTheOutlineAndTheWindowFloatsAtItsOwnSize)
{
    const auto window = sway->windowOf(program->pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->floating);
    EXPECT_EQ(window->rect.size(), QSize(204, 231));

    // Every device pixel of the window: the desktop's colour exactly where the outline is not.
    const int scale = GetParam().scale;
    const QRegion outline = outlineAt(scale);
    const QPoint origin = window->rect.topLeft() * scale;
    int wrong = 0;
    QPoint firstWrong;
    for (int y = 0; y < 231 * scale; ++y)
        for (int x = 0; x < 204 * scale; ++x) {
            const bool desktop = screen.pixel(origin + QPoint(x, y)) == HeadlessSway::background;
            if (desktop == outline.contains(QPoint(x, y)) && wrong++ == 0)
                firstWrong = QPoint(x, y);
        }
    EXPECT_EQ(wrong, 0) << "device pixels on the wrong side of the outline, the first at " << firstWrong.x() << ","
                        << firstWrong.y();
}

TEST_P(OnSway, APressOutsideTheOutlineDoesNotReachTheWindowAndOneOnTheSkinMovesIt)
{
    EXPECT_FALSE(dragFrom({ 200, 5 }, QStringLiteral("right"))) << "right of the panel, above the disc";
    EXPECT_FALSE(dragFrom({ 185, 225 }, QStringLiteral("right"))) << "below the disc";
    EXPECT_TRUE(dragFrom(bareSkin, QStringLiteral("right")));
    EXPECT_TRUE(dragFrom(bareSkin, QString()));
    EXPECT_EQ(windowRect().size(), QSize(204, 231));
}

TEST_P(OnSway, TheRecordAndStopButtonsWork)
{
    click(recordBar);
    ASSERT_TRUE(program->waitForRecordState(2));
    click(glassCut);
    ASSERT_TRUE(program->waitForRecordState(1));
    EXPECT_TRUE(eventually([&] { return QFileInfo(home.filePath(QStringLiteral("saved.wav"))).size() > 44; }));
}

INSTANTIATE_TEST_SUITE_P(Platforms, OnSway,
    ::testing::Values(
        Platform { "native", false }, Platform { "xwayland", true }, Platform { "nativeAtScale2", false, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
