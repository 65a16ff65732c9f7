// Every way the main window ends, on the offscreen platform with simulated sound: the close
// button's release, the window manager's close (which must do exactly the same) and the end for a
// termination signal (which keeps the recording for the next start). Each is tried while
// recording and while idle; the sound commands sent and the forms left loaded show the outcome.
#include "mainwindow/ShapedForm.h"

#include "forms/Screen.h"
#include "forms/ScriptedPrompts.h"
#include "mci/SimulatedAudio.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using tonvale::RecordingState;
using tonvale::ShapedForm;

namespace {

void clickCloseButton(ShapedForm& form)
{
    QWidget* surface = form.GlassClose.surface();
    QWidget* inner = surface->childAt(12, 12);
    QWidget* target = inner ? inner : surface;
    const QPoint at = target->mapFrom(surface, QPoint(12, 12));
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

void closeByWindowManager(ShapedForm& form)
{
    // What Qt does for WM_DELETE_WINDOW.
    form.close();
}

void endForSignal(ShapedForm& form)
{
    form.endKeepingRecording();
}

struct EndCase {
    const char* name;
    std::function<void(ShapedForm&)> end;
    bool recording;
    std::vector<std::string> commands;
};

// The main window's own unload always closes playback.
const std::vector<std::string> unloadCommands { "stop voice1", "close voice1" };

std::vector<std::string> join(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class ProgramEnd : public ::testing::TestWithParam<EndCase> {
protected:
    ProgramEnd()
    {
        tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
        tv::forms::Form::setLastFormUnloadedHandler([this] { ++ended; });
        form = std::make_unique<ShapedForm>();
        form->Load();
        form->Show();
    }
    ~ProgramEnd() override
    {
        for (tv::forms::Form* loaded : tv::forms::Forms())
            loaded->Unload();
        form.reset();
        tv::forms::Form::setLastFormUnloadedHandler(nullptr);
        tv::forms::Screen::setTwipsPerPixelForTesting(0, 0);
    }

    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    tv::forms::ScriptedPrompts prompts;
    std::unique_ptr<ShapedForm> form;
    int ended = 0;
};

} // namespace

TEST_P(ProgramEnd, SendsItsCommandsUnloadsEveryFormAndAsksNothing)
{
    const EndCase& c = GetParam();
    if (c.recording) {
        form->recording.Command1_Click();
        ASSERT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);
    }
    form->Timer2.setEnabled(true); // an armed schedule must not start anything afterwards
    audio->clearCommandLog();
    const std::size_t shownBefore = prompts.messageBoxes.size();

    c.end(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 10000)) << "the program did not end";

    EXPECT_EQ(audio->commands(), c.commands);
    EXPECT_EQ(ended, 1);
    // Asked for only now in the idle cases, the record panel is made unloaded: a loaded one would
    // keep the ended program running.
    EXPECT_FALSE(form->form2().isLoaded());
    EXPECT_TRUE(tv::forms::Forms().empty());
    EXPECT_FALSE(form->isVisible());
    for (const auto* timer : { &form->Timer1, &form->Timer2, &form->Timer3 })
        EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(prompts.messageBoxes.size(), shownBefore);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd,
    ::testing::Values(EndCase { "CloseButtonWhileRecording", clickCloseButton, true,
                          join({ "stop capture", "close capture" }, unloadCommands) },
        EndCase { "CloseButtonWhileIdle", clickCloseButton, false, unloadCommands },
        EndCase { "WindowManagerCloseWhileRecording", closeByWindowManager, true,
            join({ "stop capture", "close capture" }, unloadCommands) },
        EndCase { "WindowManagerCloseWhileIdle", closeByWindowManager, false, unloadCommands },
        EndCase { "SignalWhileRecording", endForSignal, true,
            join(join({ "stop capture" }, unloadCommands), unloadCommands) },
        EndCase { "SignalWhileIdle", endForSignal, false, join(unloadCommands, unloadCommands) }),
    [](const auto& info) { return std::string(info.param.name); });
