// Starts pressed while the last recording's save dialog or one of its messages is open: refused
// with words that match what is open, one refusal box at a time, and nothing of the open take
// lost; while the file is written the window's events run on, and a start or a second stop
// pressed then is refused.
#include "RecorderFixture.h"

#include "recorder/RecordingCommands.h"

#include <QFileInfo>
#include <QTimer>

using tonvale::RecordingState;

namespace {

struct RefusalCase {
    const char* name;
    // Makes the stop that follows show the box during which the start is pressed.
    void (*arrange)(RecorderFixture&);
    // Tells that box by its text; an empty pattern means the save dialog itself.
    const char* openBox;
    const char* refusalSays;
};

class RefusedStart : public RecorderFixture, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(RefusedStart, MatchesWhatIsOpenAndIsShownOnce)
{
    const RefusalCase& c = GetParam();
    startRecording();
    audio->advance(std::chrono::milliseconds(1000));
    c.arrange(*this);

    bool pressed = false;
    bool pressedAgain = false;
    std::size_t opens = 0;
    const auto pressTwice = [&] {
        if (pressed)
            return;
        pressed = true;
        audio->clearCommandLog();
        cycle.Command1_Click();
        opens = commands().size();
    };
    prompts.whileFileDialog = [&](const auto&) {
        if (QString::fromLatin1(c.openBox).isEmpty())
            pressTwice();
    };
    prompts.whileMessageBox = [&](const tv::forms::MessageBoxRequest& box) {
        const QString pattern = QString::fromLatin1(c.openBox);
        if (!pattern.isEmpty() && box.prompt.contains(pattern))
            pressTwice();
        else if (pressed && !pressedAgain && box.prompt.contains(QString::fromLatin1(c.refusalSays))) {
            pressedAgain = true;
            cycle.Command1_Click(); // again, while the refusal is up
        }
    };

    cycle.Command2_Click();

    ASSERT_TRUE(pressed);
    std::vector<QString> refusals;
    for (const auto& box : prompts.messageBoxes)
        if (box.prompt.contains(QString::fromLatin1(c.refusalSays)))
            refusals.push_back(box.prompt);
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(opens, 0u) << "a refused start sends nothing";
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
}

void cancelTheDialog(RecorderFixture& f)
{
    f.prompts.answerFileDialog(std::unexpected(tv::forms::Error::Cancelled));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedStart,
    ::testing::Values(RefusalCase { "SaveDialog",
                          [](RecorderFixture& f) { f.prompts.answerFileDialog(f.path(QStringLiteral("a.wav"))); }, "",
                          "not been saved yet" },
        RefusalCase { "FailedSaveMessage",
            [](RecorderFixture& f) {
                f.prompts.answerFileDialog(f.path(QStringLiteral("gone/a.wav")));
                f.prompts.answerFileDialog(f.path(QStringLiteral("a.wav")));
            },
            "could not be saved", "not been saved yet" },
        RefusalCase { "RecordingNotSaved", cancelTheDialog, "Recording Not Saved", "was discarded" },
        RefusalCase { "SavedConfirmation",
            [](RecorderFixture& f) { f.prompts.answerFileDialog(f.path(QStringLiteral("a.wav"))); },
            "Recording saved as", "is saved" },
        RefusalCase { "EarlyStopMessage",
            [](RecorderFixture& f) {
                f.audio->failRunningCaptures();
                cancelTheDialog(f);
            },
            "The sound input stopped", "not been saved yet" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderFixture, WhileTheFileIsWrittenEventsRunAndAStartOrSecondStopIsRefused)
{
    startRecording();
    audio->advance(std::chrono::milliseconds(3000));
    const QString target = path(QStringLiteral("take.flac"));
    prompts.answerFileDialog(target);
    bool ranAside = false;
    // Posted while the dialog is up, so it runs at the first event after it: during the save.
    prompts.whileFileDialog = [&](const tv::forms::FileDialogRequest&) {
        QTimer::singleShot(0, [&] {
            ranAside = tonvale::recordingCommandAside();
            cycle.Command2_Click();
            cycle.Command1_Click();
        });
    };

    cycle.Command2_Click();

    EXPECT_TRUE(ranAside);
    ASSERT_EQ(prompts.messageBoxes.size(), 3u);
    const QString refusal = QString::fromLatin1(tonvale::RecordingCycle::beingSavedText);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, refusal);
    EXPECT_EQ(prompts.messageBoxes[1].prompt, refusal);
    EXPECT_TRUE(prompts.messageBoxes[2].prompt.startsWith(QStringLiteral("Recording saved as  ")));
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_FALSE(tonvale::recordingCommandAside());
    EXPECT_GT(QFileInfo(target).size(), 0);
    const std::vector<std::string> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "record capture"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "save capture \"" + target.toStdString() + "\""), 1);
}

TEST_F(RecorderFixture, OnceTheSaveSequenceIsOverAStartRecordsAgain)
{
    startRecording();
    prompts.answerFileDialog(path(QStringLiteral("a.wav")));
    cycle.Command2_Click();
    cycle.Command1_Click();
    EXPECT_EQ(state.iRecordState, RecordingState::Recording);
    EXPECT_EQ(prompts.messageBoxes.size(), 1u);
}

} // namespace
