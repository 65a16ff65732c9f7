// The common dialog on Qt's own file dialog, driven through its file name field: the kept file
// name, case-blind filters, cancel told apart from a choice, no added extension, the path check;
// and the scripted prompts that application tests use instead.
#include "forms/CommonDialog.h"
#include "forms/MsgBox.h"
#include "forms/QtPrompts.h"
#include "forms/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

// The modal window of that kind once it is up; null when none came within the limit.
template<class Modal> Modal* openModal()
{
    (void)QTest::qWaitFor([] { return qobject_cast<Modal*>(QApplication::activeModalWidget()) != nullptr; }, 10000);
    // The cast is repeated after the wait, so a modal window of another kind gives null just as a
    // timeout does.
    return qobject_cast<Modal*>(QApplication::activeModalWidget());
}

QFileDialog* openDialog()
{
    return openModal<QFileDialog>();
}

// Runs `step` on the dialog once it is open; gives up on it (rejects) after a while.
void whenDialogOpens(std::function<void(QFileDialog*)> step)
{
    // The zero timer fires only once an event loop runs, which here is the loop of the dialog
    // about to be shown. Call this before ShowSave or ShowOpen, which block. `step` is copied
    // because this function has returned by then; the test's locals that it refers to must outlive
    // the Show call.
    QTimer::singleShot(0, [step] {
        auto* dialog = openDialog();
        if (!dialog)
            return;
        // The step runs inside the dialog's own loop, so it has to choose a name or reject for the
        // waiting Show call to return.
        step(dialog);
    });
}

void typeAndAccept(QFileDialog* dialog, const QString& text)
{
    // The field is found by the object name that Qt's widget dialog gives it; a native dialog has
    // no such child. The ASSERT leaves only this helper, and the calling step goes on.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The whole text is replaced, so a second call needs no clearing. The key is delivered before
    // keyClick returns, so whatever Return sets off, even a warning box with its own loop, is over
    // when this helper returns.
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList listedNames(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!view)
        return names;
    // The file system model lists the folder from a thread of its own.
    (void)QTest::qWaitFor(
        [&] {
            // The root index is asked for again on every poll. An empty listing adds nothing and
            // the first filled one ends the wait, so no name is collected twice.
            const auto root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            return !names.isEmpty();
        },
        10000);
    // If nothing is listed within the limit, the result is an empty list and the caller's
    // comparison fails.
    return names;
}

class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(folder.isValid());
        dialog.setDialogTitle(QStringLiteral("Save Recorded File"));
        dialog.setFilter(QStringLiteral("Wav File (*.Wav)|*.Wav"));
        // 2054 is 2048 + 4 + 2, the same value that ScriptedPromptsTest writes as 0x806.
        dialog.setFlags(2054);
        dialog.setCancelError(true);
    }
    QString inFolder(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    QTemporaryDir folder;
    CommonDialog dialog;
};

TEST_F(CommonDialogTest, TypedNameIsReturnedWithoutExtensionAndOfferedAgainNextTime)
{
    QString titleSeen;
    whenDialogOpens([&](QFileDialog* shown) {
        titleSeen = shown->windowTitle();
        typeAndAccept(shown, inFolder(QStringLiteral("take")));
    });
    ASSERT_TRUE(dialog.ShowSave().has_value());
    // The filter asks for *.Wav, yet "take" has to come back as typed.
    EXPECT_EQ(dialog.FileName(), inFolder(QStringLiteral("take")));
    EXPECT_EQ(titleSeen, QStringLiteral("Save Recorded File"));

    QString offered;
    whenDialogOpens([&](QFileDialog* shown) {
        // value(0) gives an empty string when nothing is selected, so the comparison below fails
        // instead of reading past the list.
        offered = shown->selectedFiles().value(0);
        shown->reject();
    });
    const auto cancelled = dialog.ShowSave();
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error(), Error::Cancelled);
    EXPECT_EQ(offered, inFolder(QStringLiteral("take")));
    EXPECT_EQ(dialog.FileName(), inFolder(QStringLiteral("take"))); // a cancel keeps it
}

TEST_F(CommonDialogTest, FilterMatchesWithoutRegardToCase)
{
    // The filter is spelled *.Wav, so neither "take.wav" nor "LOUD.WAV" matches it letter for
    // letter; "notes.txt" shows that the filter still keeps files out.
    for (const char* name : { "take.wav", "LOUD.WAV", "notes.txt" }) {
        // Each file is closed at the end of its pass and stays behind empty, before the dialog
        // lists the folder.
        QFile file(inFolder(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // This name only leads the dialog to the test folder. x.Wav is never created, so it is not
    // expected in the list.
    dialog.setFileName(inFolder(QStringLiteral("x.Wav")));
    QStringList names;
    whenDialogOpens([&](QFileDialog* shown) {
        names = listedNames(shown);
        shown->reject();
    });
    (void)dialog.ShowOpen();
    // Sorting frees the test from the order of the view. Capitals sort before small letters, hence
    // LOUD.WAV first.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("LOUD.WAV"), QStringLiteral("take.wav") }));
}

TEST_F(CommonDialogTest, PathMustExistRefusesAMissingFolderUntilAValidNameIsTyped)
{
    bool warned = false;
    whenDialogOpens([&](QFileDialog* shown) {
        // This has to be queued before the name is typed: the warning box opens inside that key
        // press and holds it until the box is accepted, so nothing after typeAndAccept could close
        // it.
        QTimer::singleShot(0, [&] {
            if (auto* box = openModal<QMessageBox>()) {
                warned = true;
                box->accept();
            }
        });
        typeAndAccept(shown, inFolder(QStringLiteral("missing/take.wav")));
        // The refused name must leave the dialog open, since the second name is typed into the
        // same one.
        EXPECT_TRUE(shown->isVisible());
        typeAndAccept(shown, inFolder(QStringLiteral("take.wav")));
    });
    ASSERT_TRUE(dialog.ShowSave().has_value());
    EXPECT_TRUE(warned);
    EXPECT_EQ(dialog.FileName(), inFolder(QStringLiteral("take.wav")));
}

TEST(QtPromptsFilters, DescriptionAndPatternPairsBecomeQtNameFilters)
{
    // The description already shows its pattern, and the result must not show it twice.
    EXPECT_EQ(QtPrompts::nameFilters(QStringLiteral("Wav File (*.Wav)|*.Wav")),
        QStringList { QStringLiteral("Wav File (*.Wav)") });
    // Semicolons between patterns become the spaces that Qt expects, and every second bar starts a
    // new pair.
    EXPECT_EQ(QtPrompts::nameFilters(QStringLiteral("Sound|*.wav;*.aif|All|*.*")),
        (QStringList { QStringLiteral("Sound (*.wav *.aif)"), QStringLiteral("All (*.*)") }));
    // Text without a bar has no pattern to go with it and yields no filter at all.
    EXPECT_TRUE(QtPrompts::nameFilters(QStringLiteral("no pattern")).isEmpty());
}

TEST(ScriptedPromptsTest, RecordsEveryBoxAndDialogAndAnswersFromItsQueue)
{
    // Constructing the object is all it takes to stand in for the real windows, so it has to come
    // before the first dialog or box.
    ScriptedPrompts prompts;
    prompts.answerFileDialog(QStringLiteral("/tmp/a.wav"));
    CommonDialog dialog;
    dialog.setDialogTitle(QStringLiteral("Save File As"));
    dialog.setFilter(QStringLiteral("Wav File (*.Wav)|*.Wav"));
    dialog.setFlags(0x806);
    ASSERT_TRUE(dialog.ShowSave().has_value());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/a.wav"));
    // The single queued answer is used up, so this request counts as cancelled.
    const auto second = dialog.ShowSave();
    EXPECT_EQ(second.error(), Error::Cancelled);

    EXPECT_EQ(MsgBox(QStringLiteral("Recording Not Saved"), vbExclamation, QStringLiteral("Tonvale")), vbOK);
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    // The cancelled request is recorded too, and it carries the name chosen in the first one.
    EXPECT_EQ(prompts.fileDialogs[1].fileName, QStringLiteral("/tmp/a.wav"));
    EXPECT_EQ(prompts.fileDialogs[0].kind, FileDialogKind::Save);
    EXPECT_EQ(prompts.fileDialogs[0].flags, 0x806);
    EXPECT_EQ(prompts.fileDialogs[0].title, QStringLiteral("Save File As"));
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("Recording Not Saved"));
    EXPECT_EQ(prompts.messageBoxes[0].style, vbExclamation);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
}

TEST(RealMessageBox, ShowsPromptTitleAndIconAndKeepsTimersRunning)
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks count whether or not the box is up yet. It is closed at the third tick or the
        // first later one that finds it, so MsgBox can return only if timers run while it blocks.
        if (++ticks >= 3 && box) {
            text = box->text().remove(QChar(0x200B)); // where a path may break
            title = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        }
    });
    ticker.start(5);
    EXPECT_EQ(MsgBox(QStringLiteral("Recording saved as  /tmp/x.wav"), vbInformation, QStringLiteral("Tonvale")), vbOK);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(text, QStringLiteral("Recording saved as  /tmp/x.wav"));
    EXPECT_EQ(title, QStringLiteral("Tonvale"));
    EXPECT_EQ(icon, QMessageBox::Information);
}

} // namespace

namespace {

// Names Qt's own field would take apart (quotes around or inside) or refuse without a word (one
// byte longer than a folder entry may be): the caller decides what to tell the user.
class TypedNameTest : public CommonDialogTest, public ::testing::WithParamInterface<std::string> { };

// Every value runs on a fixture of its own, so the folder starts empty and anything found in it
// afterwards came from the dialog.
TEST_P(TypedNameTest, ComesBackExactlyAsTypedAndJoinedToTheFolder)
{
    const QString typed = QString::fromStdString(GetParam());
    QString folderShown;
    whenDialogOpens([&](QFileDialog* shown) {
        shown->setDirectory(folder.path());
        // The expected path is built from the folder as the dialog spells it, which may differ
        // from the spelling of the temporary folder.
        folderShown = shown->directory().absolutePath();
        typeAndAccept(shown, typed);
        // Without this a refused name would keep ShowSave waiting; rejecting turns it into a
        // failed check below.
        if (shown->isVisible())
            shown->reject(); // refused without a word
    });
    const auto result = dialog.ShowSave();
    ASSERT_TRUE(result.has_value());
    // No quote is dropped and no extension added: "hi" typed with its quotes ends up as the
    // folder, a slash and the same four characters.
    EXPECT_EQ(dialog.FileName(), folderShown + u'/' + typed);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the dialog creates nothing";
}

// "plain take" is the ordinary name among the odd ones, and the last value is 256 letters long.
INSTANTIATE_TEST_SUITE_P(Names, TypedNameTest,
    ::testing::Values("\"hi\"", "a\"b.wav", "two\" \"names", "trailing\"", "plain take", std::string(256, 'n')));

TEST_F(CommonDialogTest, TypedNameOfAFolderOpensItInsteadOfChoosingIt)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QString folderAfter;
    whenDialogOpens([&](QFileDialog* shown) {
        shown->setDirectory(folder.path());
        typeAndAccept(shown, QStringLiteral("sub"));
        // Read between the two names: the first Return has entered the folder, and the second name
        // is then joined to it.
        folderAfter = shown->directory().absolutePath();
        typeAndAccept(shown, QStringLiteral("in sub.wav"));
    });
    ASSERT_TRUE(dialog.ShowSave().has_value());
    EXPECT_EQ(folderAfter, QDir(folder.path()).absoluteFilePath(QStringLiteral("sub")));
    EXPECT_EQ(dialog.FileName(), folderAfter + QStringLiteral("/in sub.wav"));
}

// A confirmation naming a very long path still fits a 1024 x 768 screen, with the whole path: it
// breaks at the path's folders (where a zero-width space lets it), or anywhere in a folder name
// too long for the screen.
struct LongPathCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    QString path;
    // The limit in pixels for the box including its window frame.
    int widest;
};

class LongPath : public ::testing::TestWithParam<LongPathCase> { };

TEST_P(LongPath, FitsTheScreen)
{
    const LongPathCase& c = GetParam();
    QSize size;
    QString text;
    QTimer::singleShot(0, [&] {
        if (auto* box = openModal<QMessageBox>()) {
            size = box->frameGeometry().size();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    MsgBox(QStringLiteral("Recording saved as  ") + c.path, vbInformation, QStringLiteral("Tonvale"));
    EXPECT_EQ(text.remove(QChar(0x200B)), QStringLiteral("Recording saved as  ") + c.path);
    // If the box is never found, size stays at QSize's default of -1 x -1, which would pass both
    // upper limits.
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(size.width(), c.widest);
    EXPECT_LE(size.height(), 768);
}

// 429 characters: eleven folders of 35 letters and a file of 18 below /home/user.
QString pathOfOrdinaryFolders()
{
    // 10 characters here, 11 times 36 for the folders with their slashes, then 1 + 18 + 4 for the
    // file: 429.
    QString path = QStringLiteral("/home/user");
    for (char letter = 'a'; letter < 'a' + 11; ++letter)
        path += u'/' + QString(35, QChar::fromLatin1(letter));
    return path + u'/' + QString(18, u'z') + QStringLiteral(".wav");
}

// Ordinary folders offer enough breaks to stay within 700 pixels; names of 200 letters and more
// may take the full 1024.
INSTANTIATE_TEST_SUITE_P(Paths, LongPath,
    ::testing::Values(LongPathCase { "FoldersOfOrdinaryLength", pathOfOrdinaryFolders(), 700 },
        LongPathCase { "FoldersLongerThanTheScreen",
            QStringLiteral("/home/user/") + QString(200, u'a') + u'/' + QString(200, u'b') + u'/' + QString(250, u'c')
                + QStringLiteral(".wav"),
            1024 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealMessageBox, TheSecondButtonIsTheDefaultWhenAsked)
{
    QString defaultText;
    QTimer::singleShot(0, [&] {
        if (auto* box = openModal<QMessageBox>()) {
            // Copied before Return closes the box; without a default button the text is empty and
            // the check fails.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            // The key goes to the box and not to a button, so the default button decides the
            // answer.
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Delete it?"), vbYesNo | vbQuestion | vbDefaultButton2), vbNo);
    // Button texts may carry an ampersand that marks the shortcut letter.
    EXPECT_EQ(defaultText.remove(u'&'), QStringLiteral("No"));
}

} // namespace
