// Mouse button and shift mapping, command buttons pressed from code, the scroll bar's change
// rules with a top end larger than its bottom end, and timers that tick on the clock's seconds.
#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/PictureBox.h"
#include "forms/Screen.h"
#include "forms/TextBox.h"
#include "forms/Timer.h"
#include "forms/VScrollBar.h"
#include "system/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

// One handler call as it arrived: kind is 'D' for down, 'M' for move or 'U' for up, and the rest
// are the handler's arguments unchanged.
struct MouseCall {
    char kind;
    std::int16_t button;
    std::int16_t shift;
    float x;
    float y;
};

// Delivers the event straight to the widget and returns when it is handled, without a real
// pointer. `at` is in the widget's pixels. `held` is the state after the event, as Qt reports it:
// a press includes its own button, a release no longer does.
void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

class PictureBoxMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed scale makes the numbers independent of the screen: at 15 twips per pixel, 465
        // twips are 31 pixels and 1500 are 100.
        Screen::setTwipsPerPixelForTesting(15, 15);
        box.setBoundsTwips(465, 120, 1500, 315);
        box.MouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) {
            calls.push_back({ 'D', b, s, x, y });
        };
        box.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
            calls.push_back({ 'M', b, s, x, y });
        };
        box.MouseUp = [this](std::int16_t b, std::int16_t s, float x, float y) {
            calls.push_back({ 'U', b, s, x, y });
        };
    }
    // The scale belongs to Screen and not to the fixture, so without this call the 15 would carry
    // over into later tests.
    void TearDown() override { Screen::setTwipsPerPixelForTesting(0, 0); }

    // The form is declared before its child so that it is destroyed after it. In the other order
    // the form would delete, as its Qt child, a box that is a member here.
    Form form;
    PictureBox box { &form };
    std::vector<MouseCall> calls;
};

TEST_F(PictureBoxMouse, PressReportsTheChangedButtonMoveTheSumHeldInTwips)
{
    send(&box, QEvent::MouseButtonPress, { 10, 2 }, Qt::LeftButton, Qt::LeftButton);
    // The left button is already held, but a press reports only the button that changed: 2. Shift
    // (1) and Control (2) add up to 3.
    send(&box, QEvent::MouseButtonPress, { 10, 2 }, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
        Qt::ShiftModifier | Qt::ControlModifier);
    // A move has no changed button and reports the sum of those held, 1 + 2 = 3, with Alt as 4.
    // Pixel (20, 4) becomes (300, 60) twips.
    send(&box, QEvent::MouseMove, { 20, 4 }, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::AltModifier);
    send(&box, QEvent::MouseButtonRelease, { 20, 4 }, Qt::LeftButton, Qt::RightButton);
    send(&box, QEvent::MouseMove, { 120, 30 }, Qt::NoButton, Qt::RightButton);
    send(&box, QEvent::MouseButtonRelease, { 120, 30 }, Qt::RightButton, Qt::NoButton);
    send(&box, QEvent::MouseButtonPress, { 0, 0 }, Qt::MiddleButton, Qt::MiddleButton);

    const std::vector<MouseCall> expected {
        { 'D', 1, 0, 150, 30 },
        { 'D', 2, 3, 150, 30 },
        { 'M', 3, 4, 300, 60 },
        { 'U', 1, 0, 300, 60 },
        { 'M', 2, 0, 1800, 450 }, // outside the box: the press keeps the events coming
        { 'U', 2, 0, 1800, 450 },
        { 'D', 4, 0, 0, 0 },
    };
    // Fatal, because the loop below indexes calls by the expected rows.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].button, expected[i].button);
        EXPECT_EQ(calls[i].shift, expected[i].shift);
        EXPECT_FLOAT_EQ(calls[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(calls[i].y, expected[i].y);
    }
}

TEST_F(PictureBoxMouse, FormPositionsFollowTheFormScaleModeAndDesignPositionsStayTwips)
{
    // The box does not move; its 465 twips simply read as 31 pixels.
    form.setScaleMode(vbPixels);
    EXPECT_FLOAT_EQ(box.Left(), 31);
    EXPECT_FLOAT_EQ(box.Width(), 100);
    box.setLeft(10);
    EXPECT_EQ(box.x(), 10);
    // The position is kept, not the number: 10 pixels read as 150 twips.
    form.setScaleMode(vbTwips);
    EXPECT_FLOAT_EQ(box.Left(), 150);
}

TEST(CommandButton, ValueTrueRunsClickAtOnceEvenWhenHidden)
{
    Form form;
    CommandButton button(&form);
    button.hide();
    int clicks = 0;
    button.Click = [&] { ++clicks; };
    // Click has run by the time this returns, with no event loop and no visible button needed.
    // Setting false raises nothing, so the count stays at 1.
    button.setValue(true);
    button.setValue(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.Visible());
}

TEST(Containers, PressesOnALabelStayWithItAndFrameChildrenArePlacedInTwips)
{
    Screen::setTwipsPerPixelForTesting(15, 15);
    Form form;
    form.setScaleMode(vbPixels);
    int formPresses = 0;
    form.MouseDown = [&](std::int16_t, std::int16_t, float, float) { ++formPresses; };
    Label label(&form);
    label.setBoundsTwips(150, 1005, 1215, 255);
    float labelX = 0;
    label.MouseDown = [&](std::int16_t, std::int16_t, float x, float) { labelX = x; };
    // Qt passes a mouse event that a widget ignores on to its parent. The count of 1 below, which
    // comes from the form's own press, shows that the label kept this one.
    send(&label, QEvent::MouseButtonPress, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    send(&form, QEvent::MouseButtonPress, { 150, 4 }, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(formPresses, 1);
    EXPECT_FLOAT_EQ(labelX, 4); // the form's units: pixels

    Frame frame(&form);
    frame.setBoundsTwips(3000, 1790, 2055, 735);
    CheckBox check(&frame);
    check.setBoundsTwips(120, 290, 1335, 255);
    // The design values divided by 15: 120 gives 8, 290 gives 19.3 and so 19, 1335 gives 89 and
    // 255 gives 17.
    EXPECT_EQ(check.geometry(), QRect(8, 19, 89, 17));
    // A child of the frame reads in twips although the form is set to pixels; the frame itself, a
    // child of the form, reads 3000 / 15 = 200.
    EXPECT_FLOAT_EQ(check.Left(), 120);
    EXPECT_FLOAT_EQ(frame.Left(), 200);
    Screen::setTwipsPerPixelForTesting(0, 0);
}

TEST(Controls, CheckBoxRaisesClickOnEveryChangeAndLockedTextBoxesRefuseTyping)
{
    Form form;
    CheckBox check(&form);
    int clicks = 0;
    check.Click = [&] { ++clicks; };
    check.setValue(vbChecked);
    // Neither the same value again nor the invalid 7 changes anything, so only the first check and
    // the later uncheck count: 2 clicks.
    check.setValue(vbChecked);
    check.setValue(7);
    EXPECT_EQ(check.Value(), vbChecked);
    check.setValue(vbUnchecked);
    EXPECT_EQ(clicks, 2);

    TextBox text(&form);
    text.setLocked(true);
    // The lock holds back the user only; text set from code still goes in.
    text.setText(QStringLiteral("AM"));
    QTest::keyClicks(text.lineEdit(), QStringLiteral("xy"));
    EXPECT_EQ(text.Text(), QStringLiteral("AM"));
}

class ScrollBarRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.resize(200, 200);
        bar.setGeometry(10, 10, 17, 120);
        // Min, the top end, is the larger one. The range is set before the value so that 5 lies
        // inside it.
        bar.setMin(12);
        bar.setMax(1);
        bar.setValue(5);
        // The handlers are attached after the set-up assignments, so changes starts empty.
        bar.Change = [this] { changes.push_back(bar.Value()); };
        bar.Scroll = [this] { ++scrolls; };
        form.show();
        // The clicks aim at parts of the bar as laid out on screen, so the window has to be up
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Gives the rectangle of one part in the bar's own pixels. The option is filled by hand
    // because Qt's initStyleOption is protected. Ask again after each change of value, as the
    // thumb and the areas beside it move.
    QRect part(QStyle::SubControl control)
    {
        QStyleOptionSlider option;
        auto* qt = bar.scrollBar();
        option.initFrom(qt);
        option.orientation = Qt::Vertical;
        option.minimum = qt->minimum();
        option.maximum = qt->maximum();
        option.sliderPosition = qt->sliderPosition();
        option.sliderValue = qt->value();
        option.singleStep = qt->singleStep();
        option.pageStep = qt->pageStep();
        // Qt's bar runs the usual way, from top to bottom; the reversed ends are the wrapper's
        // business.
        option.upsideDown = false;
        return qt->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, qt);
    }

    Form form;
    VScrollBar bar { &form };
    std::vector<std::int16_t> changes;
    int scrolls = 0;
};

TEST_F(ScrollBarRules, UpArrowIncreasesAndDownArrowDecreasesWhenMinIsTheLargerEnd)
{
    // SubLine is the upper arrow: 5 goes to 6 and 7, then the lower arrow takes it back to 6.
    QTest::mouseClick(bar.scrollBar(), Qt::LeftButton, {}, part(QStyle::SC_ScrollBarSubLine).center());
    QTest::mouseClick(bar.scrollBar(), Qt::LeftButton, {}, part(QStyle::SC_ScrollBarSubLine).center());
    QTest::mouseClick(bar.scrollBar(), Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(changes, (std::vector<std::int16_t> { 6, 7, 6 }));
}

TEST_F(ScrollBarRules, PageClickAndKeyboardRaiseChange)
{
    // AddPage is the track below the thumb. LargeChange is left as it was, and the click moves by
    // one, from 5 to 4.
    QTest::mouseClick(bar.scrollBar(), Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddPage).center());
    bar.scrollBar()->setFocus();
    QTest::keyClick(bar.scrollBar(), Qt::Key_Up);
    EXPECT_EQ(changes, (std::vector<std::int16_t> { 4, 5 }));
}

// The keys move the focused bar; a user working by keys alone must see which one that is.
TEST_F(ScrollBarRules, TheFocusedBarShowsIt)
{
    // Qt gives a widget the keyboard focus only in the active window, so hasFocus would fail
    // without this.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    bar.scrollBar()->setFocus();
    ASSERT_TRUE(bar.scrollBar()->hasFocus());
    // The same bar is painted with and without focus; only a visible mark makes the two images
    // differ.
    const QImage focused = bar.scrollBar()->grab().toImage();
    bar.scrollBar()->clearFocus();
    EXPECT_NE(bar.scrollBar()->grab().toImage(), focused);
}

TEST_F(ScrollBarRules, ThumbDragRaisesChangeOnlyAtRelease)
{
    auto* qt = bar.scrollBar();
    // Taken once, before the drag. The thumb moves with it, so all later points are offsets from
    // this one.
    const QPoint grip = part(QStyle::SC_ScrollBarSlider).center();
    send(qt, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    send(qt, QEvent::MouseMove, grip + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    send(qt, QEvent::MouseMove, grip + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    // While the button is down only Scroll is raised, and Value still gives the old 5; the release
    // commits the new value with a single Change.
    EXPECT_TRUE(changes.empty());
    EXPECT_GT(scrolls, 0);
    EXPECT_EQ(bar.Value(), 5);
    send(qt, QEvent::MouseButtonRelease, grip + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(changes.size(), 1u);
    // Where the thumb ends up depends on the style's sizes, so only the direction is checked.
    EXPECT_LT(changes[0], 5); // dragged down, towards Max = 1
    EXPECT_EQ(bar.Value(), changes[0]);
}

TEST_F(ScrollBarRules, AssignmentRaisesChangeOnlyWhenTheValueChangesAndStaysInRange)
{
    bar.setValue(12);
    bar.setValue(12);
    // 40 is held at 12, which is no change, and -3 at 1, which is one. Of the four assignments
    // only the first and the last are reported.
    bar.setValue(40);
    bar.setValue(-3);
    EXPECT_EQ(changes, (std::vector<std::int16_t> { 12, 1 }));
    EXPECT_EQ(bar.scrollBar()->value(), 11); // the bottom of the bar
}

// At the time now, a timer with this interval in milliseconds has to wait expected milliseconds.
struct ClockTickCase {
    QTime now;
    std::int32_t interval;
    int expected;
};

TEST(ClockSecondTimer, NextTickLandsJustAfterASecondTurns)
{
    const int lag = Timer::clockTickLagMs;
    // The wait runs to a turn of the second plus the lag. At 12:00:00.400 that is 600 + lag; an
    // interval of 2000 at .500 goes to the second turn, 1500 + lag. Exactly on a turn the next one
    // is meant, not the one just reached.
    const ClockTickCase cases[] = {
        { QTime(12, 0, 0, 0), 1000, 1000 + lag },
        { QTime(12, 0, 0, lag), 1000, 1000 },
        { QTime(12, 0, 0, 400), 1000, 600 + lag },
        // Woken just before the turn: the next tick follows right after it.
        { QTime(12, 0, 0, 998), 1000, 2 + lag },
        { QTime(12, 0, 0, 500), 2000, 1500 + lag },
    };
    for (const ClockTickCase& c : cases) {
        SCOPED_TRACE(c.now.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString());
        EXPECT_EQ(Timer::msUntilClockTick(c.now, c.interval), c.expected);
    }
}

TEST(ClockSecondTimer, EveryTickReadsANewSecondOfTheClock)
{
    // A clock whose seconds turn 370 ms away from the real ones, as a stepped system clock would.
    tv::sys::Clock::setSource([] { return QDateTime::currentDateTime().addMSecs(370); });
    Timer timer;
    // The timer stays off until everything is set, so its first wait is already reckoned from the
    // clock.
    timer.setEnabled(false);
    timer.setInterval(1000);
    timer.setOnClockSeconds(true);
    std::vector<QDateTime> ticks;
    // The ticks are stamped by the shifted clock and not the system's, since its seconds are the
    // ones to be met.
    timer.Tick = [&] { ticks.push_back(tv::sys::Clock::preciseNow()); };
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 5000));
    // Put back before the fatal check below, which could otherwise leave the shifted clock to
    // later tests.
    tv::sys::Clock::setSource({});
    ASSERT_GE(ticks.size(), 3u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(ticks[i].time().msec(), Timer::clockTickLagMs);
        EXPECT_LT(ticks[i].time().msec(), 400); // late only by the machine's load
        if (i > 0) {
            // The earlier tick is set back to its whole second, so 1.390 and 2.005 count as one
            // second apart. A skipped or repeated second would give 2 or 0.
            EXPECT_EQ(ticks[i - 1].time().addMSecs(-ticks[i - 1].time().msec()).secsTo(ticks[i].time()), 1);
        }
    }
}

struct ScrollKeyCase {
    Qt::Key key;
    std::int16_t from;
    std::int16_t to;
};

TEST_F(ScrollBarRules, KeysMoveBySmallAndLargeChangeWithinTheEnds)
{
    // With steps of 4 and ends of 12 and 1, Page Up from 10 would reach 14 and stops at 12; Page
    // Down from 2 would reach -2 and stops at 1.
    bar.setLargeChange(4);
    EXPECT_TRUE(bar.scrollBar()->focusPolicy() & Qt::TabFocus);
    const ScrollKeyCase cases[] = {
        { Qt::Key_Up, 5, 6 },
        { Qt::Key_Down, 5, 4 },
        { Qt::Key_PageUp, 5, 9 },
        { Qt::Key_PageDown, 5, 1 },
        { Qt::Key_PageUp, 10, 12 },
        { Qt::Key_Up, 12, 12 },
        { Qt::Key_Down, 1, 1 },
        { Qt::Key_PageDown, 2, 1 },
    };
    for (const ScrollKeyCase& c : cases) {
        SCOPED_TRACE(int(c.key));
        // This assignment may raise Change itself, so the list is cleared before the key is sent.
        bar.setValue(c.from);
        changes.clear();
        QTest::keyClick(bar.scrollBar(), c.key);
        EXPECT_EQ(bar.Value(), c.to);
        // A key that cannot move the value, such as Up at 12, must not raise Change.
        EXPECT_EQ(changes.size(), c.from == c.to ? 0u : 1u);
    }
}

// Notes the reason of each attempt to close and refuses it, so the form stays open for the next
// key.
class ClosingForm : public Form {
public:
    std::vector<std::int16_t> closes;

protected:
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override
    {
        closes.push_back(UnloadMode);
        Cancel = 1;
    }
};

struct CloseKeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
};

TEST(FormKeys, EnterAndEscapeCloseAsTheCloseBoxDoesWhenAsked)
{
    const CloseKeyCase cases[] = {
        { Qt::Key_Return, Qt::NoModifier, true },
        { Qt::Key_Enter, Qt::KeypadModifier, true },
        { Qt::Key_Escape, Qt::NoModifier, true },
        { Qt::Key_Return, Qt::ControlModifier, false },
        { Qt::Key_Space, Qt::NoModifier, false },
    };
    for (bool asked : { false, true }) {
        for (const CloseKeyCase& c : cases) {
            SCOPED_TRACE(std::to_string(int(c.key)) + (asked ? " asked" : " not asked"));
            ClosingForm form;
            form.setClosesOnEnterAndEscape(asked);
            TextBox text(&form);
            text.setLocked(true);
            CheckBox check(&form);
            form.Show();
            // The keys go to the children, not to the form, so they have to reach it from a locked
            // text field as well as from a check box.
            for (QWidget* focused : { static_cast<QWidget*>(text.lineEdit()), static_cast<QWidget*>(check.checkBox()) })
                QTest::keyClick(focused, c.key, c.modifiers);
            // One attempt for each of the two children, or none; with 0 the vector below is empty.
            const std::size_t expected = asked && c.closes ? 2 : 0;
            EXPECT_EQ(form.closes, std::vector<std::int16_t>(expected, vbFormControlMenu));
            form.Unload();
        }
    }
}

TEST(FormKeys, SpaceTogglesACheckBox)
{
    Form form;
    CheckBox check(&form);
    int clicks = 0;
    check.Click = [&] { ++clicks; };
    form.Show();
    // Space is the one key of the table above that the check box itself uses; each press toggles
    // it and raises Click once.
    QTest::keyClick(check.checkBox(), Qt::Key_Space);
    EXPECT_EQ(check.Value(), vbChecked);
    QTest::keyClick(check.checkBox(), Qt::Key_Space);
    EXPECT_EQ(check.Value(), vbUnchecked);
    EXPECT_EQ(clicks, 2);
}

} // namespace
