// Form life cycle: load, modal showing with a nested loop that keeps timers alive, query-unload
// reasons and cancelling, the Forms collection, and the end of the program with the last form.
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "forms/Timer.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

// Counts the life cycle events it receives and answers them with the cancel values a test has set.
// The counters are not reset by an unload, so they add up over several loads of the same object.
class RecordingForm : public Form {
public:
    int loads = 0;
    std::vector<std::int16_t> queryReasons;
    int unloads = 0;
    std::int16_t cancelQuery = 0;
    std::int16_t cancelUnload = 0;
    bool hideInsteadOfClosing = false;

protected:
    void Form_Load() override { ++loads; }
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override
    {
        queryReasons.push_back(UnloadMode);
        // Only a close by the user becomes a hide; an unload from code goes on to the normal
        // answer. The early return keeps Cancel at -1, which cancelQuery would otherwise
        // overwrite.
        if (hideInsteadOfClosing && UnloadMode == vbFormControlMenu) {
            Cancel = -1;
            Hide();
            return;
        }
        Cancel = cancelQuery;
    }
    void Form_Unload(std::int16_t& Cancel) override
    {
        ++unloads;
        Cancel = cancelUnload;
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, so TearDown has to clear it before the fixture is
        // gone.
        Form::setLastFormUnloadedHandler([this] { ++lastUnloads; });
    }
    void TearDown() override
    {
        // Unloading comes before the handler is cleared, so a last unload here still goes to the
        // counter.
        for (auto* form : Forms())
            form->Unload();
        Form::setLastFormUnloadedHandler({});
    }
    int lastUnloads = 0;
};

TEST_F(Lifecycle, LoadRunsFormLoadOnceWithoutShowingAndJoinsTheCollection)
{
    RecordingForm form;
    form.Load();
    form.Load();
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Forms(), std::vector<Form*> { &form });
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.loads, 1);
}

TEST_F(Lifecycle, ModalShowKeepsTimersTickingAndEndsWhenTheFormIsHidden)
{
    RecordingForm owner;
    owner.Load();
    RecordingForm dialog;
    // The timer belongs to the owner, not to the dialog, so its ticks must get through while
    // another form is modal.
    Timer timer(&owner);
    int ticks = 0;
    timer.setInterval(5);
    timer.Tick = [&] {
        // The third tick hides the dialog, which ends the nested loop and lets Show return. No
        // loop runs after that, so the count stays at exactly 3.
        if (++ticks == 3)
            dialog.Hide();
    };
    QTimer::singleShot(5000, &dialog, [&] { dialog.Hide(); }); // never hang the run
    dialog.Show(vbModal);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.isLoaded());
    EXPECT_FALSE(dialog.isShownModal());
}

TEST_F(Lifecycle, UserCloseAsksWithControlMenuReasonAndCodeUnloadWithCodeReason)
{
    RecordingForm form;
    form.Show();
    // close() takes the path of the window's close button, while Unload() further down is the
    // program's own request; the two must report different reasons.
    form.close();
    EXPECT_EQ(form.queryReasons, std::vector<std::int16_t> { vbFormControlMenu });
    EXPECT_EQ(form.unloads, 1);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.isVisible());

    // Showing an unloaded form loads it again, so Form_Load runs a second time.
    form.Show();
    EXPECT_EQ(form.loads, 2);
    EXPECT_TRUE(form.Unload());
    EXPECT_EQ(form.queryReasons, (std::vector<std::int16_t> { vbFormControlMenu, vbFormCode }));
}

// One way to refuse an unload. unloadEvents is the number of Form_Unload calls expected for each
// attempt.
struct CancelCase {
    std::int16_t cancelQuery;
    std::int16_t cancelUnload;
    int unloadEvents;
};

class UnloadCancel : public Lifecycle, public ::testing::WithParamInterface<CancelCase> { };

TEST_P(UnloadCancel, CancelKeepsTheFormLoadedAndShown)
{
    RecordingForm form;
    form.cancelQuery = GetParam().cancelQuery;
    form.cancelUnload = GetParam().cancelUnload;
    form.Show();
    form.close();
    EXPECT_FALSE(form.Unload());
    // There were two attempts, close() and Unload(), so the row { 0, -1, 1 } expects 2 calls and
    // the other rows none.
    EXPECT_EQ(form.unloads, 2 * GetParam().unloadEvents);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(lastUnloads, 0);
    // Stops refusing, so that a later unload of this form can go through.
    form.cancelQuery = form.cancelUnload = 0;
}

// Any non-zero answer refuses, so -1 and 1 act alike. A refusal in the query keeps Form_Unload
// from running at all; the last row passes the query and refuses in Form_Unload itself.
INSTANTIATE_TEST_SUITE_P(
    Forms, UnloadCancel, ::testing::Values(CancelCase { -1, 0, 0 }, CancelCase { 1, 0, 0 }, CancelCase { 0, -1, 1 }));

TEST_F(Lifecycle, QueryUnloadCanTurnAUserCloseIntoAHideThatEndsTheModalShowing)
{
    RecordingForm panel;
    panel.hideInsteadOfClosing = true;
    // Queued before Show, because a modal Show does not return until the form is hidden; the
    // nested loop then delivers the close.
    QTimer::singleShot(0, &panel, [&] { panel.close(); });
    QTimer::singleShot(5000, &panel, [&] { panel.Hide(); });
    panel.Show(vbModal);
    EXPECT_TRUE(panel.isLoaded());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.queryReasons, std::vector<std::int16_t> { vbFormControlMenu });
}

TEST_F(Lifecycle, TheLastUnloadEndsTheProgramOnlyOnce)
{
    RecordingForm first;
    RecordingForm second;
    first.Load();
    second.Load();
    EXPECT_TRUE(first.Unload());
    EXPECT_EQ(lastUnloads, 0);
    EXPECT_TRUE(second.Unload());
    // Unloading a form that is not loaded succeeds but must not report the last unload again.
    EXPECT_TRUE(second.Unload());
    EXPECT_EQ(lastUnloads, 1);
    EXPECT_TRUE(Forms().empty());
}

TEST_F(Lifecycle, WindowStateMinimisesAndRestores)
{
    RecordingForm form;
    form.Show();
    form.setWindowState(vbMinimized);
    EXPECT_EQ(form.WindowState(), vbMinimized);
    form.setWindowState(vbNormal);
    EXPECT_EQ(form.WindowState(), vbNormal);
    EXPECT_TRUE(form.isLoaded());
}

// Last in this file: ending the main loop marks the thread as quitting for later nested loops.
TEST(ProgramEnd, MainLoopReturnsWhenTheLastFormUnloads)
{
    // A plain TEST, without the fixture's counting handler, so the message loop itself has to end.
    RecordingForm main;
    RecordingForm panel;
    main.Show();
    panel.Load();
    QTimer::singleShot(0, &main, [&] {
        main.Unload();
        // The second unload waits for another turn of the loop. If the loop ended with main alone,
        // panel would still be loaded and the check for an empty collection would fail.
        QTimer::singleShot(0, &panel, [&] { panel.Unload(); });
    });
    QTimer failSafe;
    failSafe.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&failSafe, &QTimer::timeout, [&] {
        timedOut = true;
        // The exit code 3 differs from the expected 0, so a timeout fails the test instead of
        // hanging it.
        QApplication::exit(3);
    });
    failSafe.start(5000);
    EXPECT_EQ(Form::runMessageLoop(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(Forms().empty());
    EXPECT_EQ(Form::runMessageLoop(), 0); // nothing loaded: returns at once
}

} // namespace
