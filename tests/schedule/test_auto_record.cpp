// The automatic triggers on the simulated sound device: arming, firing, stopping after the
// duration, the refusals, and saves that cannot reach their target.
#include "ScheduleFixture.h"

#include "recorder/RecordStartFailure.h"

#include "forms/Files.h"

#include <QFile>
#include <QFontMetrics>

namespace {

using namespace tv::forms;
using tonvale::RecordingState;

// Drives the triggers by hand: a test arms the panel, moves the clock and the simulated sound
// device on together, and runs the handler of each enabled timer, so that a five second wait takes
// no real time. The helpers leave the command log empty, so a test sees just what was sent after
// them. State, module, panel and host are the fixture's own members, shared by the triggers and
// the manual recording cycle, which is how the tests let the two meet.
class AutoRecordTest : public ScheduleFixture {
protected:
    // Armed at 1:00:00 PM for 1:00:05 PM, 3 s long.
    void armSoon()
    {
        setStart(1, 0, 5, true);
        setDuration(0, 0, 3);
        arm();
        // Drops whatever setup and arming sent, so that a later comparison of the whole log covers
        // the alarm alone.
        audio->clearCommandLog();
    }
    void tickFor(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // Time moves before the tick: the handlers then see the new second, and n calls from
            // 1:00:00 end with a tick at exactly 1:00:00 plus n seconds.
            pass(1);
            tick();
        }
    }
    void startManualRecording()
    {
        cycle.Command1_Click();
        // On failure this leaves the helper alone; the calling test runs on.
        ASSERT_EQ(state.iRecordState, RecordingState::Recording);
        audio->clearCommandLog();
    }
};

TEST_F(AutoRecordTest, ArmedScheduleRecordsForItsDurationIntoThePanelFile)
{
    armSoon();
    // Four ticks bring the clock to 1:00:04, one second short of the alarm, so nothing may have
    // been sent yet.
    tickFor(4);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_TRUE(audio->commands().empty());
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Record:"));

    // The fifth tick is the alarm. It hands over from Timer2 to Timer3: the first is used up, the
    // second now watches the duration.
    tickFor(1);
    EXPECT_EQ(module.glSecondsSinceSet, 5);
    EXPECT_FALSE(host.Timer2.Enabled());
    EXPECT_TRUE(host.Timer3.Enabled());
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_EQ(state.bAutoRecording, tonvale::True);
    EXPECT_EQ(module.gdAutoRecStart, clockNow);
    EXPECT_EQ(host.recordButton, QStringLiteral("recordbuttonrecording"));
    EXPECT_FALSE(host.Timer1.Enabled());
    // The whole log is compared, so an extra command at the start would fail here as well.
    EXPECT_EQ(
        audio->commands(), (std::vector<std::string> { "open new type waveaudio alias capture", "record capture" }));

    // At 1:00:07 the recording is 2 s old and must go on; the tick at 1:00:08 completes the 3 s
    // and saves.
    tickFor(2);
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    tickFor(1);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);
    EXPECT_FALSE(host.Timer3.Enabled());
    EXPECT_EQ(host.recordButton, QStringLiteral("recordbuttonup"));
    // The schedule's labels now say where the recording went.
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Saved"));
    EXPECT_TRUE(host.Label6.Caption().endsWith(QStringLiteral("\n(3.0 sec)")));
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    EXPECT_EQ(module.gsAutoRecFile, panel.Text8.Text());
    // The simulated device captures 44100 frames a second, so 3 s are 132300 frames.
    EXPECT_EQ(framesOf(panel.Text8.Text()), 3 * 44100);
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

TEST_F(AutoRecordTest, MissedTicksActAtTheNextOne)
{
    armSoon();
    // The machine slept through the start: the first tick after waking starts the recording.
    pass(3600);
    // The clock jumped from 1:00:00 to 2:00:00 at once. The start has to be a "reached or passed"
    // comparison, as the exact second 1:00:05 never had a tick.
    tick();
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    pass(10);
    tick();
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    // The file holds all that was captured up to the late tick: 10 s or 441000 frames, not cut
    // back to the armed 3 s.
    EXPECT_EQ(framesOf(panel.Text8.Text()), 10 * 44100);
}

TEST_F(AutoRecordTest, StartTimeEqualToArmingFiresAtTheFirstTick)
{
    setStart(1, 0, 0, true);
    arm();
    // A start time equal to the current second means now, zero seconds away, and not the same time
    // tomorrow.
    EXPECT_EQ(module.glSecondsToAlarm, 0);
    tickFor(1);
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
}

TEST_F(AutoRecordTest, AlarmDuringAManualRecordingIsUsedUpWithAMessage)
{
    armSoon();
    startManualRecording();
    tickFor(5);
    // The alarm comes at the fifth tick and finds the recorder busy. It tells the user once and
    // gives the schedule up instead of waiting for the manual recording to end.
    EXPECT_EQ(messages(), (std::vector<QString> { QStringLiteral("AutoRecord not initiated, as already Recording") }));
    EXPECT_EQ(prompts.messageBoxes[0].style, vbExclamation);
    EXPECT_FALSE(host.Timer2.Enabled());
    EXPECT_FALSE(host.Timer3.Enabled());
    EXPECT_EQ(host.Label5.Caption(), QString());
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);
    // The running capture was not touched: the log, emptied after the manual start, is still
    // empty.
    EXPECT_TRUE(audio->commands().empty());
}

TEST_F(AutoRecordTest, OpeningThePanelDisarms)
{
    armSoon();
    // Opening the panel blocks until it is hidden, so the user's part is queued first and runs
    // inside the panel's own event loop.
    QTimer::singleShot(0, [&] {
        panel.Check1.setValue(vbUnchecked);
        panel.close();
    });
    openRecordPanel(panel, host);
    // Ten ticks go well past 1:00:05, the start that was armed before the panel was opened.
    tickFor(10);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_TRUE(audio->commands().empty());
}

TEST_F(AutoRecordTest, AFileChosenDuringTheRecordingReceivesIt)
{
    armSoon();
    tickFor(5);
    const QString chosen = path(QStringLiteral("later choice.wav"));
    prompts.answerFileDialog(chosen);
    // The recording has begun by now. The target is read from the panel when the recording is
    // saved, so this choice still counts and the name armed earlier gets no file.
    panel.Command1_Click();
    tickFor(3);
    EXPECT_EQ(module.gsAutoRecFile, chosen);
    EXPECT_EQ(framesOf(chosen), 3 * 44100);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("AutoRec.wav"))));
    const auto sent = audio->commands();
    // The path stands in double quotes in the command, which keeps a name with a space in one
    // piece.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "save capture \"" + chosen.toStdString() + "\""), sent.end());
}

TEST_F(AutoRecordTest, ReArmingDuringTheRecordingKeepsItAndTakesTheNewDuration)
{
    armSoon();
    tickFor(5); // recording since 1:00:05 PM
    setStart(1, 0, 7, true); // during the recording
    setDuration(0, 0, 6);
    arm();
    // Both timers run at once here: Timer2 for the new alarm, Timer3 for the recording that is
    // still going.
    EXPECT_TRUE(host.Timer2.Enabled());
    EXPECT_TRUE(host.Timer3.Enabled());
    // At 1:00:07 the new alarm is refused, but the new duration already applies to the running
    // recording. It began at 1:00:05, so 6 s end it at 1:00:11; the old 3 s would have ended it at
    // 1:00:08.
    tickFor(2);
    EXPECT_EQ(messages(), (std::vector<QString> { QStringLiteral("AutoRecord not initiated, as already Recording") }));
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    // Now 1:00:10, 5 s into the recording.
    tickFor(3);
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    tickFor(1);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(framesOf(panel.Text8.Text()), 6 * 44100);
}

TEST_F(AutoRecordTest, APlayingFileIsStoppedBeforeTheSave)
{
    armSoon();
    tickFor(5);
    // Set by hand, as no file is really played; the save looks at this mode to decide whether the
    // voice must be stopped.
    playback.sPlayMode = QStringLiteral("playing");
    audio->clearCommandLog();
    tickFor(3);
    const auto sent = audio->commands();
    // Guards the iterators below: four commands are compared in order and at least one more, the
    // close, has to follow.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
        (std::vector<std::string> { "stop voice1", "close voice1", "stop capture",
            "save capture \"" + panel.Text8.Text().toStdString() + "\"" }));
    // The capture is closed last, since the sound can be saved only while its device is still
    // open.
    EXPECT_EQ(sent.back(), "close capture");
}

TEST_F(AutoRecordTest, StopAndSaveEndsTheAutomaticRecordingWithoutADialog)
{
    armSoon();
    tickFor(5);
    // Time passes without a tick, so the recording is one second long and Timer3 has not acted
    // when the stop button is pressed.
    pass(1);
    playback.sPlayMode = QStringLiteral("playing");
    cycle.Command2_Click();
    // An automatic recording already has its target, so the manual stop button saves there without
    // asking for a name.
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(host.Timer3.Enabled());
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    EXPECT_EQ(framesOf(panel.Text8.Text()), 44100);
    tickFor(5); // nothing left to stop
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
}

TEST_F(AutoRecordTest, AStartThatCannotRecordIsToldAndUsesTheScheduleUp)
{
    armSoon();
    audio->failInputOpen(true);
    tickFor(5);
    // Copied into a local so that the begin and end iterators below belong to the same container.
    const auto log = audio->commandLog();
    const auto failed = std::find_if(log.begin(), log.end(), [](const auto& logged) { return logged.result != 0; });
    // Must hold before the iterator is dereferenced for the expected text, which is built from the
    // result code of the command that failed.
    ASSERT_NE(failed, log.end());
    EXPECT_EQ(messages(), (std::vector<QString> { tonvale::recordStartFailureText(failed->result) }));
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);
    EXPECT_FALSE(host.Timer2.Enabled());
    EXPECT_FALSE(host.Timer3.Enabled());
    EXPECT_EQ(host.Label5.Caption(), QString());
    EXPECT_EQ(host.recordButton, QStringLiteral("recordbuttonup"));
    // The input works again, yet no recording follows: the failed start has used up the schedule
    // and there is no retry.
    audio->failInputOpen(false);
    tickFor(5);
    EXPECT_EQ(module.gbAutoRecLast, tonvale::False);
}

// The message comes once the recording is over: a stop pressed while it is shown finds nothing
// to save a second time.
TEST_F(AutoRecordTest, ASaveThatFailsKeepsTheSoundInARescueFile)
{
    armSoon();
    // Changed after arming, so the missing folder first matters when the recording is saved.
    panel.Text8.setText(path(QStringLiteral("gone/AutoRec.wav")));
    std::int16_t stateWhileShown = 0;
    prompts.whileMessageBox = [&](const auto&) {
        prompts.whileMessageBox = nullptr;
        stateWhileShown = state.iRecordState;
        cycle.Command2_Click();
    };
    // Five ticks to the alarm and three of recording; the save fails at the eighth.
    tickFor(8);
    EXPECT_EQ(stateWhileShown, RecordingState::Idle);
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    // The module names the rescue file that was really written, while the panel keeps the target
    // the user chose.
    EXPECT_NE(module.gsAutoRecFile, panel.Text8.Text());
    EXPECT_EQ(framesOf(module.gsAutoRecFile), 3 * 44100);
    // The part after the first line break is the length; the name above it is the rescue file's.
    EXPECT_EQ(host.Label6.Caption().section(u'\n', 1), QStringLiteral("(3.0 sec)"));
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    const QString& told = prompts.messageBoxes[0].prompt;
    EXPECT_TRUE(told.contains(panel.Text8.Text()));
    EXPECT_TRUE(told.contains(QStringLiteral("\n\nNo such folder.\n\n"))) << "the reason in words";
    EXPECT_TRUE(told.contains(module.gsAutoRecFile));
    QFile::remove(module.gsAutoRecFile);
}

// The saved name and its length under "Saved" fit the window's narrow label, which would wrap a
// longer line under the copyright line.
TEST_F(AutoRecordTest, TheSavedLengthFitsTheLabelInTheFirstFormThatFits)
{
    const QFontMetrics metrics(host.Label6.Font().toQFont());
    const int width = host.scheduleLabelWidth();
    EXPECT_EQ(tonvale::AutoRecordTriggers::savedLengthLine(3000, metrics, width), QStringLiteral("(3.0 sec)"));
    EXPECT_EQ(tonvale::AutoRecordTriggers::savedLengthLine(3000, metrics, 1000), QStringLiteral("(3.0 sec)"));
    // No form fits one pixel, so the shortest is returned even though it is too wide: 3600000 ms
    // is 1:00:00, and 125000 ms is 125 s or 2:05.
    EXPECT_EQ(tonvale::AutoRecordTriggers::savedLengthLine(3600000, metrics, 1), QStringLiteral("1:00:00"));
    EXPECT_EQ(tonvale::AutoRecordTriggers::savedLengthLine(125000, metrics, 1), QStringLiteral("2:05"));
    // From 20 s up to nine and a half hours, near the longest duration the panel's single hour
    // digit allows.
    for (const double milliseconds : { 20000.0, 754300.0, 3600000.0, 9.5 * 3600000 }) {
        const QString line = tonvale::AutoRecordTriggers::savedLengthLine(milliseconds, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
}

TEST_F(AutoRecordTest, TheNextRecordingStartedByHandClearsTheSavedNote)
{
    armSoon();
    startManualRecording();
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Record:")) << "the armed schedule is still announced";
    // The save dialog of the manual recording is cancelled. The recorder must be free again when
    // the alarm comes at the fifth tick, or the schedule would be refused and no "Saved" would
    // appear.
    prompts.answerFileDialog(std::unexpected(tv::forms::Error::Cancelled));
    cycle.Command2_Click();
    tickFor(8);
    ASSERT_EQ(host.Label5.Caption(), QStringLiteral("Saved"));
    startManualRecording();
    EXPECT_EQ(host.Label5.Caption(), QString());
    EXPECT_EQ(host.Label6.Caption(), QString());
}

TEST_F(AutoRecordTest, WhenNoFolderTakesItTheStopButtonStillCan)
{
    armSoon();
    // A plain file where every folder should be: nothing can be made below it.
    const QString blocker = path(QStringLiteral("blocker"));
    ASSERT_TRUE(WriteFile(blocker, "not a folder"));
    panel.Text8.setText(blocker + QStringLiteral("/AutoRec.wav"));
    // The rescue folders lie below the same plain file as the target, so the first save and both
    // rescues fail.
    triggers.setRescueFolders({ blocker + QStringLiteral("/home"), blocker + QStringLiteral("/tmp") });
    tickFor(8);
    EXPECT_EQ(messages().size(), 1u) << module.gsAutoRecFile.toStdString();
    EXPECT_EQ(module.gbAutoRecLast, tonvale::False);
    // With nowhere to write, the sound is kept in the open capture. The state stays at recording
    // but no longer counts as automatic, so the stop button treats it as a manual one and asks for
    // a name.
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);

    const QString chosen = path(QStringLiteral("saved by hand.wav"));
    prompts.answerFileDialog(chosen);
    cycle.Command2_Click();
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    // The full 3 s are still there after the failed saves.
    EXPECT_EQ(framesOf(chosen), 3 * 44100);
}

TEST_F(AutoRecordTest, RescueNamesNeverReplaceAnExistingFile)
{
    const QDateTime stamp(QDate(2024, 3, 1), QTime(13, 0, 5));
    const QString first = tonvale::AutoRecordTriggers::rescueFileName(dir.path(), stamp);
    EXPECT_EQ(first, path(QStringLiteral("AutoRec-20240301-130005.wav")));
    ASSERT_TRUE(WriteFile(first, "taken"));
    // The name is made from folder and time stamp alone, so a second call for the same second
    // would give the same name; the existing file makes it add a number, starting at 2.
    EXPECT_EQ(tonvale::AutoRecordTriggers::rescueFileName(dir.path(), stamp),
        path(QStringLiteral("AutoRec-20240301-130005-2.wav")));
}

struct ExactLengthCase {
    const char* name;
    // Seconds set on the panel and expected in the file.
    int durationSeconds;
    int armedAtMs; // milliseconds into the arming second
    int earlyWake; // this wake-up after arming lands 1 ms before its second turns; -1: none
};

class ExactLengthTest : public AutoRecordTest, public ::testing::WithParamInterface<ExactLengthCase> { };

// Wakes the timers at the moments they would plan themselves instead of at whole seconds. Armed
// 500 ms into 1:00:00, wake 0 lands in 1:00:01, wake 1 in 1:00:02 and starts the recording, wake 2
// in 1:00:03 and stops a one second take. An early wake 1 or 2 must neither shorten nor lengthen
// the file by a second.
TEST_P(ExactLengthTest, RecordsExactlyTheDuration)
{
    const ExactLengthCase& c = GetParam();
    clockNow = clockNow.addMSecs(c.armedAtMs);
    setStart(1, 0, 2, true);
    setDuration(0, 0, c.durationSeconds);
    arm();
    // The wake-ups the timers plan from the clock; one of them may land a little early, as after
    // a step of the system clock.
    for (int wake = 0; wake < 40 && !(module.gbAutoRecLast == tonvale::True); ++wake) {
        // The planned delay runs to the next full second plus a small lag. Taking off the lag and
        // one more millisecond puts the wake just before the second turns.
        int delay = tv::forms::Timer::msUntilClockTick(clockNow.time(), 1000);
        if (wake == c.earlyWake)
            delay -= tv::forms::Timer::clockTickLagMs + 1;
        passMs(delay);
        tick();
    }
    // The loop also ends after 40 wakes, so a schedule that never saves fails here instead of
    // hanging.
    ASSERT_EQ(module.gbAutoRecLast, tonvale::True);
    // 441 frames are 10 ms, far less than the 44100 frames by which a wrongly counted second would
    // miss.
    EXPECT_NEAR(framesOf(panel.Text8.Text()), c.durationSeconds * 44100, 441);
}

INSTANTIATE_TEST_SUITE_P(Schedules, ExactLengthTest,
    ::testing::Values(ExactLengthCase { "OneSecondArmedLateInASecond", 1, 990, -1 },
        ExactLengthCase { "OneSecondArmedEarlyInASecond", 1, 10, -1 },
        ExactLengthCase { "OneSecondStartWakeEarly", 1, 500, 1 },
        ExactLengthCase { "OneSecondStopWakeEarly", 1, 500, 2 },
        ExactLengthCase { "ThreeSecondsStopWakeEarly", 3, 990, 4 },
        ExactLengthCase { "FourSecondsMiddleWakeEarly", 4, 10, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoRecordTest, TheWindowAndTheDesktopAreToldWhereTheRecordingWent)
{
    std::vector<std::pair<QString, QString>> notices;
    module.notify = [&](const QString& summary, const QString& body) { notices.emplace_back(summary, body); };
    panel.Text8.setText(path(QStringLiteral("a rather long name for the night's recording.wav")));
    host.Label1.setCaption(QStringLiteral("2.0 sec"));
    host.Label2.setCaption(QStringLiteral("344.5 KB"));
    armSoon();
    tickFor(5);
    // The figures of the last playback go when the recording starts, not when it is saved.
    EXPECT_EQ(host.Label1.Caption(), QString());
    EXPECT_EQ(host.Label2.Caption(), QString());
    EXPECT_TRUE(notices.empty());

    tickFor(3);
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Saved"));
    const QStringList lines = host.Label6.Caption().split(QLatin1Char('\n'));
    // Guards the two index uses below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a ra")) && lines[0].endsWith(QChar(0x2026)))
        << "cut at its end only: " << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("(3.0 sec)"));
    const QFontMetrics metrics(host.Label6.Font().toQFont());
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), host.Label6.width());
    // The name may be drawn smaller than the label's font, down to three quarters of it.
    QFont smallest = host.Label6.Font().toQFont();
    smallest.setPointSizeF(smallest.pointSizeF() * 0.75);
    EXPECT_LE(QFontMetrics(smallest).horizontalAdvance(lines[0]), host.Label6.width()) << lines[0].toStdString();
    ASSERT_EQ(notices.size(), 1u);
    // The notice carries the full path, for which the label has no room.
    EXPECT_EQ(notices[0].second, QStringLiteral("Saved ") + panel.Text8.Text() + QStringLiteral(" (3.0 sec)"));
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

TEST_F(AutoRecordTest, AnInputThatStopsEarlyIsToldOnceAndWhatItRecordedIsSaved)
{
    setStart(1, 0, 5, true);
    setDuration(0, 0, 10);
    arm();
    tickFor(5);
    ASSERT_EQ(state.iRecordState, RecordingState::Recording);
    tickFor(4);
    // Four seconds into a recording of ten, at 1:00:09; the ticks that follow reach its planned
    // end at 1:00:15.
    audio->failRunningCaptures();
    tickFor(6);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    EXPECT_EQ(framesOf(panel.Text8.Text()), 4 * 44100);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("The sound input stopped after 4 sec: ")))
        << messages()[0].toStdString();
    // Some text must follow the fixed opening, namely the reason the device gave.
    EXPECT_GT(messages()[0].size(), QStringLiteral("The sound input stopped after 4 sec: ").size());
    EXPECT_TRUE(host.Label6.Caption().endsWith(QStringLiteral("(4.0 sec)")));
    // Later ticks must not repeat the message.
    tickFor(3);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(AutoRecordTest, TheAlarmSavesAnAutomaticRecordingWhoseInputDiedAndStartsItsOwn)
{
    setStart(1, 0, 5, true);
    setDuration(0, 0, 30);
    arm();
    // At 1:00:07 the recording that began at 1:00:05 holds 2 s; its input then dies, long before
    // the 30 s are over.
    tickFor(7);
    audio->failRunningCaptures();
    setStart(1, 0, 9, true);
    arm();
    // The new alarm at 1:00:09 finds a recording that is no longer capturing. It saves those 2 s,
    // 88200 frames, and starts afresh, where a live recording would have made it refuse.
    tickFor(2);
    EXPECT_EQ(framesOf(panel.Text8.Text()), 2 * 44100);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("The sound input stopped after 2 sec: ")));
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_EQ(state.bAutoRecording, tonvale::True);
    EXPECT_TRUE(host.Timer3.Enabled());
    EXPECT_EQ(module.gdAutoRecStart, clockNow);
}

} // namespace
