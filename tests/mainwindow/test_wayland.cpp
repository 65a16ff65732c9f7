// The main window on a real Wayland compositor (a headless sway), natively and through XWayland:
// outside its outline the desktop's colour shows, it floats at its own size instead of being
// tiled, a press outside the outline does not reach it (the right button, which sway itself never
// takes for a move), a press on the bare skin moves it, and the record and stop-and-save buttons
// work. Skipped with the reason when sway, grim or XWayland cannot run here.
#include "support/HeadlessSway.h"
#include "support/PrivateBus.h"
#include "support/TestableProgram.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tonvale::test;

namespace {

struct Platform {
    const char* name;
    bool xwayland;
};

void PrintTo(const Platform& p, std::ostream* out)
{
    *out << p.name;
}

class OnSway : public ::testing::TestWithParam<Platform> {
protected:
    void SetUp() override
    {
        sway.emplace(GetParam().xwayland);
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
            return !screen.isNull() && screen.pixel(window->rect.topLeft() + inside) != HeadlessSway::background;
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
        // On a busy machine the compositor may move the window only after the last step.
        if (!moved)
            moved = eventually([&] { return windowRect().topLeft() != before.topLeft(); }, 3000);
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

    for (const QPoint outside : { QPoint(0, 0), QPoint(180, 20), QPoint(200, 5), QPoint(203, 230), QPoint(0, 230) })
        EXPECT_EQ(screen.pixel(onScreen(outside)), HeadlessSway::background)
            << "window point " << outside.x() << "," << outside.y();
    for (const QPoint skin : { inside, QPoint(200, 133), QPoint(30, 205) })
        EXPECT_NE(screen.pixel(onScreen(skin)), HeadlessSway::background)
            << "window point " << skin.x() << "," << skin.y();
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
    ::testing::Values(Platform { "native", false }, Platform { "xwayland", true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
