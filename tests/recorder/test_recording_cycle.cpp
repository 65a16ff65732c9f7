// The manual recording cycle on the offscreen platform with the simulated sound back end: the
// record button's press, move and release, the start and stop commands, the save dialog with
// its cancel, refused names and failed writes, and the stop of a scheduled recording.
#include "RecorderFixture.h"

#include "forms/MsgBox.h"

#include <QFile>
#include <QFileInfo>

using tonvale::RecordingState;
using FormsError = tv::forms::Error;

namespace {

// Commands are compared as whole strings and in order, so a start from the button must send
// exactly these two, open before record.
const std::string openCapture = "open new type waveaudio alias capture";
const std::string recordCapture = "record capture";

struct MouseStep {
    enum Kind { Down, Move, Up } kind;
    // For Down and Up this is the button that changed, 1 left and 2 right; for Move it is the
    // buttons held, so 3 is both.
    std::int16_t button;
    float x;
    float y;
};

struct RecordButtonCase {
    const char* name;
    std::vector<MouseStep> steps;
    bool startsRecording;
    const char* picture;
};

// GoogleTest prints a failing case's parameter through this operator; without it the struct would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const RecordButtonCase& c)
{
    return out << c.name;
}

class RecordButton : public RecorderFixture, public ::testing::WithParamInterface<RecordButtonCase> { };

} // namespace

TEST_P(RecordButton, PressMoveRelease)
{
    const RecordButtonCase& c = GetParam();
    for (const MouseStep& step : c.steps) {
        switch (step.kind) {
        case MouseStep::Down:
            cycle.PictureRecord_MouseDown(step.button, 0, step.x, step.y);
            break;
        case MouseStep::Move:
            cycle.PictureRecord_MouseMove(step.button, 0, step.x, step.y);
            break;
        case MouseStep::Up:
            cycle.PictureRecord_MouseUp(step.button, 0, step.x, step.y);
            break;
        }
    }
    EXPECT_EQ(recordButtonPicture(), QString::fromLatin1(c.picture));
    EXPECT_EQ(state.iRecordButtonState, tonvale::Released);
    EXPECT_EQ(state.iRecordState, c.startsRecording ? RecordingState::Recording : RecordingState::Idle);
    EXPECT_EQ(Timer1.Enabled(), c.startsRecording);
    std::vector<std::string> expected { "stop voice1", "close voice1" };
    if (c.startsRecording) {
        expected.push_back(openCapture);
        expected.push_back(recordCapture);
    }
    EXPECT_EQ(commands(), expected);
}

// The moves decide, not the place of the release: a left-held move to x 1495.5 gives up the start,
// while a release at 3000, 900 still records when the moves before it came with button 2 or 3. The
// corner 5, 5 belongs to the button, since the drag that ends there records.
INSTANTIATE_TEST_SUITE_P(Cases, RecordButton,
    ::testing::Values(
        RecordButtonCase { "LeftClick", { { MouseStep::Down, 1, 700, 150 }, { MouseStep::Up, 1, 700, 150 } }, true,
            "recordbuttonrecording" },
        RecordButtonCase { "DragOffAndRelease",
            { { MouseStep::Down, 1, 700, 150 }, { MouseStep::Move, 1, 1495.5f, 150 },
                { MouseStep::Up, 1, 1495.5f, 150 } },
            false, "recordbuttonup" },
        RecordButtonCase { "DragOffAndBackOntoTheBounds",
            { { MouseStep::Down, 1, 700, 150 }, { MouseStep::Move, 1, 700, 4.9f }, { MouseStep::Move, 1, 1495, 310 },
                { MouseStep::Move, 1, 5, 5 }, { MouseStep::Up, 1, 5, 5 } },
            true, "recordbuttonrecording" },
        RecordButtonCase { "RightButtonMovesChangeNothing",
            { { MouseStep::Down, 2, 700, 150 }, { MouseStep::Move, 2, 3000, 900 }, { MouseStep::Up, 2, 3000, 900 } },
            true, "recordbuttonrecording" },
        RecordButtonCase { "LeftAndRightHeldMovesChangeNothing",
            { { MouseStep::Down, 1, 700, 150 }, { MouseStep::Move, 3, 3000, 900 }, { MouseStep::Up, 1, 3000, 900 } },
            true, "recordbuttonrecording" }),
    [](const auto& info) { return std::string(info.param.name); });

// The release acts only after a press; a stray one, even inside the button, must neither stop
// playback nor open the device.
TEST_F(RecorderFixture, ReleaseWithoutPressSendsNothing)
{
    cycle.PictureRecord_MouseUp(1, 0, 700, 150);
    EXPECT_TRUE(commands().empty());
}

TEST_F(RecorderFixture, PressClearsLabelsAndIsIgnoredWhileRecording)
{
    Label1.setCaption(QStringLiteral("12 sec"));
    Label2.setCaption(QStringLiteral("19.5 KB"));
    cycle.PictureRecord_MouseDown(1, 0, 700, 150);
    EXPECT_EQ(Label1.Caption(), QString());
    EXPECT_EQ(Label2.Caption(), QString());
    cycle.PictureRecord_MouseUp(1, 0, 700, 150);
    // Drops the commands of the first press and start, so that the check below sees those of the
    // second press alone.
    audio->clearCommandLog();

    cycle.PictureRecord_MouseDown(1, 0, 700, 150);
    cycle.PictureRecord_MouseMove(1, 0, 3000, 150);
    cycle.PictureRecord_MouseUp(1, 0, 700, 150);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(recordButtonPicture(), QStringLiteral("recordbuttonrecording"));
}

TEST_F(RecorderFixture, StartCommandWhilePlayingOnlyStopsThePlayback)
{
    // Setting the mode is enough for the start command to treat playback as running: it stops and
    // closes voice1, clears both labels and leaves the capture device unopened.
    playback.sPlayMode = QStringLiteral("playing");
    Label1.setCaption(QStringLiteral("2.5 sec"));
    Label2.setCaption(QStringLiteral("19.5 KB"));
    cycle.Command1_Click();
    EXPECT_EQ(commands(), (std::vector<std::string> { "stop voice1", "close voice1" }));
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(Label1.Caption(), QString());
    EXPECT_EQ(Label2.Caption(), QString());
}

TEST_F(RecorderFixture, StartWhileRecordingAndStopWhileIdleDoNothing)
{
    // Both ways to stop are tried while idle; a dialog opened here would offer to save a take that
    // does not exist.
    cycle.Command2_Click();
    cycle.GlassCut_MouseUp(1, 0, 100, 100);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(prompts.fileDialogs.empty());

    startRecording();
    cycle.Command1_Click();
    EXPECT_TRUE(commands().empty());
}

TEST_F(RecorderFixture, ElapsedSecondsCountFromTheStart)
{
    startRecording();
    EXPECT_EQ(state.dtRecordStart, clockNow);
    // The test's clock stands still until it is moved. A single tick after 75 seconds must show
    // 75, so the count comes from the time since dtRecordStart and not from the number of ticks.
    clockNow = clockNow.addSecs(75);
    cycle.Timer1_Timer();
    EXPECT_EQ(Label1.Caption(), QStringLiteral("75 sec"));
    EXPECT_EQ(state.lElapsedSeconds, 75);
}

TEST_F(RecorderFixture, SaveWritesTheChosenNameAndConfirmsAfterwards)
{
    startRecording();
    // The simulated sound and the clock are moved separately: 1500 ms of sound fill the file,
    // while the label's 2 sec come from clockNow alone.
    audio->advance(std::chrono::milliseconds(1500));
    clockNow = clockNow.addSecs(2);
    cycle.Timer1_Timer();
    const QString target = path(QStringLiteral("take one")); // no extension is added
    bool writtenWhenConfirmed = false;
    // A plain WAV header takes 44 bytes, so a larger file holds sound. Measured while the
    // confirmation is open, the size shows that the file was written before the user was told.
    prompts.whileMessageBox = [&](const auto&) { writtenWhenConfirmed = QFileInfo(target).size() > 44; };
    prompts.answerFileDialog(target);

    cycle.Command2_Click();

    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    const auto& dialog = prompts.fileDialogs[0];
    EXPECT_EQ(dialog.kind, tv::forms::FileDialogKind::Save);
    EXPECT_EQ(dialog.title, QStringLiteral("Save Recorded File"));
    EXPECT_EQ(dialog.filter,
        QStringLiteral("Wav File (*.Wav)|*.Wav|FLAC File (*.flac)|*.flac|Ogg Opus File (*.opus)|*.opus|Ogg Vorbis File "
                       "(*.ogg *.oga)|*.ogg;*.oga|MP3 File (*.mp3)|*.mp3"));
    EXPECT_EQ(dialog.flags, 2054);
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("Recording saved as  ") + target);
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbInformation);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
    EXPECT_TRUE(writtenWhenConfirmed);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".wav")));
    // The status query belongs to the timer tick above; the tests that stop without a tick do not
    // expect it. The save stands between stop and close, since closing the device gives up a take
    // not yet saved, and the quotes let a path with a space through.
    EXPECT_EQ(commands(),
        (std::vector<std::string> {
            "status capture mode", "stop capture", "save capture \"" + target.toStdString() + "\"", "close capture" }));
    EXPECT_EQ(state.sLastSaveFile, target);
    EXPECT_EQ(module.gbAutoRecLast, tonvale::False);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(Timer1.Enabled());
    EXPECT_EQ(Label1.Caption(), QStringLiteral("2 sec"));
    EXPECT_EQ(recordButtonPicture(), QStringLiteral("recordbuttonup"));
}

TEST_F(RecorderFixture, CancelDiscardsAndKeepsThePreviousSave)
{
    state.sLastSaveFile = QStringLiteral("/music/earlier.wav");
    module.gbAutoRecLast = tonvale::True;
    startRecording();
    prompts.answerFileDialog(std::unexpected(FormsError::Cancelled));

    cycle.Command2_Click();

    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("Recording Not Saved"));
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    // A cancelled dialog still stops and closes the device, with no save between them, so the take
    // is gone and the device is free for the next start.
    EXPECT_EQ(commands(), (std::vector<std::string> { "stop capture", "close capture" }));
    EXPECT_EQ(state.sLastSaveFile, QStringLiteral("/music/earlier.wav"));
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
}

// A name the device cannot take, or a place it cannot write, is told to the user and the dialog
// comes back, so that the recording is saved elsewhere instead of being lost.
struct RefusedSaveCase {
    const char* name;
    QString (*badPath)(const QString& folder);
    // False for names with a double quote, which would end the quoted path in the save command
    // early and so are refused before it is sent. A path in a missing folder goes to the device
    // and fails there.
    bool sendsSave;
};

class RefusedSave : public RecorderFixture, public ::testing::WithParamInterface<RefusedSaveCase> { };

TEST_P(RefusedSave, AsksAgainAndKeepsTheRecording)
{
    const RefusedSaveCase& c = GetParam();
    startRecording();
    audio->advance(std::chrono::milliseconds(1000));
    const QString bad = c.badPath(dir.path());
    const QString good = path(QStringLiteral("kept.wav"));
    prompts.answerFileDialog(bad);
    prompts.answerFileDialog(good);

    cycle.Command2_Click();

    EXPECT_EQ(prompts.fileDialogs.size(), 2u);
    ASSERT_EQ(prompts.messageBoxes.size(), 2u);
    EXPECT_TRUE(prompts.messageBoxes[0].prompt.contains(QStringLiteral("could not be saved")))
        << prompts.messageBoxes[0].prompt.toStdString();
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    EXPECT_EQ(prompts.messageBoxes[1].prompt, QStringLiteral("Recording saved as  ") + good);
    EXPECT_GT(QFileInfo(good).size(), 44);
    EXPECT_EQ(state.sLastSaveFile, good);
    const auto sent = commands();
    const bool badSent = std::any_of(sent.begin(), sent.end(),
        [&](const std::string& command) { return command.find(bad.toStdString()) != std::string::npos; });
    EXPECT_EQ(badSent, c.sendsSave);
    // The close must come last: the device holds the take, so closing it after the refusal would
    // leave nothing for the second save.
    EXPECT_EQ(sent.back(), "close capture");
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { QStringLiteral("kept.wav") })
        << "a refused name creates nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSave,
    ::testing::Values(RefusedSaveCase { "DoubleQuote",
                          [](const QString& folder) { return folder + QStringLiteral("/a\" b.wav"); }, false },
        RefusedSaveCase {
            "QuotedName", [](const QString& folder) { return folder + QStringLiteral("/\"hi\""); }, false },
        RefusedSaveCase { "MissingFolder",
            [](const QString& folder) { return folder + QStringLiteral("/no such folder/take.wav"); }, true },
        RefusedSaveCase { "FolderNotAFile", [](const QString& folder) { return folder; }, true }),
    [](const auto& info) { return std::string(info.param.name); });

class StartFailure : public RecorderFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(StartFailure, IsReportedAndStaysIdle)
{
    // True makes opening the input fail; false lets it open and fails the start of recording,
    // which must leave nothing half started either.
    if (GetParam())
        audio->failInputOpen(true);
    else
        audio->failInputStart(true);

    cycle.PictureRecord_MouseDown(1, 0, 700, 150);
    cycle.PictureRecord_MouseUp(1, 0, 700, 150);

    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(Timer1.Enabled());
    EXPECT_EQ(recordButtonPicture(), QStringLiteral("recordbuttonup"));
    EXPECT_EQ(state.iRecordButtonState, tonvale::Released);
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_TRUE(prompts.messageBoxes[0].prompt.startsWith(QStringLiteral("No recording was started")));
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));

    // The device is free again: once the input works, the next start records.
    audio->failInputOpen(false);
    audio->failInputStart(false);
    cycle.Command1_Click();
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
}

INSTANTIATE_TEST_SUITE_P(OpenOrRecord, StartFailure, ::testing::Bool());

// The simulated dialog calls back while the outer stop has not yet returned, as a hotkey would
// arrive during a real dialog. The record state is idle by then, so the start is refused because
// the take is unsaved, not because a recording runs.
TEST_F(RecorderFixture, StartWhileTheSaveDialogIsOpenIsRefusedAndLosesNothing)
{
    startRecording();
    audio->advance(std::chrono::milliseconds(1000));
    const QString target = path(QStringLiteral("first.wav"));
    prompts.whileFileDialog = [&](const auto&) {
        prompts.whileFileDialog = nullptr;
        cycle.Command1_Click(); // Ctrl+Alt+R inside the dialog's loop
        cycle.Command2_Click(); // Ctrl+Alt+S: idle already, nothing
    };
    prompts.answerFileDialog(target);

    cycle.Command2_Click();

    // The refusal comes first, from the nested start, and the confirmation second, from the outer
    // stop. A single dialog in all shows that the nested stop opened none.
    ASSERT_EQ(prompts.messageBoxes.size(), 2u);
    EXPECT_TRUE(prompts.messageBoxes[0].prompt.contains(QStringLiteral("not been saved yet")));
    EXPECT_EQ(prompts.messageBoxes[1].prompt, QStringLiteral("Recording saved as  ") + target);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_GT(QFileInfo(target).size(), 44);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
}

TEST_F(RecorderFixture, GlassCutActsOnlyWhenItsPressWasHeld)
{
    startRecording();
    // iCutState is not Pressed here, so the release is ignored although a recording runs.
    cycle.GlassCut_MouseUp(1, 0, 400, 400);
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_TRUE(prompts.fileDialogs.empty());

    int normalPaints = 0;
    // Installed after the ignored release, so the count covers only the second one.
    cycle.setGlassCutNormalPainter([&] { ++normalPaints; });
    buttons.iCutState = tonvale::Pressed;
    prompts.answerFileDialog(std::unexpected(FormsError::Cancelled));
    // Button 2 stops the recording as well: the held state decides, not which button is released.
    cycle.GlassCut_MouseUp(2, 0, 400, 400);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(buttons.iCutState, tonvale::Released);
    EXPECT_EQ(normalPaints, 1);
}

TEST_F(RecorderFixture, ScheduledRecordingIsSavedIntoThePanelFileWithoutADialog)
{
    startRecording();
    // This flag makes the stop save to panelFile instead of asking. The play mode, Timer3 and the
    // two labels are set so that the checks can see the stop end playback, switch the timer off
    // and empty the captions.
    state.bAutoRecording = tonvale::True;
    playback.sPlayMode = QStringLiteral("playing");
    Timer3.setEnabled(true);
    Label5.setCaption(QStringLiteral("Start 1:00:00 AM"));
    Label6.setCaption(QStringLiteral("Duration 1 min"));
    panelFile = path(QStringLiteral("AutoRec.wav"));
    audio->advance(std::chrono::milliseconds(1000));

    cycle.Command2_Click();

    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_TRUE(prompts.messageBoxes.empty());
    // As playback was on, it is stopped after the capture and before the save; the capture is
    // closed last, once the take is in the file.
    EXPECT_EQ(commands(),
        (std::vector<std::string> { "stop capture", "stop voice1", "close voice1",
            "save capture \"" + panelFile.toStdString() + "\"", "close capture" }));
    EXPECT_GT(QFileInfo(panelFile).size(), 44);
    EXPECT_EQ(module.gsAutoRecFile, panelFile);
    // True marks the last save as a scheduled one; a save through the dialog leaves it False.
    EXPECT_EQ(module.gbAutoRecLast, tonvale::True);
    EXPECT_EQ(state.bAutoRecording, tonvale::False);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(Timer3.Enabled());
    EXPECT_EQ(Label5.Caption(), QString());
    EXPECT_EQ(Label6.Caption(), QString());
}

TEST_F(RecorderFixture, ScheduledRecordingWhosePanelFileFailsFallsBackToTheDialog)
{
    startRecording();
    state.bAutoRecording = tonvale::True;
    // The folder does not exist, so the save fails and the first message names this file. The stop
    // then goes on like a manual one, with dialog and confirmation, and so gbAutoRecLast ends
    // False and sLastSaveFile names the rescued file.
    panelFile = path(QStringLiteral("gone/AutoRec.wav"));
    const QString rescue = path(QStringLiteral("rescued.wav"));
    prompts.answerFileDialog(rescue);

    cycle.Command2_Click();

    ASSERT_EQ(prompts.messageBoxes.size(), 2u);
    EXPECT_TRUE(prompts.messageBoxes[0].prompt.contains(panelFile));
    EXPECT_EQ(prompts.messageBoxes[1].prompt, QStringLiteral("Recording saved as  ") + rescue);
    EXPECT_TRUE(QFileInfo::exists(rescue));
    EXPECT_EQ(module.gbAutoRecLast, tonvale::False);
    EXPECT_EQ(state.sLastSaveFile, rescue);
}
