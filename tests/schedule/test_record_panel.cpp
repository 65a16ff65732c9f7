// The record panel: its layout, the spinners and their boxes, the file choice and the apply step
// that arms, refuses or disarms when the user closes it.
#include "ScheduleFixture.h"

#include "base/Result.h"
#include "forms/App.h"
#include "forms/Files.h"
#include "mci/CacheFolder.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

namespace {

using namespace tv::forms;
using tonvale::Form2;

// Checks each listed control against a table of places in twips, relative to the frame or window
// that holds it. A frame 2775 twips wide, for example, has to be 185 pixels, and a top of 100
// twips is 6.67 pixels, hence the tolerance of one pixel.
TEST_F(ScheduleFixture, WindowAndControlsSitAtTheirDesignPlaces)
{
    EXPECT_EQ(panel.Caption(), QStringLiteral("Tonvale - Record Panel"));
    EXPECT_EQ(panel.BorderStyle(), vbFixedDialog);
    struct Place {
        Control* control;
        QWidget* container;
        int left, top, width, height;
    };
    const Place places[] = {
        { &panel.Frame2, &panel, 120, 100, 2775, 1575 },
        { &panel.Label1, &panel.Frame2, 240, 240, 255, 255 },
        { &panel.Label4, &panel.Frame2, 1920, 240, 615, 255 },
        { &panel.Text1, &panel.Frame2, 120, 480, 495, 285 },
        { &panel.Text4, &panel.Frame2, 1920, 480, 495, 285 },
        { &panel.VScroll1, &panel.Frame2, 240, 840, 255, 615 },
        { &panel.VScroll4, &panel.Frame2, 2040, 840, 255, 615 },
        { &panel.Frame1, &panel, 3000, 100, 2055, 1575 },
        { &panel.Label7, &panel.Frame1, 1440, 240, 495, 255 },
        { &panel.Text7, &panel.Frame1, 1320, 480, 495, 285 },
        { &panel.VScroll7, &panel.Frame1, 1440, 840, 255, 615 },
        { &panel.Frame3, &panel, 120, 1790, 2775, 735 },
        { &panel.Command1, &panel.Frame3, 120, 260, 735, 350 },
        { &panel.Text8, &panel.Frame3, 880, 290, 1815, 285 },
        { &panel.Frame4, &panel, 3000, 1790, 2055, 735 },
        { &panel.Check1, &panel.Frame4, 120, 290, 1335, 255 },
    };
    for (const Place& p : places) {
        // The position below is relative to the parent widget, so it means something only if the
        // parent is the expected container.
        EXPECT_EQ(p.control->parentWidget(), p.container);
        // Twips to pixels at 15 twips per pixel, rounded either way.
        EXPECT_NEAR(p.control->x(), p.left / 15.0, 1.0);
        EXPECT_NEAR(p.control->y(), p.top / 15.0, 1.0);
        EXPECT_NEAR(p.control->width(), p.width / 15.0, 1.0);
        EXPECT_NEAR(p.control->height(), p.height / 15.0, 1.0);
    }
    EXPECT_EQ(panel.Check1.Caption(), QStringLiteral("Activate"));
    EXPECT_EQ(panel.Command1.Caption(), QStringLiteral("File"));
    EXPECT_EQ(panel.Frame1.Caption(), QStringLiteral("Set Recording Duration"));
    // The user can't type a path; it changes through the File button, which checks it first.
    EXPECT_TRUE(panel.Text8.Locked());
}

// Walks Qt's focus chain once round from the first field and compares the order of the 17 controls
// the user can stop at.
TEST_F(ScheduleFixture, TabGoesThroughTheControlsByTabIndex)
{
    const std::vector<QWidget*> expected = { panel.Text1.lineEdit(), panel.Text2.lineEdit(), panel.Text3.lineEdit(),
        panel.Text4.lineEdit(), panel.VScroll1.scrollBar(), panel.VScroll2.scrollBar(), panel.VScroll3.scrollBar(),
        panel.VScroll4.scrollBar(), panel.Text5.lineEdit(), panel.Text6.lineEdit(), panel.Text7.lineEdit(),
        panel.VScroll5.scrollBar(), panel.VScroll6.scrollBar(), panel.VScroll7.scrollBar(), panel.Command1.button(),
        panel.Text8.lineEdit(), panel.Check1.checkBox() };
    std::vector<QWidget*> chain;
    QWidget* widget = expected.front();
    do {
        // The chain also runs through frames and other helper widgets, which are left out here.
        if (std::find(expected.begin(), expected.end(), widget) != expected.end())
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != expected.front() && chain.size() <= expected.size());
    // The chain is a ring, so the walk ends back at the first field. The size limit in the loop
    // ends it too if a wrong order never leads back there.
    EXPECT_EQ(chain, expected);
}

// One spinner with its box, given as pointers to members because the table is written without
// reference to a particular panel.
struct SpinnerCase {
    const char* name;
    VScrollBar Form2::*bar;
    TextBox Form2::*box;
    // The values at the upper and the lower end of the bar; the upper one is the larger.
    int top, bottom;
    // Values to set and the text the box has to show for them.
    std::vector<std::pair<int, const char*>> texts;
};

TEST_F(ScheduleFixture, SpinnersCountUpwardsAndShowTheirValue)
{
    // Minutes and seconds are padded to two digits, hours are not, and the AM/PM bar uses 1 and 2
    // for its two texts.
    const SpinnerCase cases[] = {
        { "VScroll1", &Form2::VScroll1, &Form2::Text1, 12, 1, { { 1, "1" }, { 12, "12" }, { 9, "9" } } },
        { "VScroll2", &Form2::VScroll2, &Form2::Text2, 59, 0, { { 0, "00" }, { 7, "07" }, { 59, "59" } } },
        { "VScroll3", &Form2::VScroll3, &Form2::Text3, 59, 0, { { 5, "05" }, { 30, "30" } } },
        { "VScroll4", &Form2::VScroll4, &Form2::Text4, 2, 1, { { 2, "PM" }, { 1, "AM" } } },
        { "VScroll5", &Form2::VScroll5, &Form2::Text5, 9, 0, { { 9, "9" }, { 0, "0" } } },
        { "VScroll6", &Form2::VScroll6, &Form2::Text6, 59, 0, { { 1, "01" }, { 10, "10" } } },
        { "VScroll7", &Form2::VScroll7, &Form2::Text7, 59, 0, { { 0, "00" }, { 45, "45" } } },
    };
    for (const SpinnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        VScrollBar& bar = panel.*c.bar;
        TextBox& box = panel.*c.box;
        // Min belongs to the top end and Max to the bottom, so Min is the larger number: 59 and 0
        // for the minutes.
        EXPECT_EQ(bar.Min(), c.top);
        EXPECT_EQ(bar.Max(), c.bottom);
        for (auto [value, text] : c.texts) {
            bar.setValue(std::int16_t(value));
            EXPECT_EQ(box.Text(), QString::fromLatin1(text));
        }
        // The up arrow goes towards the top end, the larger value.
        bar.setValue(std::int16_t(c.bottom));
        // For Qt a step "sub" goes towards the top of the bar. As the top is the larger value,
        // minutes go from 0 to 1 here, and the page step "add" brings them back to 0.
        bar.scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(bar.Value(), c.bottom + 1);
        bar.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(bar.Value(), c.bottom);
        EXPECT_FALSE(box.Locked()) << "the field takes typed values";
    }
}

// While the thumb is held, the box keeps the old value; letting go commits the new one.
TEST_F(ScheduleFixture, ThumbDragShowsTheValueOnRelease)
{
    QScrollBar* bar = panel.VScroll2.scrollBar();
    bar->setSliderDown(true);
    // Qt's minimum is the top end of the bar, which stands for the value 59.
    bar->setSliderPosition(bar->minimum()); // the top end
    EXPECT_EQ(panel.Text2.Text(), QStringLiteral("00"));
    bar->setSliderDown(false);
    EXPECT_EQ(panel.VScroll2.Value(), 59);
    EXPECT_EQ(panel.Text2.Text(), QStringLiteral("59"));
}

// Stands for the default target in the table below. The real path can't be written there, because
// the parameters are built before the fixture points the home folder at its temporary folder.
constexpr const char* defaultMarker = "<default target>";

// One answer of the file dialog and what the panel makes of it: the message, its icon and the
// target shown afterwards.
struct FileChoiceCase {
    // Used as the program's own folder, into which recordings are refused.
    const char* programFolder;
    // The chosen path, or the error with which the dialog ended.
    tv::base::Result<QString, Error> answer;
    const char* message;
    std::int32_t icon;
    const char* text8; // nullptr: unchanged
};

class FileChoiceTest : public ScheduleFixture, public ::testing::WithParamInterface<FileChoiceCase> {
protected:
    // The path set for the test is shared by the whole process, so it is reset in the destructor,
    // which also runs when an assertion leaves the test early.
    ~FileChoiceTest() override { App::setPathForTesting({}); }
};

TEST_P(FileChoiceTest, ChoosingTheTargetFile)
{
    const FileChoiceCase& c = GetParam();
    App::setPathForTesting(QString::fromLatin1(c.programFolder));
    // A target that no case chooses, so that an unchanged box can be told from one that was
    // rewritten.
    panel.Text8.setText(QStringLiteral("/before/take.wav"));
    prompts.answerFileDialog(c.answer);
    panel.Command1_Click();

    // Exactly one dialog: a refused name does not open it a second time. The check also guards the
    // index below.
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = prompts.fileDialogs[0];
    EXPECT_EQ(dialog.kind, FileDialogKind::Save);
    EXPECT_EQ(dialog.title, QStringLiteral("Save File As"));
    EXPECT_EQ(dialog.filter,
        QStringLiteral("Wav File (*.Wav)|*.Wav|FLAC File (*.flac)|*.flac|Ogg Opus File (*.opus)|*.opus|Ogg Vorbis File "
                       "(*.ogg *.oga)|*.ogg;*.oga|MP3 File (*.mp3)|*.mp3"));
    EXPECT_EQ(dialog.filterIndex, 1);
    EXPECT_EQ(dialog.flags, 0x806);
    // Each outcome ends in one message, whether the name is taken, refused or replaced by the
    // default.
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QString::fromUtf8(c.message));
    EXPECT_EQ(prompts.messageBoxes[0].style, c.icon);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
    // Three cases: null keeps the path from before, the marker asks for the default target as it
    // is now, and other text is the path itself.
    const QString expected = !c.text8                ? QStringLiteral("/before/take.wav")
        : c.text8 == std::string_view(defaultMarker) ? Form2::defaultTargetFile()
                                                     : QString::fromUtf8(c.text8);
    EXPECT_EQ(panel.Text8.Text(), expected);
}

// Cancelling and a failed dialog both fall back to the default target. The program folder is
// compared as leading text with its case kept: /apps/recordings is refused for /apps/rec,
// /Apps/Rec is accepted, and a program folder of / refuses /home/me/a.wav. A double quote is
// refused because the save command puts the path in quotes.
INSTANTIATE_TEST_SUITE_P(Outcomes, FileChoiceTest,
    ::testing::Values(FileChoiceCase { "/apps/rec", std::unexpected(Error::Cancelled),
                          "Recording will be saved as AutoRec.Wav in Root Directory", vbExclamation, defaultMarker },
        FileChoiceCase { "/apps/rec", std::unexpected(Error::DialogFailed),
            "Recording will be saved as AutoRec.Wav in Root Directory", vbExclamation, defaultMarker },
        FileChoiceCase { "/apps/rec", QStringLiteral("/apps/rec/out/a.wav"), "Can not save Recording in Program Path",
            vbInformation, nullptr },
        FileChoiceCase { "/apps/rec", QStringLiteral("/apps/recordings/a.wav"),
            "Can not save Recording in Program Path", vbInformation, nullptr },
        FileChoiceCase { "/apps/rec", QStringLiteral("/Apps/Rec/a.wav"), "Recording will be saved as /Apps/Rec/a.wav",
            vbInformation, "/Apps/Rec/a.wav" },
        FileChoiceCase { "/apps/rec", QStringLiteral("/home/me/My Takes/noext"),
            "Recording will be saved as /home/me/My Takes/noext", vbInformation, "/home/me/My Takes/noext" },
        FileChoiceCase {
            "/", QStringLiteral("/home/me/a.wav"), "Can not save Recording in Program Path", vbInformation, nullptr },
        FileChoiceCase { "/apps/rec", QStringLiteral("/home/me/a\"b.wav"),
            "Can not save Recording under a name holding a double quote or a line break", vbExclamation, nullptr }));

TEST_F(ScheduleFixture, DefaultTargetIsInTheHomeFolder)
{
    EXPECT_EQ(Form2::defaultTargetFile(), QDir(App::HomeFolder()).filePath(QStringLiteral("AutoRec.wav")));
}

// Closing the panel with Activate off clears the announced schedule, but leaves a finished
// recording alone.
TEST_F(ScheduleFixture, ClosingUncheckedDisarmsAndClearsTheLabels)
{
    host.Label5.setCaption(QStringLiteral("Record:"));
    host.Label6.setCaption(QStringLiteral("1:00:00 AM"));
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), "keep"));
    // The file is both the target and the last automatic recording, and disarming must not delete
    // it in either role.
    module.gsAutoRecFile = panel.Text8.Text();
    arm(false);
    // The close box hides the panel and keeps it loaded, so its settings survive until it is
    // opened again.
    EXPECT_TRUE(panel.isLoaded());
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(host.Label5.Caption(), QString());
    EXPECT_EQ(host.Label6.Caption(), QString());
    EXPECT_FALSE(host.Timer2.Enabled());
    EXPECT_TRUE(FileExists(panel.Text8.Text()));
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

TEST_F(ScheduleFixture, ZeroDurationIsRefusedEachTime)
{
    setDuration(0, 0, 0);
    // A value the panel would not produce here, so that any write by the refused apply step would
    // show.
    module.glRecDuration = 120; // a running automatic recording's duration stays as armed
    // Twice, because a refusal must not leave anything behind that lets the next close through.
    for (int attempt = 0; attempt < 2; ++attempt)
        arm();
    EXPECT_EQ(messages(), std::vector<QString>(2, QStringLiteral("Cannot Activate with Recording Duration = 0")));
    EXPECT_EQ(prompts.messageBoxes[0].style, vbExclamation);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(host.Timer2.Enabled());
    // The label is written before the duration is checked and stays when that check refuses,
    // unlike after a No to the question about an existing file, which leaves it empty.
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Record:"));
    EXPECT_EQ(module.glRecDuration, 120);
    // No arming time was recorded, so the alarm counts as not set.
    EXPECT_TRUE(module.gdAlarmSet.isNull());
}

// Follows one complete arming: the labels, the alarm, the duration and the target file, which is
// deleted at once after a Yes so that the recording finds its name free.
TEST_F(ScheduleFixture, ArmingSetsTheAlarmAndClaimsTheTarget)
{
    setStart(1, 5, 9, true);
    setDuration(0, 0, 30);
    panel.Text8.setText(path(QStringLiteral("my take.wav")));
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), "old"));
    prompts.answerMessageBox(vbYes);
    arm();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(host.Timer2.Enabled());
    EXPECT_EQ(host.Label5.Caption(), QStringLiteral("Record:"));
    EXPECT_EQ(host.Label6.Caption(), QStringLiteral("1:05:09 PM"));
    // From 1:00:00 PM on the test clock to 1:05:09 PM is 5 × 60 + 9 = 309 s.
    EXPECT_EQ(module.glSecondsToAlarm, 309);
    EXPECT_EQ(module.glRecDuration, 30);
    EXPECT_EQ(module.gsAutoRecFile, panel.Text8.Text());
    EXPECT_FALSE(FileExists(panel.Text8.Text()));
    // Deleting an existing target first presses one of the main window's buttons. It is Command4
    // here, as the last recording was not an automatic one; the next test sets that flag and gets
    // Command3.
    EXPECT_EQ(host.pressed, (std::vector<QString> { QStringLiteral("Command4") }));
}

TEST_F(ScheduleFixture, ArmingAfterAnAutomaticSaveStopsAnyPlaybackFirst)
{
    // Marks the last recording as an automatic one, which decides the button that is pressed
    // before the file is deleted.
    module.gbAutoRecLast = tonvale::True;
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), "last automatic take"));
    prompts.answerMessageBox(vbYes);
    arm();
    EXPECT_EQ(host.pressed, (std::vector<QString> { QStringLiteral("Command3") }));
    EXPECT_FALSE(FileExists(panel.Text8.Text()));

    // No file, no playback stop.
    host.pressed.clear();
    // The first arming deleted the target, so now there is neither a question nor a button press.
    arm();
    EXPECT_TRUE(host.pressed.empty());
}

// An answer to a yes/no question and whether the schedule is armed after it; the question about
// disk room uses the same cases.
struct ExistingTargetCase {
    const char* name;
    std::int16_t answer;
    bool armed;
};

class ExistingTargetTest : public ScheduleFixture, public ::testing::WithParamInterface<ExistingTargetCase> { };

TEST_P(ExistingTargetTest, ArmingOverAnExistingFileAsksFirst)
{
    const ExistingTargetCase& c = GetParam();
    // The content stands for a recording that nobody has listened to yet, which is why arming may
    // not delete it unasked.
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), "previous unattended take"));
    prompts.answerMessageBox(c.answer);
    arm();
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt,
        panel.Text8.Text() + QStringLiteral(" already exists. Delete it now and record into it when the alarm rings?"));
    EXPECT_EQ(prompts.messageBoxes[0].style, vbYesNo | vbQuestion | vbDefaultButton2)
        << "No, the safe answer, is the default";
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
    EXPECT_EQ(host.Timer2.Enabled(), c.armed);
    // After a No the panel stays open, so the user can choose another file.
    EXPECT_EQ(panel.isHidden(), c.armed);
    // The file goes exactly when the schedule is armed; a No leaves it in place.
    EXPECT_EQ(FileExists(panel.Text8.Text()), !c.armed);
    EXPECT_EQ(module.gdAlarmSet.isNull(), !c.armed);
    EXPECT_EQ(host.Label5.Caption(), c.armed ? QStringLiteral("Record:") : QString());
}

// The last argument names the cases, so that a failure is reported as Yes or No instead of by
// number.
INSTANTIATE_TEST_SUITE_P(Answers, ExistingTargetTest,
    ::testing::Values(ExistingTargetCase { "Yes", vbYes, true }, ExistingTargetCase { "No", vbNo, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Only a close by the user applies the settings. Unload with Activate checked and an existing
// target must ask nothing, arm nothing and delete nothing.
TEST_F(ScheduleFixture, UnloadByTheProgramDiscardsWithoutApplying)
{
    panel.Check1.setValue(vbChecked);
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), "kept"));
    module.gsAutoRecFile = panel.Text8.Text();
    panel.Show();
    EXPECT_TRUE(panel.Unload());
    // Unlike the close box, which merely hides the panel, this really unloads it.
    EXPECT_FALSE(panel.isLoaded());
    EXPECT_FALSE(host.Timer2.Enabled());
    EXPECT_EQ(host.Label5.Caption(), QString());
    EXPECT_TRUE(FileExists(panel.Text8.Text()));
    EXPECT_TRUE(module.gdAlarmSet.isNull());
}

TEST_F(ScheduleFixture, OpeningDisarmsAndReturnsWhenHidden)
{
    // Stands for an armed schedule, without going through the apply step.
    host.Timer2.setEnabled(true);
    bool wasModalAndDisarmed = false;
    // Runs inside the panel's modal loop, the one place where "shown and already disarmed" can be
    // observed.
    QTimer::singleShot(0, [&] {
        wasModalAndDisarmed = panel.isShownModal() && !host.Timer2.Enabled();
        panel.close();
    });
    openRecordPanel(panel, host);
    EXPECT_TRUE(wasModalAndDisarmed);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(host.Timer2.Enabled()); // closed unchecked: stays disarmed
}

// The user's keys go to whatever the panel has focused.
void press(Form2& panel, Qt::Key key, int times = 1)
{
    // The focus is looked up anew for each key, so a repeated Tab is sent to the control that the
    // previous one reached.
    for (int i = 0; i < times; ++i)
        QTest::keyClick(panel.focusWidget(), key);
}

// A take of 2 hours 30 minutes (1.6 GB) whose cache's disk has 1.1 GB free.
class RoomQuestionFixture : public ScheduleFixture {
protected:
    // The probe reports too little room for the cache and plenty for any other folder, so just the
    // cache can cause the question. It also notes which folders were asked about.
    RoomQuestionFixture()
    {
        panel.setRoomProbe([this](const std::filesystem::path& folder) {
            asked.push_back(folder);
            return folder == cache ? tonvale::DiskRoom { 1'100'000'000, 1 }
                                   : tonvale::DiskRoom { std::int64_t(1) << 40, 2 };
        });
        setDuration(2, 30, 0);
        // A duration from an earlier arming; it must survive a No.
        module.glRecDuration = 120;
    }

    // The numbers follow from 176400 bytes a second. 9000 s need 1587600000 bytes, shown as 1.6
    // GB, and 1100000000 bytes last 6235 s, which is 103 full minutes.
    QString question() const
    {
        return QStringLiteral("The scheduled recording of 2 hours 30 minutes will not fit.\n"
                              "The cache's disk (%1) has 1.1 GB free of the 1.6 GB needed: room for 103 minutes of "
                              "recording.\n\nActivate it anyway?")
            .arg(QString::fromStdString(cache.string()));
    }

    // Set after the base class has changed the environment and before the probe is installed, so
    // the panel and the test look up the same folder.
    const std::filesystem::path cache = tv::mci::CacheFolder::location();
    std::vector<std::filesystem::path> asked;
};

class RoomQuestionTest : public RoomQuestionFixture, public ::testing::WithParamInterface<ExistingTargetCase> { };

TEST_P(RoomQuestionTest, ArmingATakeTooBigForTheDiskAsksFirst)
{
    const ExistingTargetCase& c = GetParam();
    prompts.answerMessageBox(c.answer);
    arm();
    // Both places are checked, the cache first and then the target's folder, because the sound is
    // captured in the one and saved in the other.
    EXPECT_EQ(asked, (std::vector<std::filesystem::path> { cache, dir.path().toStdString() }));
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, question());
    EXPECT_EQ(prompts.messageBoxes[0].style, vbYesNo | vbQuestion | vbDefaultButton2)
        << "No, which changes nothing, is the default";
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
    EXPECT_EQ(host.Timer2.Enabled(), c.armed);
    // A No returns to the open panel with nothing changed.
    EXPECT_EQ(panel.isHidden(), c.armed);
    EXPECT_EQ(module.gdAlarmSet.isNull(), !c.armed);
    // 2 hours 30 minutes are 9000 s; after a No the earlier 120 s are still there.
    EXPECT_EQ(module.glRecDuration, c.armed ? 9000 : 120);
    EXPECT_EQ(host.Label5.Caption(), c.armed ? QStringLiteral("Record:") : QString());
}

INSTANTIATE_TEST_SUITE_P(Answers, RoomQuestionTest,
    ::testing::Values(ExistingTargetCase { "Yes", vbYes, true }, ExistingTargetCase { "No", vbNo, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Escape and a screen reader's Close action close the panel as the close box does, and ask too.
TEST_F(RoomQuestionFixture, TheKeysAndAReaderAskToo)
{
    // The answers are used in this order: No for Escape, Yes for the reader's Close.
    prompts.answerMessageBox(vbNo);
    prompts.answerMessageBox(vbYes);
    bool stayedAfterNo = false;
    QTimer::singleShot(0, [&] {
        panel.Check1.checkBox()->setFocus();
        // Checks Activate; closing unchecked would disarm without any question.
        press(panel, Qt::Key_Space);
        press(panel, Qt::Key_Escape);
        stayedAfterNo = panel.isVisible() && !host.Timer2.Enabled();
        QAccessible::queryAccessibleInterface(&panel)->actionInterface()->doAction(QStringLiteral("Close"));
    });
    openRecordPanel(panel, host);
    EXPECT_TRUE(stayedAfterNo);
    // The same question comes twice, so the first No is not remembered as an answer to the next
    // close.
    EXPECT_EQ(messages(), std::vector<QString>(2, question()));
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(host.Timer2.Enabled());
    EXPECT_EQ(module.glRecDuration, 9000);
}

// A target file that already exists on a disk with little room, with the answers the user gives
// and what must come of them.
struct OldTargetCase {
    const char* name;
    // Bytes the probe reports free in the target's folder, not counting what the old file would
    // give back.
    std::int64_t freeAtTarget;
    int oldBytes;
    // In the order of the questions: first about deleting the file, then about the room if that is
    // asked.
    std::vector<std::int16_t> answers;
    bool asksAboutRoom;
    bool armed;
};

class OldTargetRoomTest : public ScheduleFixture, public ::testing::WithParamInterface<OldTargetCase> { };

// The old target file goes as the schedule is armed, once the user agreed: its room counts.
TEST_P(OldTargetRoomTest, TheOldTargetsRoomCounts)
{
    const OldTargetCase& c = GetParam();
    setDuration(0, 0, 1); // 176 512 bytes
    ASSERT_TRUE(WriteFile(panel.Text8.Text(), QByteArray(c.oldBytes, 'x')));
    // The cache gets ample room, so the outcome depends on the target's disk alone.
    panel.setRoomProbe([&c](const std::filesystem::path& folder) {
        return folder == tv::mci::CacheFolder::location() ? tonvale::DiskRoom { std::int64_t(1) << 40, 1 }
                                                          : tonvale::DiskRoom { c.freeAtTarget, 2 };
    });
    for (const std::int16_t answer : c.answers)
        prompts.answerMessageBox(answer);
    arm();
    // The question about the file comes first, because its answer decides whether the old file's
    // bytes may be counted as free.
    std::vector<QString> expected { panel.Text8.Text()
        + QStringLiteral(" already exists. Delete it now and record into it when the alarm rings?") };
    if (c.asksAboutRoom)
        expected.push_back(QStringLiteral("The scheduled recording of 1 second will not fit.\n"
                                          "The disk of %1 has 0.0 MB free of the 0.2 MB needed: room for less than "
                                          "a minute of recording.\n\nActivate it anyway?")
                               .arg(panel.Text8.Text()));
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(host.Timer2.Enabled(), c.armed);
    // In the second case the user agreed to the deletion but not to the lack of room, and the file
    // is still there: it is deleted only once nothing can stop the arming any more.
    EXPECT_EQ(FileExists(panel.Text8.Text()), !c.armed);
}

// The take needs 176512 bytes. In the first case 100000 free and 200000 from the old file are
// enough; in the second, 0 and 10 are not, so the room question follows and its No leaves the
// schedule unarmed.
INSTANTIATE_TEST_SUITE_P(Cases, OldTargetRoomTest,
    ::testing::Values(OldTargetCase { "ItsRoomMakesItFit", 100000, 200000, { vbYes }, false, true },
        OldTargetCase { "StillTooLittle", 0, 10, { vbYes, vbNo }, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Sets a whole schedule with the keyboard, then lets it run, so it fails if a control can't be
// reached or if a value shown is not the one used.
TEST_F(ScheduleFixture, ArmedByKeysAloneItRecords)
{
    std::vector<QWidget*> visited;
    QTimer::singleShot(0, [&] {
        panel.Text1.lineEdit()->setFocus();
        // One full round of the 17 stops; each is noted before Tab leaves it, and the last Tab
        // returns to the first field.
        for (int i = 0; i < 17; ++i) {
            visited.push_back(panel.focusWidget());
            press(panel, Qt::Key_Tab);
        }
        // Back at Text1: on to the start second, 1:00:05, then PM.
        press(panel, Qt::Key_Tab, 6);
        press(panel, Qt::Key_Up, 5);
        press(panel, Qt::Key_Tab);
        press(panel, Qt::Key_PageUp);
        press(panel, Qt::Key_Up); // PM is the top end
        // Duration 0:00:03: minutes down from 1, seconds up from 0.
        press(panel, Qt::Key_Tab, 5);
        press(panel, Qt::Key_PageDown, 2);
        press(panel, Qt::Key_Tab);
        press(panel, Qt::Key_Up, 3);
        // Past File and the target box to Activate; Space checks it and Return closes the panel,
        // which arms.
        press(panel, Qt::Key_Tab, 3);
        press(panel, Qt::Key_Space);
        press(panel, Qt::Key_Return);
    });
    openRecordPanel(panel, host);

    const std::vector<QWidget*> tabOrder = { panel.Text1.lineEdit(), panel.Text2.lineEdit(), panel.Text3.lineEdit(),
        panel.Text4.lineEdit(), panel.VScroll1.scrollBar(), panel.VScroll2.scrollBar(), panel.VScroll3.scrollBar(),
        panel.VScroll4.scrollBar(), panel.Text5.lineEdit(), panel.Text6.lineEdit(), panel.Text7.lineEdit(),
        panel.VScroll5.scrollBar(), panel.VScroll6.scrollBar(), panel.VScroll7.scrollBar(), panel.Command1.button(),
        panel.Text8.lineEdit(), panel.Check1.checkBox() };
    EXPECT_EQ(visited, tabOrder);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.Check1.Value(), vbChecked);
    EXPECT_EQ(host.Label6.Caption(), QStringLiteral("1:00:05 PM"));
    EXPECT_EQ(module.glRecDuration, 3);
    ASSERT_TRUE(host.Timer2.Enabled());

    // The alarm comes at the fifth second, and at the eighth the 3 s are complete and saved.
    for (int second = 0; second < 8; ++second) {
        pass(1);
        if (host.Timer2.Enabled())
            triggers.Timer2_Timer();
        if (host.Timer3.Enabled())
            triggers.Timer3_Timer();
    }
    EXPECT_EQ(framesOf(panel.Text8.Text()), 3 * 44100);
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

// Sends the text as single key presses, so the field judges every character as it would for a
// user.
void type(Form2& panel, const char* text)
{
    QTest::keyClicks(panel.focusWidget(), QString::fromLatin1(text));
}

// 1:38:52 PM for three seconds, typed; an out-of-range digit is refused, the arrows step a field.
TEST_F(ScheduleFixture, TypedTimesArmTheScheduleAsShown)
{
    // The text of a field and the value of its spinner at the same moment, to show that the two
    // agree while the user is still typing.
    std::vector<std::pair<QString, int>> seen;
    QTimer::singleShot(0, [&] {
        // Tab selects a field's text, so that typing replaces it, once the window has the focus.
        if (!QTest::qWaitForWindowActive(&panel)) {
            ADD_FAILURE() << "the panel never became the active window";
            // Without this the modal panel would stay open and the test would never return.
            panel.close();
            return;
        }
        panel.Text1.lineEdit()->setFocus(Qt::TabFocusReason);
        type(panel, "1");
        press(panel, Qt::Key_Tab);
        type(panel, "75"); // 7, then 75 is past 59
        // The 5 was refused, leaving 7 in the field. The spinner already has the value, but the
        // text is not padded to two digits while the field is being edited.
        seen.emplace_back(panel.Text2.Text(), panel.VScroll2.Value());
        panel.Text2.lineEdit()->selectAll();
        type(panel, "37");
        // The arrow steps the number just typed, from 37 to 38, and pads the text at the same
        // time.
        press(panel, Qt::Key_Up);
        seen.emplace_back(panel.Text2.Text(), panel.VScroll2.Value());
        press(panel, Qt::Key_Tab);
        type(panel, "52");
        press(panel, Qt::Key_Tab);
        // One letter is enough: the spinner goes to 2 at once, and the text is completed to PM
        // later, when the field is left.
        type(panel, "p");
        seen.emplace_back(panel.Text4.Text(), panel.VScroll4.Value());
        press(panel, Qt::Key_Tab, 5); // past the four spinners to the duration hours
        type(panel, "0");
        press(panel, Qt::Key_Tab);
        type(panel, "0");
        press(panel, Qt::Key_Tab);
        // The minutes field has just been left, which turned the typed 0 into 00.
        seen.emplace_back(panel.Text6.Text(), panel.VScroll6.Value());
        type(panel, "4");
        press(panel, Qt::Key_Down);
        seen.emplace_back(panel.Text7.Text(), panel.VScroll7.Value());
        // Past the three duration bars, File and the target box.
        press(panel, Qt::Key_Tab, 6); // on to Activate
        press(panel, Qt::Key_Space);
        press(panel, Qt::Key_Return);
    });
    openRecordPanel(panel, host);

    const std::vector<std::pair<QString, int>> expected { { QStringLiteral("7"), 7 }, { QStringLiteral("38"), 38 },
        { QStringLiteral("p"), 2 }, { QStringLiteral("00"), 0 }, { QStringLiteral("03"), 3 } };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(
        panel.Text1.Text() + panel.Text2.Text() + panel.Text3.Text() + panel.Text4.Text(), QStringLiteral("13852PM"));
    EXPECT_EQ(host.Label6.Caption(), QStringLiteral("1:38:52 PM"));
    // Counted from midnight: 46800 + 2280 + 52 = 49132 s.
    EXPECT_EQ(module.glAlarmSeconds, 13 * 3600 + 38 * 60 + 52) << "the schedule reads what the fields show";
    EXPECT_EQ(module.glRecDuration, 3);
    EXPECT_TRUE(host.Timer2.Enabled());
}

// Return has two meanings. On the File button it opens the dialog and leaves the panel open; in a
// time field it closes the panel.
TEST_F(ScheduleFixture, ReturnPressesTheFocusedButtonAndClosesThePanelElsewhere)
{
    prompts.answerFileDialog(path(QStringLiteral("chosen.wav")));
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        panel.Command1.button()->setFocus(Qt::TabFocusReason);
        press(panel, Qt::Key_Return);
        stayedOpen = panel.isVisible();
        panel.Text3.lineEdit()->setFocus(Qt::TabFocusReason);
        press(panel, Qt::Key_Return);
    });
    openRecordPanel(panel, host);
    // One dialog for two presses of Return: the second, in a text field, must not reach the
    // button.
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(panel.Text8.Text(), path(QStringLiteral("chosen.wav")));
    EXPECT_TRUE(panel.isHidden());
}

// A screen reader has to get the numbers that are shown, not the bar's inner direction, and what
// it sets must go the same way as the user's own input.
TEST_F(ScheduleFixture, AReaderIsToldTheShownValuesAndCanClose)
{
    QAccessibleInterface* minute = QAccessible::queryAccessibleInterface(panel.VScroll2.scrollBar());
    ASSERT_NE(minute, nullptr);
    ASSERT_NE(minute->valueInterface(), nullptr);
    panel.VScroll2.setValue(59);
    // The bar stands at Qt's minimum end here, yet the reader is told 59.
    EXPECT_EQ(minute->valueInterface()->currentValue().toInt(), 59);
    EXPECT_EQ(minute->text(QAccessible::Value), QStringLiteral("59"));
    // Given in the usual order, smaller first, although the control's own Min is 59 and its Max 0.
    EXPECT_EQ(minute->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(minute->valueInterface()->maximumValue().toInt(), 59);
    // A value set by the reader moves the spinner and rewrites its box, as an arrow press does.
    minute->valueInterface()->setCurrentValue(12);
    EXPECT_EQ(panel.VScroll2.Value(), 12);
    EXPECT_EQ(panel.Text2.Text(), QStringLiteral("12"));

    // A field's text set by the reader is the spinner's value too.
    QAccessible::queryAccessibleInterface(panel.Text3.lineEdit())->setText(QAccessible::Value, QStringLiteral("42"));
    EXPECT_EQ(panel.VScroll3.Value(), 42);

    const QAccessible::State target = QAccessible::queryAccessibleInterface(panel.Text8.lineEdit())->state();
    // The target box can be focused and read but not typed into, and the reader has to be told so;
    // the hour field is the counterexample.
    EXPECT_TRUE(target.readOnly);
    EXPECT_FALSE(target.editable);
    const QAccessible::State hour = QAccessible::queryAccessibleInterface(panel.Text1.lineEdit())->state();
    EXPECT_FALSE(hour.readOnly);
    EXPECT_TRUE(hour.editable);

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(window->actionInterface());
    ASSERT_TRUE(window->actionInterface()->actionNames().contains(QStringLiteral("Close")));
    // Puts an announced schedule in place, so that the clearing by an unchecked close can be seen.
    host.setScheduleLabels(QStringLiteral("Record:"), QStringLiteral("1:00:00 AM"));
    bool returnedAtOnce = false;
    QTimer::singleShot(0, [&] {
        window->actionInterface()->doAction(QStringLiteral("Close"));
        // The action returns while the panel is still visible: the close happens afterwards, so
        // the reader does not have to wait for it or for a question it may raise.
        returnedAtOnce = panel.isVisible();
    });
    openRecordPanel(panel, host);
    EXPECT_TRUE(returnedAtOnce);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(host.Label5.Caption(), QString()) << "closed as the close box does, unchecked";
}

// Escape runs the same apply step as the close box, including its refusals.
TEST_F(ScheduleFixture, EscapeClosesThePanelAsTheCloseBoxDoes)
{
    QTimer::singleShot(0, [&] {
        panel.Check1.checkBox()->setFocus();
        press(panel, Qt::Key_Space);
        setDuration(0, 0, 0);
        press(panel, Qt::Key_Escape); // refused: zero duration
        // Unchecks Activate again. The zero duration no longer matters then, and the second Escape
        // closes the panel without another message.
        press(panel, Qt::Key_Space);
        press(panel, Qt::Key_Escape);
    });
    openRecordPanel(panel, host);
    EXPECT_EQ(messages(), (std::vector<QString> { QStringLiteral("Cannot Activate with Recording Duration = 0") }));
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(host.Timer2.Enabled());
}

TEST_F(ScheduleFixture, EveryControlTheUserCanReachHasAName)
{
    // A spinner and its box carry the same name, as they are two ways to one value.
    const std::pair<QWidget*, const char*> named[] = {
        { panel.Text1.lineEdit(), "Start hour" },
        { panel.VScroll1.scrollBar(), "Start hour" },
        { panel.Text3.lineEdit(), "Start second" },
        { panel.VScroll4.scrollBar(), "AM or PM" },
        { panel.Text5.lineEdit(), "Duration hours" },
        { panel.VScroll7.scrollBar(), "Duration seconds" },
        { panel.Text8.lineEdit(), "Target file" },
        { panel.Command1.button(), "File" },
        { panel.Check1.checkBox(), "Activate" },
    };
    for (auto [widget, name] : named)
        EXPECT_EQ(widget->accessibleName(), QString::fromLatin1(name));
    // Goes through the widgets inside the panel, so a control added later without a name fails
    // here even if it is missing from the table above.
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        // Widgets that Tab can't reach, such as frames, need no name.
        if (widget->focusPolicy() & Qt::TabFocus) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
}

} // namespace
