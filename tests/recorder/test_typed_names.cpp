// Names typed into the real Qt file dialogs of the main window's save and of the record panel's
// File button: a name holding a double quote is refused in words, nothing is created, and the
// recording waits for a name that can be used. Names of every length a folder entry may have are
// saved; one byte more is refused in words and the recording kept.
#include "RecorderFixture.h"

#include "forms/PromptService.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"
#include "support/QuietScheduleHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers the real modal boxes in the order they open, one step each, and keeps their texts.
class ModalScript {
public:
    // The steps run from a timer because a modal dialog blocks the code that opened it; the
    // dialog's own event loop keeps the timer firing. Build the script before the call that opens
    // the first dialog.
    explicit ModalScript(std::vector<std::function<void(QWidget*)>> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* open = QApplication::activeModalWidget();
            // A box stays the active modal widget over many polls, so the pointer check gives it
            // one step only. Once the steps are used up, further boxes get neither an answer nor
            // an entry in texts.
            if (!open || open == m_last || m_next >= m_steps.size())
                return;
            m_last = open;
            // The text is read before the step runs, because the step may close the box.
            if (auto* box = qobject_cast<QMessageBox*>(open))
                texts << box->text().remove(QChar(0x200B)); // the breaks a long path may take
            else
                texts << QStringLiteral("dialog ") + open->windowTitle();
            m_steps[m_next++](open);
        });
        m_poll.start(10);
    }
    // True as soon as the last step has been started.
    bool finished() const { return m_next == m_steps.size(); }

    QStringList texts;

private:
    std::vector<std::function<void(QWidget*)>> m_steps;
    std::size_t m_next = 0;
    // Only compared by address, never dereferenced, so the widget may already be gone.
    QWidget* m_last = nullptr;
    QTimer m_poll;
};

// Returns a step for ModalScript. The text is captured by value because the step runs later, when
// the caller's argument may no longer exist.
std::function<void(QWidget*)> type(const QString& text)
{
    return [text](QWidget* open) {
        // This is the object name of the line edit in Qt's own file dialog; a native dialog has no
        // such child.
        auto* edit = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

// Does nothing when the open widget is not a message box.
void pressOk(QWidget* open)
{
    if (auto* box = qobject_cast<QMessageBox*>(open))
        box->button(QMessageBox::Ok)->click();
}

// Gives bare names, not paths, so the result compares directly with a file name.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
}

class RealDialogs : public RecorderFixture {
public:
    // With no prompt service set, the prompts open as real Qt dialogs that ModalScript can find.
    // NameLength keeps the fixture's scripted prompts instead.
    RealDialogs() { tv::forms::PromptService::setCurrent(nullptr); }
};

TEST_F(RealDialogs, SaveDialogRefusesAQuotedNameAndSavesTheRecordingUnderTheNextOne)
{
    startRecording();
    audio->advance(std::chrono::milliseconds(1000));
    CommonDialog1.setFileName(path(QStringLiteral("start.wav")));
    ModalScript script({ type(QStringLiteral("\"hi\"")), pressOk, type(QStringLiteral("hi.wav")), pressOk });

    // Returns only after all four boxes are answered: dialog, refusal, dialog again, confirmation.
    cycle.Command2_Click();

    EXPECT_TRUE(script.finished());
    // Must stop the test on a wrong count, since the lines below index texts.
    ASSERT_EQ(script.texts.size(), 4) << script.texts.join(u'\n').toStdString();
    EXPECT_EQ(script.texts[0], QStringLiteral("dialog Save Recorded File"));
    EXPECT_TRUE(script.texts[1].contains(QStringLiteral("double quote"))) << script.texts[1].toStdString();
    EXPECT_TRUE(script.texts[1].contains(QStringLiteral("\"hi\""))) << "names what was typed";
    EXPECT_EQ(script.texts[2], QStringLiteral("dialog Save Recorded File"));
    EXPECT_EQ(script.texts[3], QStringLiteral("Recording saved as  ") + path(QStringLiteral("hi.wav")));
    EXPECT_EQ(entries(dir.path()), QStringList { QStringLiteral("hi.wav") });
    // A plain PCM WAV header takes 44 bytes, so a larger file holds more than the header.
    EXPECT_GT(QFileInfo(path(QStringLiteral("hi.wav"))).size(), 44);
}

TEST_F(RealDialogs, RecordPanelFileDialogRefusesAQuotedNameAndKeepsItsFile)
{
    tonvale::test::QuietScheduleHost host;
    tonvale::Form2 panel { module, host };
    const QString before = path(QStringLiteral("AutoRec.wav"));
    panel.Text8.setText(before);
    panel.CommonDialog1.setFileName(before);
    // Two steps only: after the refusal this dialog is not expected to open again, unlike the one
    // for saving.
    ModalScript script({ type(QStringLiteral("a\"b.wav")), pressOk });

    panel.Command1_Click();

    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.texts.size(), 2) << script.texts.join(u'\n').toStdString();
    EXPECT_EQ(script.texts[0], QStringLiteral("dialog Save File As"));
    EXPECT_TRUE(script.texts[1].contains(QStringLiteral("double quote"))) << script.texts[1].toStdString();
    EXPECT_EQ(panel.Text8.Text(), before);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

struct NameLengthCase {
    const char* name;
    QString fileName;
    bool fits;
};

class NameLength : public RecorderFixture, public ::testing::WithParamInterface<NameLengthCase> { };

TEST_P(NameLength, SavedWhenTheFileSystemTakesItElseRefusedAndKept)
{
    const NameLengthCase& c = GetParam();
    startRecording();
    audio->advance(std::chrono::milliseconds(1000));
    const QString target = path(c.fileName);
    const QString fallback = path(QStringLiteral("fallback.wav"));
    // Both answers are queued up front. The second is taken only if the first name is refused, so
    // a name that fits leaves one file dialog on record.
    prompts.answerFileDialog(target);
    prompts.answerFileDialog(fallback);

    cycle.Command2_Click();

    // The confirmation is the last box in both outcomes. With no box at all, the empty string
    // makes the comparison fail instead of reading past the end.
    const QString confirmation = prompts.messageBoxes.empty() ? QString() : prompts.messageBoxes.back().prompt;
    if (c.fits) {
        EXPECT_EQ(prompts.fileDialogs.size(), 1u);
        // A long name is named whole; the box breaks it at its folders.
        EXPECT_EQ(confirmation, QStringLiteral("Recording saved as  ") + target);
        EXPECT_GT(QFileInfo(target).size(), 44);
        EXPECT_EQ(entries(dir.path()), QStringList { c.fileName }) << "nothing left beside it";
        return;
    }
    ASSERT_EQ(prompts.messageBoxes.size(), 2u);
    // Blank lines are dropped, leaving three lines to check.
    const QStringList refusal = prompts.messageBoxes[0].prompt.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(refusal.size(), 3) << prompts.messageBoxes[0].prompt.toStdString();
    EXPECT_TRUE(refusal[0].startsWith(QStringLiteral("The recording could not be saved as  ")));
    EXPECT_EQ(refusal[1], QStringLiteral("File name too long."));
    EXPECT_EQ(confirmation, QStringLiteral("Recording saved as  ") + fallback);
    EXPECT_GT(QFileInfo(fallback).size(), 44);
    EXPECT_EQ(entries(dir.path()), QStringList { QStringLiteral("fallback.wav") });
}

// The limit is 255 bytes, not characters. 251 letters plus ".wav" make 255 and fit; 252 make 256
// and do not. U+00E9 takes two bytes in UTF-8, so 127 of them plus "a" make 255, while 128 alone
// make 256 and are refused.
INSTANTIATE_TEST_SUITE_P(Cases, NameLength,
    ::testing::Values(NameLengthCase { "Bytes1", QStringLiteral("a"), true },
        NameLengthCase { "Bytes200", QString(200, u'n'), true },
        NameLengthCase { "Bytes250", QString(250, u'n'), true },
        NameLengthCase { "Bytes255", QString(251, u'n') + QStringLiteral(".wav"), true },
        NameLengthCase { "Bytes255InTwoByteLetters", QString(127, QChar(0xE9)) + u'a', true },
        NameLengthCase { "Bytes256", QString(252, u'n') + QStringLiteral(".wav"), false },
        NameLengthCase { "Bytes256InTwoByteLetters", QString(128, QChar(0xE9)), false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
