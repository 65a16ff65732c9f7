// The six skin buttons of the real main window on the offscreen platform: made from the stored
// form data, the press/move/release protocol with its edge cases, the resource picture loader's
// temporary files, and the close and minimize releases.
#include "mainwindow/ResourcePicture.h"
#include "mainwindow/ShapedForm.h"

#include "forms/Resources.h"
#include "forms/Screen.h"
#include "forms/ScriptedPrompts.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using tonvale::GlassPaneButton;
using tonvale::RecordingState;
using tonvale::ShapedForm;

namespace {

// Each test gets a freshly loaded and shown main form with simulated audio and scripted prompts,
// and works its buttons through synthetic mouse events. The press, moveTo and release helpers
// deliver events to the widget that would hold the mouse, and the tests then compare the button
// states, grabbed pictures and audio commands with what they expect. Events take pixels, while
// handlers called directly take twips, with 15 twips to a pixel fixed by the fixture. TMPDIR
// points into the fixture's own directory, so leftover picture files can be found, and ended
// counts how often the last form was unloaded.
class SkinButtonsTest : public ::testing::Test {
protected:
    SkinButtonsTest()
    {
        // Set before the form is made, so that temporary files made while its pictures load
        // already land in this directory.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
        tv::forms::Form::setLastFormUnloadedHandler([this] { ++ended; });
        form = std::make_unique<ShapedForm>();
        form->Load();
        form->Show();
        // Drops the commands that loading and showing caused, so a test sees only its own.
        audio->clearCommandLog();
    }
    ~SkinButtonsTest() override
    {
        // Unloading can still call the handler, which increments a member of this fixture, so the
        // handler is taken away only after the forms have gone and before the fixture does.
        for (tv::forms::Form* loaded : tv::forms::Forms())
            loaded->Unload();
        form.reset();
        tv::forms::Form::setLastFormUnloadedHandler(nullptr);
        tv::forms::Screen::setTwipsPerPixelForTesting(0, 0);
        qunsetenv("TMPDIR");
    }

    std::vector<std::string> commands() const { return audio->commands(); }
    // Hidden and system files are listed too, so that none with the loader's prefix is missed. An
    // empty list means that every picture file was removed after use.
    QStringList leftovers() const
    {
        return QDir(temp.path()).entryList({ QStringLiteral("~rs*") }, QDir::Files | QDir::Hidden | QDir::System);
    }
    // Renders the surface with its child widgets, so two pictures are equal only if the button
    // looks the same pixel by pixel.
    static QImage shown(const GlassPaneButton& button) { return button.surface()->grab().toImage(); }

    // A press, moves and a release by the real mouse on a button's surface, in its pixels.
    static void press(const GlassPaneButton& b, QPoint at, Qt::MouseButton which = Qt::LeftButton)
    {
        QTest::mousePress(target(b, at), which, {}, mapped(b, at));
    }
    // Builds the event by hand so that a test can state which buttons are held. It is sent, not
    // posted, so the handlers have run when the call returns.
    static void moveTo(const GlassPaneButton& b, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
    {
        // The receiver is looked up at (1, 1) and not at the pointer, which may be off the button:
        // at (80, 27) no child would be found, yet Qt keeps sending moves to the widget that took
        // the press.
        QWidget* widget = target(b, QPoint(1, 1));
        QMouseEvent event(
            QEvent::MouseMove, mapped(b, at), widget->mapToGlobal(mapped(b, at)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void release(const GlassPaneButton& b, QPoint at, Qt::MouseButton which = Qt::LeftButton)
    {
        // As with a move, the release goes to the widget that has the press, even when the pointer
        // has left the button.
        QTest::mouseRelease(target(b, QPoint(1, 1)), which, {}, mapped(b, at));
    }
    // The widget under the pointer inside the button (its inner picture box) keeps the press.
    static QWidget* target(const GlassPaneButton& b, QPoint at)
    {
        QWidget* child = b.surface()->childAt(at);
        return child ? child : b.surface();
    }
    static QPoint mapped(const GlassPaneButton& b, QPoint at)
    {
        QWidget* widget = target(b, QPoint(1, 1));
        // Converts from surface to receiver coordinates without clipping, so a point outside the
        // button stays outside.
        return widget->mapFrom(b.surface(), at);
    }

    // Members are destroyed in reverse order, so the directory, the simulated audio and the
    // prompts outlive the form that uses them.
    QTemporaryDir temp;
    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    tv::forms::ScriptedPrompts prompts;
    std::unique_ptr<ShapedForm> form;
    int ended = 0;
};

} // namespace

TEST_F(SkinButtonsTest, AreMadeFromTheStoredFormAtTheirPlacesWithTheirToolTips)
{
    // Holds a reference to the form's own button and the expected place in pixels, relative to the
    // form.
    struct Case {
        GlassPaneButton& button;
        QRect pixels;
        const char* toolTip;
    } cases[] {
        { form->GlassMin, { 9, 8, 25, 25 }, "Minimize" },
        { form->GlassClose, { 136, 8, 25, 25 }, "Close" },
        { form->GlassCut, { 104, 64, 55, 55 }, "Stop Recording" },
        { form->GlassWav, { 64, 110, 55, 55 }, "Convert Wav To mp3" },
        { form->GlassPlay, { 144, 110, 55, 55 }, "Play File" },
        { form->GlassTime, { 104, 155, 55, 55 }, "Set Recording Schedule" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.name().toStdString());
        ASSERT_TRUE(c.button.exists());
        EXPECT_EQ(c.button.surface()->parentWidget(), form.get());
        EXPECT_EQ(c.button.surface()->geometry(), c.pixels);
        EXPECT_EQ(c.button.surface()->toolTip(), QLatin1String(c.toolTip));
        // The grey key is cut out: the button's corner shows the skin, its middle the picture.
        EXPECT_FALSE(c.button.surface()->mask().isEmpty());
        EXPECT_FALSE(c.button.surface()->mask().contains(QPoint(0, 0)));
    }
    // Start-up painted the normal pictures over GlassCut's stored design-time picture.
    const QImage started = shown(form->GlassCut);
    form->skinButtons.paintGlassCutNormal();
    // Painting the normal picture once more must change nothing; had the stored picture still been
    // showing, the two would differ.
    EXPECT_EQ(shown(form->GlassCut), started);
}

TEST_F(SkinButtonsTest, PressDragOffAndBackThenReleaseActsOnlyWhenReleasedInside)
{
    GlassPaneButton& play = form->GlassPlay;
    const QImage normal = shown(play);
    press(play, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iPlayState, tonvale::Pressed);
    const QImage pressed = shown(play);
    EXPECT_NE(pressed, normal);

    // The button is 55 pixels wide, so x = 80 is off it while the left button stays down. Leaving
    // shows the normal picture and coming back the pressed one.
    moveTo(play, { 80, 27 });
    EXPECT_EQ(form->state.buttons.iPlayState, tonvale::Released);
    EXPECT_EQ(shown(play), normal);
    moveTo(play, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iPlayState, tonvale::Pressed);
    EXPECT_EQ(shown(play), pressed);

    // The state is Released already when the mouse button goes up outside, so the release finds
    // nothing to act on.
    moveTo(play, { 80, 27 });
    release(play, { 80, 27 });
    EXPECT_EQ(form->state.buttons.iPlayState, tonvale::Released);
    EXPECT_EQ(shown(play), normal);

    // Back in and released there: the release acts and ends on the normal picture.
    press(form->GlassTime, { 27, 27 });
    moveTo(form->GlassTime, { 80, 80 });
    moveTo(form->GlassTime, { 27, 27 });
    // Queued ahead of the release: the zero timer fires as soon as an event loop runs, so a
    // release that opens form2 and waits in its loop still comes back.
    QTimer::singleShot(0, [this] { form->form2().Hide(); });
    release(form->GlassTime, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iTimeState, tonvale::Released);
    // The panel was hidden, not unloaded, so being loaded shows that the release acted.
    EXPECT_TRUE(form->form2().isLoaded());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(SkinButtonsTest, InsideTestIncludesItsBoundsAndMovesCountOnlyWithTheLeftButtonAlone)
{
    // One call of the move handler in twips, with the state expected after it. For GlassMin the
    // inside runs from 5 to 300 on both axes, bounds included, and 300 twips are 20 pixels.
    struct Case {
        std::int16_t button;
        float x, y;
        std::int16_t state;
    } small[] {
        { 1, 5, 300, tonvale::Pressed },
        { 1, 300, 5, tonvale::Pressed },
        { 1, 4.9f, 300, tonvale::Released },
        { 1, 5, 300.5f, tonvale::Released },
        { 1, 150, 4.9f, tonvale::Released },
    };
    auto& buttons = form->skinButtons;
    for (const Case& c : small) {
        // Starting from Pressed makes a Released result the work of the move alone.
        form->state.buttons.iMinState = tonvale::Pressed;
        // Called directly because a mouse event moves in whole pixels, which are 15 twips, and
        // could not tell 4.9 from 5 or 300 from 300.5.
        buttons.GlassMin_MouseMove(c.button, 0, c.x, c.y);
        EXPECT_EQ(form->state.buttons.iMinState, c.state) << c.x << "," << c.y;
    }
    // GlassWav has a larger inside, up to 800 across and 780 down; half a twip beyond either bound
    // is outside.
    for (auto [x, y, state] : { std::tuple(800.f, 780.f, tonvale::Pressed),
             std::tuple(800.5f, 400.f, tonvale::Released), std::tuple(400.f, 780.5f, tonvale::Released) }) {
        form->state.buttons.iWavState = tonvale::Pressed;
        buttons.GlassWav_MouseMove(1, 0, x, y);
        EXPECT_EQ(form->state.buttons.iWavState, state) << x << "," << y;
    }

    // Right button, left and right together, middle: a move changes neither state nor picture.
    GlassPaneButton& close = form->GlassClose;
    press(close, { 12, 12 }, Qt::RightButton);
    ASSERT_EQ(form->state.buttons.iCloseState, tonvale::Pressed);
    const QImage pressed = shown(close);
    for (Qt::MouseButtons held :
        { Qt::MouseButtons(Qt::RightButton), Qt::LeftButton | Qt::RightButton, Qt::MouseButtons(Qt::MiddleButton) }) {
        // The point (60, 60) is well off the 25-pixel button, so a move with the left button alone
        // would have released it.
        moveTo(close, { 60, 60 }, held);
        EXPECT_EQ(form->state.buttons.iCloseState, tonvale::Pressed);
        EXPECT_EQ(shown(close), pressed);
    }
    // ... and the right button's release closes the program.
    release(close, { 60, 60 }, Qt::RightButton);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(tv::forms::Forms().empty());
}

TEST_F(SkinButtonsTest, GlassCutIgnoresPressAndReleaseWhileIdle)
{
    const QImage normal = shown(form->GlassCut);
    press(form->GlassCut, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Released);
    EXPECT_EQ(shown(form->GlassCut), normal);
    // A move inside the button with the left button held would press another button again; while
    // idle GlassCut has to stay Released here too.
    moveTo(form->GlassCut, { 27, 28 });
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Released);
    release(form->GlassCut, { 27, 27 });
    EXPECT_TRUE(commands().empty());

    // While recording it presses; a recording stopped meanwhile leaves no pressed picture behind.
    form->recording.Command1_Click();
    // The press is taken now because a recording runs. Command2_Click then stops it before the
    // mouse button goes up, so the release comes in the idle state and still has to clear the
    // pressed picture.
    press(form->GlassCut, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Pressed);
    form->recording.Command2_Click();
    release(form->GlassCut, { 27, 27 });
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Released);
    EXPECT_EQ(shown(form->GlassCut), normal);
}

TEST_F(SkinButtonsTest, LoaderLeavesNoTemporaryFileAndNeverWritesThroughALink)
{
    // Each round presses, moves inside, leaves and releases outside, so the pictures change many
    // times without starting a conversion. The inner moves end at x = 49, still on the button.
    for (int i = 0; i < 20; ++i) {
        press(form->GlassWav, { 27, 27 });
        moveTo(form->GlassWav, { 30 + i, 27 });
        moveTo(form->GlassWav, { 100, 27 });
        release(form->GlassWav, { 100, 27 });
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();

    // A missing resource gives no picture, and the file made for it is gone too.
    EXPECT_EQ(tonvale::LoadCustomPicture(999, QStringLiteral("Custom")), nullptr);
    EXPECT_TRUE(leftovers().isEmpty());
    // The resource type is found in lower case as well, so the lookup does not depend on case.
    ASSERT_NE(tonvale::LoadCustomPicture(103, QStringLiteral("custom")), nullptr);

    QString made;
    // The call creates the file as well as naming it, so the caller has to remove it; left in
    // place it would show up among the leftovers.
    ASSERT_EQ(tonvale::GetTempFile(QString(), QStringLiteral("~rs"), 0, made), tonvale::True);
    EXPECT_TRUE(made.startsWith(temp.path() + QStringLiteral("/~rs")));
    EXPECT_TRUE(QFile::exists(made));
    QFile::remove(made);

    // A file that was longer holds the resource alone afterwards.
    const QString longer = temp.filePath(QStringLiteral("longer"));
    {
        // The block closes the file, and so writes out its buffer, before the resource goes to the
        // same path.
        QFile file(longer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    ASSERT_EQ(tonvale::WriteResourceToFile(105, QStringLiteral("Custom"), longer), 0);
    {
        QFile file(longer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), *tv::forms::LoadResData(105, QStringLiteral("Custom")));
    }

    // The link has a name like the loader's own temporary files and points to an ordinary file
    // with known contents.
    const QString victim = temp.filePath(QStringLiteral("victim"));
    const QString link = temp.filePath(QStringLiteral("~rslink.tmp"));
    QFile::copy(QStringLiteral(TONVALE_SOURCE_DIR "/resources/formdata/formdata.qrc"), victim);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    // Success is 0, so any other value is a refusal. The size check then shows that the link's
    // target was neither cut short nor lengthened.
    EXPECT_NE(tonvale::WriteResourceToFile(105, QStringLiteral("Custom"), link), 0);
    EXPECT_EQ(QFileInfo(victim).size(),
        QFileInfo(QStringLiteral(TONVALE_SOURCE_DIR "/resources/formdata/formdata.qrc")).size());

    // The text ends at the first NUL: "ab", NUL, "cd" gives "ab", and a lone NUL gives an empty
    // string. The length 5 is passed because the conversion would otherwise stop at the NUL
    // itself.
    for (auto [text, stripped] : { std::pair(QStringLiteral("abc"), QStringLiteral("abc")),
             std::pair(QString::fromUtf16(u"ab\0cd", 5), QStringLiteral("ab")), std::pair(QString(QChar(0)), QString()),
             std::pair(QString(), QString()) })
        EXPECT_EQ(tonvale::StripNul(text), stripped);
}

TEST_F(SkinButtonsTest, CloseDuringARecordingDiscardsItAndEndsTheProgram)
{
    form->recording.Command1_Click();
    ASSERT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);
    // Clears the commands that started the recording, so that the list below holds those of the
    // close alone.
    audio->clearCommandLog();
    const std::size_t shownBefore = prompts.messageBoxes.size();
    press(form->GlassClose, { 12, 12 });
    release(form->GlassClose, { 12, 12 });
    // Each device is stopped before it is closed, capture first. The list is compared as a whole,
    // so a save command would make it fail.
    const std::vector<std::string> expected { "stop capture", "close capture", "stop voice1", "close voice1" };
    EXPECT_EQ(commands(), expected);
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(tv::forms::Forms().empty());
    EXPECT_EQ(prompts.messageBoxes.size(), shownBefore) << "close asks nothing";
}

TEST_F(SkinButtonsTest, CloseWithAScheduleArmedOrThePanelNeverOpenedEndsCleanly)
{
    for (bool armed : { false, true }) {
        SCOPED_TRACE(armed);
        // The first pass ended with the form unloaded. The same object is loaded again and the
        // counter put back, so both passes start alike.
        if (!form->isLoaded()) {
            form->Load();
            form->Show();
            ended = 0;
        }
        if (armed)
            form->Timer2.setEnabled(true);
        press(form->GlassClose, { 12, 12 });
        // Leaving the 25-pixel button before the release cancels the close; the full click after
        // it shows that the button still works.
        moveTo(form->GlassClose, { 60, 12 });
        release(form->GlassClose, { 60, 12 });
        EXPECT_EQ(ended, 0) << "a release off the button must not close";
        press(form->GlassClose, { 12, 12 });
        release(form->GlassClose, { 12, 12 });
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(form->Timer2.Enabled());
        EXPECT_FALSE(form->form2().isLoaded());
        EXPECT_TRUE(tv::forms::Forms().empty());
    }
}

TEST_F(SkinButtonsTest, MinimizeThenRestoreKeepsShapeAndSkin)
{
    const QRegion outline = form->mask();
    press(form->GlassMin, { 12, 12 });
    release(form->GlassMin, { 12, 12 });
    EXPECT_EQ(form->WindowState(), tv::forms::vbMinimized);
    // The button has to be back in its normal state although the window was minimized by its
    // release, or it would look pressed after the restore.
    EXPECT_EQ(form->state.buttons.iMinState, tonvale::Released);
    form->setWindowState(tv::forms::vbNormal);
    EXPECT_EQ(form->WindowState(), tv::forms::vbNormal);
    EXPECT_EQ(form->mask(), outline);
    EXPECT_TRUE(form->Picture());
    // Minimizing keeps the form loaded, so the end of the program must not be signalled.
    EXPECT_EQ(ended, 0);
}
