// A recording whose sound input stops by itself before the stop command: the count stops at what
// was recorded, the user is told why at once, what was recorded is saved the normal way and the
// confirmation says how long it is. Also the words of failed saves and failed starts.
#include "RecorderFixture.h"

#include "forms/MsgBox.h"
#include "mci/SoundDevices.h"
#include "recorder/RecordStartFailure.h"
#include "support/WavFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>

using tonvale::RecordingState;
using namespace std::chrono_literals;

namespace {

// Frames per second expected in the saved files; 12 s of sound is 12 * 44100 = 529200 frames.
constexpr int rate = 44100;

// Takes the frame count from the header of the file, which therefore has to match what was really
// recorded.
sf_count_t framesIn(const QString& path)
{
    return tonvale::test::readWavFacts(path).headerFrames;
}

// The start of the message; the reason for the stop follows it, so tests compare the beginning and
// check that more text comes after.
const QString stoppedAfter12 = QStringLiteral("The sound input stopped after 12 sec: ");

// Adds to the recorder fixture an input that fails partway, and collects the desktop-style notices
// beside the message boxes, so a test can check that the user is told through both.
class EarlyStopFixture : public RecorderFixture {
protected:
    EarlyStopFixture()
    {
        // Summary and body are joined into one entry, so the size of the list is the number of
        // notices and a search covers both parts.
        module.notify = [this](const QString& summary, const QString& body) { notices << summary + u'|' + body; };
    }

    // 12 s recorded, then the input fails; the clock goes on for two more seconds.
    void recordThenFail()
    {
        // The order matters: sound runs for 12 s, fails, and then 2 s pass without any being
        // captured. The wall clock moves by the full 14 s, so a count taken from it would show 14
        // sec instead of 12.
        audio->advance(12s);
        audio->failRunningCaptures();
        audio->advance(2s);
        clockNow = clockNow.addSecs(14);
    }

    // The texts of the message boxes in the order they were shown; the underscore keeps the name
    // apart from the fixture's own prompts member.
    QStringList prompts_() const
    {
        QStringList shown;
        for (const auto& box : prompts.messageBoxes)
            shown << box.prompt;
        return shown;
    }

    QStringList notices;
};

// However the stop is noticed, a manual recording ends the same way.
struct ManualNoticeCase {
    const char* name;
    void (*notice)(RecorderFixture&);
};

class ManualEarlyStop : public EarlyStopFixture, public ::testing::WithParamInterface<ManualNoticeCase> { };

TEST_P(ManualEarlyStop, TellsAtOnceAndSavesWhatWasRecordedThroughTheDialog)
{
    startRecording();
    recordThenFail();
    const QString target = path(QStringLiteral("cut short.wav"));
    // A value the check below cannot mistake for success, should the dialog not open.
    std::size_t boxesBeforeDialog = 99;
    // Runs while the file dialog is up and notes how many boxes came before it: one, the message
    // about the stop.
    prompts.whileFileDialog = [&](const auto&) { boxesBeforeDialog = prompts.messageBoxes.size(); };
    prompts.answerFileDialog(target);

    GetParam().notice(*this);

    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(Timer1.Enabled());
    EXPECT_EQ(Label1.Caption(), QStringLiteral("12 sec"));
    const QStringList shown = prompts_();
    // Two boxes are expected, the early stop and the confirmation. The assertion also guards the
    // indexing that follows.
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(stoppedAfter12)) << shown[0].toStdString();
    // The first line has to be longer than the fixed beginning, whatever the words of the reason
    // are.
    EXPECT_GT(shown[0].section(u'\n', 0, 0).size(), stoppedAfter12.size()) << "a reason is given";
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    EXPECT_EQ(boxesBeforeDialog, 1u) << "told before the dialog";
    EXPECT_EQ(shown[1],
        QStringLiteral("Recording saved as  ") + target
            + QStringLiteral("\n12 sec recorded; the sound input stopped early."));
    // The saved sound ends where the input failed; the 2 s after it are not filled with silence.
    EXPECT_EQ(framesIn(target), 12 * rate);
    EXPECT_EQ(state.sLastSaveFile, target);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(stoppedAfter12));
    EXPECT_EQ(commands().back(), "close capture");
}

// Three ways to the same end: the one-second tick finds the stop by itself, while the stop command
// and the button release meet it when they try to stop the recording.
INSTANTIATE_TEST_SUITE_P(Cases, ManualEarlyStop,
    ::testing::Values(ManualNoticeCase { "ByTheTick", [](RecorderFixture& f) { f.cycle.Timer1_Timer(); } },
        ManualNoticeCase { "ByTheStopCommand", [](RecorderFixture& f) { f.cycle.Command2_Click(); } },
        ManualNoticeCase { "ByGlassCut",
            [](RecorderFixture& f) {
                // The release is handled as the end of a press, so the pressed state has to be set
                // first.
                f.buttons.iCutState = tonvale::Pressed;
                f.cycle.GlassCut_MouseUp(1, 0, 100, 100);
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EarlyStopFixture, TickOfAWorkingInputCountsOnAndAnIdleCycleAsksNothing)
{
    // With no recording running the answer comes without a command to the sound back end, which
    // the empty log confirms.
    EXPECT_FALSE(cycle.captureStoppedEarly());
    EXPECT_TRUE(commands().empty());
    startRecording();
    audio->advance(3s);
    // Sound and wall clock move together here, unlike in the failing case, so the tick must go on
    // counting and leave the timer on.
    clockNow = clockNow.addSecs(3);
    cycle.Timer1_Timer();
    EXPECT_FALSE(cycle.captureStoppedEarly());
    EXPECT_EQ(Label1.Caption(), QStringLiteral("3 sec"));
    EXPECT_TRUE(Timer1.Enabled());
    EXPECT_TRUE(prompts.messageBoxes.empty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(EarlyStopFixture, CancelAfterAnEarlyStopIsStillToldAsNotSaved)
{
    startRecording();
    recordThenFail();
    // No answer is queued for the save dialog, which then ends as a cancel.
    cycle.Timer1_Timer();
    // value() gives an empty text when there is no second box, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(prompts_().value(1), QStringLiteral("Recording Not Saved"));
    EXPECT_EQ(commands().back(), "close capture");
}

// The schedule's stop timer asks the cycle; the stop command gets there by the stop's result.
struct ScheduledNoticeCase {
    const char* name;
    void (*notice)(RecorderFixture&);
};

class ScheduledEarlyStop : public EarlyStopFixture, public ::testing::WithParamInterface<ScheduledNoticeCase> { };

TEST_P(ScheduledEarlyStop, SavesIntoThePanelFileFirstAndThenSaysHowLongItIs)
{
    startRecording();
    // The recording was started by hand; these settings turn it into a scheduled one, with the
    // automatic flag set, the counting timer off and the schedule's timer on.
    state.bAutoRecording = tonvale::True;
    Timer1.setEnabled(false);
    Timer3.setEnabled(true);
    panelFile = path(QStringLiteral("AutoRec.wav"));
    recordThenFail();
    // Stays at -1 if no box appears. Otherwise it holds the size of the panel file at the moment
    // the box is up.
    qint64 sizeWhenTold = -1;
    prompts.whileMessageBox = [&](const auto&) { sizeWhenTold = QFileInfo(panelFile).size(); };

    GetParam().notice(*this);

    EXPECT_TRUE(prompts.fileDialogs.empty());
    const QStringList shown = prompts_();
    // One box carries both the reason for the stop and the confirmation, since a scheduled save
    // has no dialog between them.
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(stoppedAfter12)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Recording saved as  ") + panelFile
        + QStringLiteral("\n12 sec recorded; the sound input stopped early.")))
        << shown[0].toStdString();
    // A WAV header takes 44 bytes, so a larger file already holds sound while the message is open.
    EXPECT_GT(sizeWhenTold, 44) << "written before the message waits for anyone";
    EXPECT_EQ(framesIn(panelFile), 12 * rate);
    // This flag makes a later play release choose the automatic file over the last manual save.
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);
    EXPECT_FALSE(Timer3.Enabled());
    EXPECT_EQ(notices.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduledEarlyStop,
    ::testing::Values(ScheduledNoticeCase { "ByTheStopTimer",
                          [](RecorderFixture& f) {
                              // The check and the report are separate calls: the caller asks first
                              // and reports only on a yes.
                              if (f.cycle.captureStoppedEarly())
                                  f.cycle.reportEarlyStop();
                          } },
        ScheduledNoticeCase { "ByTheStopCommand", [](RecorderFixture& f) { f.cycle.Command2_Click(); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A failed save names the file whole, the reason and what to do, each on its own line.
TEST_F(EarlyStopFixture, FailedSaveNamesTheFileTheReasonAndWhatToDo)
{
    startRecording();
    audio->advance(1s);
    const QString longFolder = path(QString(120, u'f') + u'/' + QString(120, u'g'));
    const QString missing = longFolder + QStringLiteral("/take.wav");
    prompts.answerFileDialog(missing);
    prompts.answerFileDialog(std::unexpected(tv::forms::Error::Cancelled));

    cycle.Command2_Click();

    ASSERT_GE(prompts.messageBoxes.size(), 1u);
    const QStringList lines = prompts.messageBoxes[0].prompt.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << prompts.messageBoxes[0].prompt.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The recording could not be saved as  ") + missing);
    EXPECT_EQ(lines[1], QStringLiteral("No such folder.")) << "the reason in words";
    EXPECT_TRUE(lines[2].contains(QStringLiteral("recording is kept")));
}

struct StartFailureCase {
    const char* name;
    // Makes the simulated input fail at one chosen stage of the start.
    void (*fail)(tv::mci::SimulatedAudio&);
};

class StartFailureWords : public RecorderFixture, public ::testing::WithParamInterface<StartFailureCase> { };

TEST_P(StartFailureWords, NameTheDeviceOnceWithOneHintAndShowOneBoxAtATime)
{
    GetParam().fail(*audio);
    std::size_t opensWhileShown = 0;
    // Presses the start command again from inside the open box, the way an impatient user would.
    prompts.whileMessageBox = [&](const auto&) {
        prompts.whileMessageBox = nullptr;
        // Emptied so that the count below holds just what the second press sends.
        audio->clearCommandLog();
        cycle.Command1_Click(); // pressed again while the box is up
        opensWhileShown = commands().size();
    };

    cycle.Command1_Click();

    // One box in total: the second press neither shows its own nor queues one for later.
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    const QString text = prompts.messageBoxes[0].prompt;
    EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(QString::fromStdString(tv::mci::soundDevice()))))
        << text.toStdString();
    // The phrase and the hint may each appear once, so a message put together from several sources
    // must not repeat them.
    EXPECT_EQ(text.count(QStringLiteral("cannot be opened")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Check that")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("microphone")));
    // Counts every command, not just opens: while the box is up, the second press must not reach
    // the sound back end at all.
    EXPECT_EQ(opensWhileShown, 0u);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
}

// The start can fail in two places, when the input is opened and when recording on it begins; the
// user gets the same kind of message for both.
INSTANTIATE_TEST_SUITE_P(Cases, StartFailureWords,
    ::testing::Values(StartFailureCase { "Open", [](tv::mci::SimulatedAudio& a) { a.failInputOpen(true); } },
        StartFailureCase { "Record", [](tv::mci::SimulatedAudio& a) { a.failInputStart(true); } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
