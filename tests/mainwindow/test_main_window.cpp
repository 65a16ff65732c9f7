// The main window on the offscreen platform: its start-up state, the unload step, the outline
// (conversion table and membership), the press on the bare skin that starts a window move, what
// assistive technology is told about the controls, the sharper pictures for screens with more
// device pixels, what each second of a recording repaints, the input level it shows and the
// warnings' note.
#include "mainwindow/OutlineCoordinate.h"
#include "mainwindow/ResourcePicture.h"
#include "mainwindow/ShapedForm.h"
#include "mainwindow/WindowRegion.h"
#include "recorder/InputMonitor.h"

#include "forms/App.h"
#include "forms/Resources.h"
#include "forms/Screen.h"
#include "forms/ScriptedPrompts.h"
#include "forms/SharpPicture.h"
#include "gdi/Gdi.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"
#include "system/Clock.h"
#include "system/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using tonvale::outlineCoordinate;
using tonvale::RecordingState;
using tonvale::ShapedForm;
namespace gdi = tv::gdi;
namespace sys = tv::sys;

namespace {

// The form as drawn at `ratio` device pixels to a pixel.
QImage renderAt(QWidget& form, int ratio)
{
    // The image has `ratio` times as many pixels each way, and the ratio set on it makes the form
    // draw at its usual size in its own units, so the drawing fills the image. A point x of the
    // form lands at x * ratio in the result.
    QImage image(form.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    form.render(&image);
    return image;
}

// How many device pixels differ between two shots of one size: where `within(x, y)` holds, and
// elsewhere.
template<typename Within> std::pair<int, int> changedPixels(const QImage& before, const QImage& after, Within within)
{
    // Coordinates are in device pixels, so a caller with an area in the form's own pixels has to
    // scale one of the two. Both images must have the same size, since the loops run over the
    // first one's.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++(within(x, y) ? inside : outside);
    return { inside, outside };
}

} // namespace

// A length of the outline, the screen's twips per pixel, an offset in pixels, and the coordinate
// that must come out.
struct ConversionCase {
    int constant;
    float twipsPerPixel;
    std::int16_t offset;
    int expected;
};

class OutlineConversion : public ::testing::TestWithParam<ConversionCase> { };

// The scale is held at 1 here, so a result depends on the constant, the twips per pixel and the
// offset alone.
TEST_P(OutlineConversion, RoundsHalvesToEven)
{
    const auto& c = GetParam();
    EXPECT_EQ(outlineCoordinate(c.constant, 1.0f, c.twipsPerPixel, c.offset), c.expected)
        << c.constant << " at " << c.twipsPerPixel;
}

// At 15 twips a constant comes out unchanged; at 12 it grows by 15/12. Halves tell the rounding
// rules apart: 2 gives 2.5 and then 2, while 30 gives 37.5 and then 38. The last case shows that
// the offset is added before rounding: 2.5 + 1 is 3.5, which becomes 4, where rounding first would
// give 3.
INSTANTIATE_TEST_SUITE_P(Corners, OutlineConversion,
    ::testing::Values(ConversionCase { 2, 15, 0, 2 }, ConversionCase { 163, 15, 0, 163 },
        ConversionCase { 231, 15, 0, 231 }, ConversionCase { 2, 12, 0, 2 }, ConversionCase { 1, 12, 0, 1 },
        ConversionCase { 163, 12, 0, 204 }, ConversionCase { 231, 12, 0, 289 }, ConversionCase { 30, 12, 0, 38 },
        ConversionCase { 56, 12, 0, 70 }, ConversionCase { 38, 12, 0, 48 }, ConversionCase { 52, 12, 0, 65 },
        ConversionCase { 204, 12, 0, 255 }, ConversionCase { 214, 12, 0, 268 }, ConversionCase { 2, 15, 7, 9 },
        ConversionCase { 2, 12, 1, 4 }));

namespace {

// A loaded main window for each test, with simulated sound and scripted prompts. The order of the
// members matters: sound and prompts are in place before the constructor's body builds the form,
// and the form is destroyed before them.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // Set before the form is built, because the outline's size depends on it: at 15 the
        // coordinates equal the constants.
        tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
        form = std::make_unique<ShapedForm>();
        form->Load();
    }
    ~MainWindowTest() override
    {
        // A test may have unloaded the form itself. The second form is unloaded separately,
        // because it is loaded along with the main one even when it was not shown.
        if (form->isLoaded())
            form->Unload();
        form->form2().Unload();
        // Takes back the value for every test, also the one that changed it to 12, so that none
        // inherits a screen from another.
        tv::forms::Screen::setTwipsPerPixelForTesting(0, 0);
    }

    // Compares the pixels, so two pictures loaded separately from one resource count as the same.
    // A box without a picture or a resource that does not load gives false.
    bool shows(const tv::forms::PictureBox& box, const char* resource) const
    {
        const auto expected = tv::forms::LoadResPicture(QString::fromLatin1(resource));
        return box.Picture() && expected && box.Picture()->image() == (*expected)->image();
    }

    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    tv::forms::ScriptedPrompts prompts;
    std::unique_ptr<ShapedForm> form;
};

} // namespace

// Loads the form without showing it, so what is checked here is the work of Load alone.
TEST_F(MainWindowTest, StartsIdleWithEmptyLabelsAndNoTimerRunning)
{
    ShapedForm& f = *form;
    EXPECT_EQ(f.Caption(), QStringLiteral("Tonvale"));
    EXPECT_EQ(f.BorderStyle(), tv::forms::vbBSNone);
    EXPECT_EQ(f.ScaleMode(), tv::forms::vbPixels);
    EXPECT_EQ(f.size(), QSize(204, 231));
    EXPECT_EQ(f.state.cycle.iRecordState, RecordingState::Idle);
    EXPECT_EQ(f.state.cycle.bAutoRecording, tonvale::False);
    EXPECT_EQ(f.module.gbAutoRecLast, tonvale::False);
    EXPECT_EQ(f.state.cycle.lElapsedSeconds, 0);
    for (const auto* label : { &f.Label1, &f.Label2, &f.Label5, &f.Label6 })
        EXPECT_EQ(label->Caption(), QString());
    EXPECT_EQ(f.Label3.Caption(), QChar(169) + QStringLiteral("Tonvale"));
    EXPECT_EQ(f.Label4.Caption(), QStringLiteral("v 1.1"));
    EXPECT_EQ(f.Label1.Left(), 10);
    EXPECT_EQ(f.Label2.Left(), 10);
    EXPECT_TRUE(shows(f.PictureRecord, "recordbuttonup"));
    EXPECT_EQ(f.PictureRecord.ToolTipText(), QStringLiteral("Record/Stop File Play"));
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_FALSE(f.Timer2.Enabled());
    EXPECT_FALSE(f.Timer3.Enabled());
    for (const auto* command : { &f.Command1, &f.Command2, &f.Command3, &f.Command4 })
        EXPECT_FALSE(command->Visible());

    // The record panel is loaded but hidden, so its fields already have their starting values
    // before anyone opens it.
    EXPECT_TRUE(f.form2().isLoaded());
    EXPECT_FALSE(f.form2().isVisible());
    EXPECT_EQ(f.form2().Text8.Text(), tv::forms::App::HomeFolder() + QStringLiteral("/AutoRec.wav"));
    EXPECT_EQ(f.form2().VScroll1.Value(), 1);
    EXPECT_EQ(f.form2().VScroll4.Value(), 1);
    EXPECT_EQ(f.form2().VScroll6.Value(), 1);
    EXPECT_EQ(f.form2().VScroll7.Value(), 0);

    // Offscreen there is no X11, so neither key could be grabbed: one message names both.
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Hotkey Assign"));
    // Not zero means that the form has put its own window procedure in front of the earlier one,
    // which it needs for the hot-key messages.
    EXPECT_NE(f.module.glPrevWndProc, 0);
}

// Probes points on both parts and just beyond them. Column 203 at the disc's height is inside and
// 204 is not, which agrees with a form 204 pixels wide: the right edge of a region lies outside
// it.
TEST_F(MainWindowTest, OutlineIsTheRoundRectangleUnitedWithTheDisc)
{
    const gdi::HRGN region = tonvale::windowRegionOf(form->hwnd());
    ASSERT_NE(region, 0);
    // The window and the form's field hold the same handle, so there is one region and not a copy.
    EXPECT_EQ(region, form->hFormRgn);
    struct Point {
        int x, y;
        bool inside;
    };
    for (const Point p : { Point { 0, 0, false }, Point { 80, 120, true }, Point { 200, 133, true },
             Point { 180, 20, false }, Point { 2, 120, true }, Point { 203, 133, true }, Point { 204, 133, false } }) {
        EXPECT_EQ(gdi::PtInRegion(region, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
    }
    EXPECT_EQ(form->mask(), gdi::toQRegion(region));
}

// The same corners as in the conversion table: 2 and 1 stay 2 and 1, 204 becomes 255 and 231
// becomes 289, which gives the box expected below.
TEST_F(MainWindowTest, OutlineGrowsOnScreensWithFewerTwipsPerPixel)
{
    tv::forms::Screen::setTwipsPerPixelForTesting(12, 12);
    const gdi::HRGN region = form->CreateFormRegion(1, 1, 0, 0);
    gdi::RECT box;
    gdi::GetRgnBox(region, &box);
    EXPECT_EQ(box, (gdi::RECT { 2, 1, 255, 289 }));
    EXPECT_TRUE(gdi::PtInRegion(region, 203, 150));
    EXPECT_TRUE(gdi::PtInRegion(region, 254, 166));
    EXPECT_FALSE(gdi::PtInRegion(region, 203, 5));
    // This region was made for the test and given to no window, so the test frees it.
    gdi::DeleteObject(region);
}

TEST_F(MainWindowTest, UnloadStopsThePlaybackAndLeavesCaptureAlone)
{
    // Loading may already have sent commands; the log is emptied so that it holds those of the
    // unload alone. The exact list also proves that no command for the capture device is among
    // them.
    audio->clearCommandLog();
    form->Unload();
    EXPECT_EQ(audio->commands(), (std::vector<std::string> { "stop voice1", "close voice1" }));
    EXPECT_EQ(form->state.replies.sMciResult.isEmpty(), false);
}

namespace {

// A window procedure is a plain function and can capture nothing, so its count and the procedure
// it passes on to live outside it.
int movesRequested = 0;
sys::LONG previousProcedure = 0;
sys::LRESULT watchMoves(sys::HWND hwnd, sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam)
{
    // Counts the request to move and ends it here, so no real move starts and holds up the test.
    // Everything else goes on to the form's own procedure; without that the hot key at the end of
    // the test would not arrive.
    if (message == sys::WM_NCLBUTTONDOWN && wParam == sys::HTCAPTION) {
        ++movesRequested;
        return 0;
    }
    return sys::CallWindowProcA(previousProcedure, hwnd, message, wParam, lParam);
}

} // namespace

TEST_F(MainWindowTest, APressOnTheBareSkinMovesTheWindowButNotOneOnAControl)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The count outlives a test, so it starts again from zero.
    movesRequested = 0;
    // Put on after the form's own procedure, so it sees each message first.
    previousProcedure = sys::SetWindowLongA(form->hwnd(), sys::GWL_WNDPROC, &watchMoves);

    // Either mouse button on the bare skin asks for a move.
    QTest::mousePress(form.get(), Qt::RightButton, {}, QPoint(80, 120));
    QTest::mouseRelease(form.get(), Qt::RightButton, {}, QPoint(80, 120));
    EXPECT_EQ(movesRequested, 1);
    QTest::mousePress(form.get(), Qt::LeftButton, {}, QPoint(40, 200));
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_EQ(movesRequested, 2);

    QTest::mousePress(&form->Label3, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&form->Label3, Qt::LeftButton, {}, QPoint(2, 2));
    // The press alone already stops the playback, before the release starts the recording;
    // emptying the log here separates these two commands from earlier ones.
    audio->clearCommandLog();
    QTest::mousePress(&form->PictureRecord, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(movesRequested, 2);
    EXPECT_EQ(audio->commands(), (std::vector<std::string> { "stop voice1", "close voice1" }));
    QTest::mouseRelease(&form->PictureRecord, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);
    // Hot-key messages still reach the recorder through the chain of procedures.
    sys::SendMessageA(form->hwnd(), sys::WM_HOTKEY, 1, 0);
    // The hot key ended the recording, and that asks for a file name.
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Idle);
}

// Walks through the controls as a screen reader would and asks each for its name, its role and
// whether it can be pressed. A glass button is reached through its surface, the widget that takes
// part in the window.
TEST_F(MainWindowTest, EveryControlReachesAssistiveTechnologyWithItsNameAndKind)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    struct Case {
        QWidget* widget;
        QString name;
        QAccessible::Role role;
    };
    const Case cases[] = {
        { &form->PictureRecord, QStringLiteral("Record/Stop File Play"), QAccessible::Button },
        { form->GlassCut.surface(), QStringLiteral("Stop Recording"), QAccessible::Button },
        { form->GlassPlay.surface(), QStringLiteral("Play File"), QAccessible::Button },
        { form->GlassTime.surface(), QStringLiteral("Set Recording Schedule"), QAccessible::Button },
        { form->GlassWav.surface(), QStringLiteral("Convert Wav To mp3"), QAccessible::Button },
        { form->GlassClose.surface(), QStringLiteral("Close"), QAccessible::Button },
        { form->GlassMin.surface(), QStringLiteral("Minimize"), QAccessible::Button },
        { &form->Label3, QChar(169) + QStringLiteral("Tonvale"), QAccessible::StaticText },
        { &form->Label4, QStringLiteral("v 1.1"), QAccessible::StaticText },
        { &form->form2().Label1, QStringLiteral("hr"), QAccessible::StaticText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(c.widget, nullptr);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text(QAccessible::Name), c.name);
        EXPECT_EQ(element->role(), c.role);
        // An element may have no action interface at all, as a label may, so that is tested before
        // its actions are listed. Pressable must then agree with the role both ways: buttons can
        // be pressed and texts cannot.
        const bool pressable = element->actionInterface()
            && element->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pressable, c.role == QAccessible::Button);
        if (c.role == QAccessible::Button) {
            EXPECT_EQ(element->childCount(), 0) << "a button is one element";
        }
    }
    // The window lists its controls: a reader walking down from it finds the record button.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QAccessibleInterface* record = QAccessible::queryAccessibleInterface(&form->PictureRecord);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Tonvale"));
    EXPECT_GE(window->indexOfChild(record), 0);

    // The name follows the caption at the time of asking, so a changing count is read with its
    // present value.
    form->Label1.setCaption(QStringLiteral("3 sec"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&form->Label1)->text(QAccessible::Name), QStringLiteral("3 sec"));

    // The press is put off to the event loop. Run inside the call, it would keep the reader
    // waiting for as long as a dialog it opens stays up.
    record->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Idle) << "the press runs once the action returned";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->state.cycle.iRecordState == RecordingState::Recording; }));
}

namespace {

// Runs the zero timers queued so far, a deferred press among them, and the turn after them.
void runQueuedTurn()
{
    bool ran = false;
    // Queued behind the timers already waiting, so when it has run, they have had their turn.
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran; }));
}

} // namespace

// The longest figures the labels show stay inside the skin's label window (its border at x 57),
// drawn smaller where they must be, at one and two device pixels to a pixel.
TEST_F(MainWindowTest, TheLongestFiguresStayInsideTheLabelWindow)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The labels and the texts below go together by index.
    tv::forms::Label* figures[] { &form->Label1, &form->Label2, &form->Label5, &form->Label6 };
    const QString longest[] { QStringLiteral("99999.9 sec"), QStringLiteral("9999999.9 KB"), QStringLiteral("Record:"),
        QStringLiteral("12:59:59 PM") };
    constexpr int labelWindowBorder = 57;
    for (const int ratio : { 1, 2 }) {
        SCOPED_TRACE(testing::Message() << "at " << ratio);
        const auto shot = [&] { return renderAt(*form, ratio); };
        // Emptied in each round, since the second ratio would otherwise start with the long
        // figures still shown and find nothing changed.
        for (tv::forms::Label* label : figures)
            label->setCaption(QString());
        const QImage bare = shot();
        for (int i = 0; i < 4; ++i)
            figures[i]->setCaption(longest[i]);
        // The border is at 57 in the form's pixels, so at two device pixels to a pixel the columns
        // 0 to 113 count as inside.
        const auto [inside, outside]
            = changedPixels(bare, shot(), [&](int x, int) { return x < labelWindowBorder * ratio; });
        EXPECT_GT(inside, 100) << "the figures are drawn";
        EXPECT_EQ(outside, 0) << "nothing reaches the window's border or the ring beyond it";
        for (tv::forms::Label* label : figures) {
            const QFont font = label->shownFont();
            EXPECT_GT(font.pointSizeF(), 4.0) << "it fits before the least size: " << label->Caption().toStdString();
            // Measures the text up to the first space, such as "99999.9", which has to fit on one
            // line. Both widths are in the form's own pixels, so the check is the same at either
            // ratio.
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(label->Caption().section(u' ', 0, 0)), label->width());
        }
    }
}

// Each warning's note above the seconds reads at a legible size on a plain plate, clear of every
// other control, draws nothing outside its place, and leaves the window as it was once it clears,
// at one and two device pixels to a pixel.
TEST_F(MainWindowTest, AWarningsNoteReadsOnAPlainPlateClearOfTheControlsAndClearsAway)
{
    // For each ratio and each warning: raises the warning from two looks at the input, checks the
    // note's size, place and background, then clears it and compares the window with its picture
    // from before.
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    tonvale::InputMonitor& monitor = form->inputMonitor;
    tv::forms::Label& note = form->Label2;
    const QRect line = note.geometry();
    // Two looks, the second at 30000 ms, so that a condition present in both has lasted. They
    // start out healthy, with a peak of -6 and room for an hour at 176400 bytes a second; `change`
    // then spoils one thing in both, for instance leaving room for 60 seconds.
    const auto held = [](auto&& change) {
        std::vector<tonvale::InputSample> looks(2);
        looks[1].nowMs = 30000;
        for (auto& look : looks) {
            look.peakDbfs = -6;
            look.bytesPerSecond = 176400;
            look.freeBytes = std::int64_t(176400) * 3600;
            change(look);
        }
        return looks;
    };
    const struct {
        const char* warning;
        std::vector<tonvale::InputSample> looks;
    } cases[] {
        { "stall", held([](tonvale::InputSample& look) { look.idleMs = 6000; }) },
        { "silence", held([](tonvale::InputSample& look) { look.peakDbfs = -80; }) },
        { "low room", held([](tonvale::InputSample& look) { look.freeBytes = 176400 * 60; }) },
    };
    for (const int ratio : { 1, 2 }) {
        const auto shot = [&] { return renderAt(*form, ratio); };
        const QImage bare = shot();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.warning << " at " << ratio);
            monitor.setWarningThresholds({});
            for (const auto& look : c.looks)
                monitor.warn(look);
            ASSERT_FALSE(note.Caption().isEmpty());
            // A render draws the children from the outline's corner, two pixels in and one down.
            const QRect place = note.geometry().translated(-form->mask().boundingRect().topLeft());
            EXPECT_GE(note.shownFont().pointSizeF(), 6.0) << note.Caption().toStdString();
            // Hidden controls are passed over, as they may share the note's place without covering
            // anything.
            for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != &note && other->isVisible()) {
                    EXPECT_FALSE(note.geometry().intersects(other->geometry()))
                        << other->metaObject()->className() << " " << other->accessibleName().toStdString() << " at "
                        << other->x() << "," << other->y();
                }
            }

            // Dividing brings a device pixel back to the form's pixel: at ratio 2 the columns 20
            // and 21 both belong to column 10.
            const auto [drawn, outside] = changedPixels(
                bare, shot(), [&](int x, int y) { return place.contains(QPoint(x / ratio, y / ratio)); });
            EXPECT_GT(drawn, 100);
            EXPECT_EQ(outside, 0);

            // With letters of the plate's colour only the plate is left (but for the letters' own
            // rounding): no line of the skin shows through.
            const tv::forms::OleColor ink = note.ForeColor();
            // Drawn in the plate's own colour the letters vanish, so anything still visible in the
            // note's place must come from behind it.
            note.setForeColor(tv::forms::RGB(245, 247, 245));
            const QImage plate = shot();
            note.setForeColor(ink);
            int other = 0;
            // The right and bottom of a QRect are its last pixels, hence the + 1 before scaling;
            // without it the last row and column would be left out. A pixel counts when its three
            // differences add up to more than 6: (243, 245, 243) is 6 off and passes, one step
            // further fails.
            for (int y = place.top() * ratio; y < (place.bottom() + 1) * ratio; ++y)
                for (int x = place.left() * ratio; x < (place.right() + 1) * ratio; ++x)
                    other += std::abs(qRed(plate.pixel(x, y)) - 245) + std::abs(qGreen(plate.pixel(x, y)) - 247)
                            + std::abs(qBlue(plate.pixel(x, y)) - 245)
                        > 6;
            EXPECT_EQ(other, 0);

            // A healthy look ends the warning. The note must then be empty and back in its first
            // place, or the next case would start from a changed window.
            monitor.setWarningThresholds({});
            monitor.warn(held([](tonvale::InputSample&) {})[1]);
            EXPECT_EQ(note.Caption(), QString());
            EXPECT_EQ(note.geometry(), line);
            EXPECT_TRUE(shot() == bare) << "the note leaves nothing behind";
        }
    }
}

TEST_F(MainWindowTest, AReaderPressIsRefusedWhileAModalBoxIsUpAndRunsAfterIt)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAccessibleInterface* record = QAccessible::queryAccessibleInterface(&form->PictureRecord);
    QDialog box;
    // Shown without running a loop of its own, so the test goes on while the box blocks the
    // window.
    box.setModal(true);
    box.show();
    record->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Gives the put-off press its chance to run while the box is still up; without this turn the
    // state would be Idle merely because nothing had happened yet.
    runQueuedTurn();
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Idle) << "a mouse click would not reach it";
    EXPECT_TRUE(shows(form->PictureRecord, "recordbuttonup"));
    box.hide();
    // A second press is made once the box has gone, and this one must start the recording.
    record->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->state.cycle.iRecordState == RecordingState::Recording; }));
}

TEST_F(MainWindowTest, TabReachesRecordAndEverySkinButtonWhoseKeysPressItAsAClickDoes)
{
    form->Show();
    // Keyboard focus needs an active window, so the test waits for that before it looks at the
    // focus.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &form->PictureRecord; }))
        << "the record bar has the focus first";

    const QImage before = form->grab().toImage();
    // The tab order from the record bar round to itself again, so the loop ends where it began and
    // one more Tab is needed to reach Stop.
    const std::vector<QWidget*> order { form->GlassCut.surface(), form->GlassPlay.surface(), form->GlassWav.surface(),
        form->GlassTime.surface(), form->GlassMin.surface(), form->GlassClose.surface(), &form->PictureRecord };
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->GlassCut.surface());

    // The ring shows on the skin around the focused button, and nowhere else.
    const QImage ringed = form->grab().toImage();
    // The first picture was taken with the record bar focused. No change outside this area
    // therefore also means that moving the focus away from the bar altered nothing there.
    const QRect ring = form->skinKeyboard->ringArea(form->GlassCut.surface());
    int changedInRing = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != ringed.pixel(x, y))
                ++(ring.contains(x, y) ? changedInRing : changedElsewhere);
    EXPECT_GT(changedInRing, 40);
    EXPECT_EQ(changedElsewhere, 0);

    form->PictureRecord.setFocus(Qt::TabFocusReason);
    // Press and release are sent apart to look at the state between them: the picture goes down at
    // once, the action comes with the release.
    QTest::keyPress(&form->PictureRecord, Qt::Key_Space);
    EXPECT_TRUE(shows(form->PictureRecord, "recordbuttondown"));
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Idle) << "the action waits for the release";
    QTest::keyRelease(&form->PictureRecord, Qt::Key_Space);
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);

    QWidget* stop = form->GlassCut.surface();
    stop->setFocus(Qt::TabFocusReason);
    QTest::keyPress(stop, Qt::Key_Return);
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Pressed);
    // Leaving the button with the key held lets it go, as dragging off it does.
    form->GlassPlay.surface()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->state.buttons.iCutState, tonvale::Released);
    // The release arrives at another button, which was never pressed, so neither button acts and
    // the recording goes on.
    QTest::keyRelease(form->GlassPlay.surface(), Qt::Key_Return);
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);

    stop->setFocus(Qt::TabFocusReason);
    QTest::keyPress(stop, Qt::Key_Return);
    QTest::keyRelease(stop, Qt::Key_Return);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "the release stopped the recording and asked for a name";
    EXPECT_EQ(form->state.cycle.iRecordState, RecordingState::Idle);
}

namespace {

// Every paint of the window and of its controls, in the window's coordinates.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window)
        : m_window(window)
    {
        // Installed on the application, so it sees the events of every widget without knowing
        // which children the window has. Several watches can exist at once, as each one lets the
        // events through.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The union of the painted areas, while `widgets` gets one entry for each paint event, so a
    // widget painted twice is in it twice.
    QRegion painted;
    std::vector<QWidget*> widgets;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Null for objects that are not widgets, which also receive events through the
        // application.
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window) {
            // A paint event gives its area in the widget's own coordinates; it is moved by the
            // widget's place so that areas of different widgets can be joined and compared.
            painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_window, QPoint()));
            widgets.push_back(widget);
        }
        // The event goes on to its receiver; true would swallow the paint.
        return false;
    }

private:
    QWidget* m_window;
};

// Every paint already set off in `window` has happened once a round of the posted events, and of
// what they post, paints nothing there.
void finishPaints(QWidget* window)
{
    // Each round has a new watch, so it judges that round alone. The limit turns a window that
    // repaints itself without end into a failure instead of a hang.
    for (int round = 0; round < 100; ++round) {
        PaintWatch watch(window);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (watch.painted.isEmpty())
            return;
    }
    ADD_FAILURE() << "the window never stopped painting";
}

} // namespace

TEST_F(MainWindowTest, EachSecondOfARecordingRepaintsTheCountAloneNotTheWindow)
{
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
    // The program's clock stands still unless the test moves it. The source refers to a local
    // variable, so it has to be taken away again before the test returns.
    tv::sys::Clock::setSource([&] { return clock; });
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->recording.Command1_Click();
    ASSERT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);
    // The paints from showing the window and starting the recording must be over, or they would
    // count toward the first second.
    finishPaints(form.get());

    for (int second = 1; second <= 3; ++second) {
        PaintWatch watch(form.get());
        clock = clock.addSecs(1);
        // The tick is called by hand, right after the clock has moved on by one second, so the
        // count is known exactly.
        form->Timer1.Tick();
        ASSERT_EQ(form->Label1.Caption(), QStringLiteral("%1 sec").arg(second));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.painted.isEmpty(); }, 2000));
        // Waits for the first paint, then for the last; the outer watch goes on recording while
        // finishPaints uses its own.
        finishPaints(form.get());
        SCOPED_TRACE(second);
        // Equality and not mere containment: the label's rectangle is painted whole and nothing
        // beyond it.
        EXPECT_EQ(watch.painted, QRegion(form->Label1.geometry()));
        EXPECT_EQ(std::count(watch.widgets.begin(), watch.widgets.end(), form.get()), 1);
        // A paint by Label2 is allowed, but the area compared above still keeps it within Label1's
        // rectangle.
        for (QWidget* widget : watch.widgets)
            EXPECT_TRUE(widget == form.get() || widget == &form->Label1 || widget == &form->Label2)
                << widget->metaObject()->className() << " at " << widget->x() << "," << widget->y();
    }
    tv::sys::Clock::setSource({});
}

namespace {

// An input signal and the three forms its level takes: the meter's number, the description a
// reader hears and the text printed. They differ for silence, where the meter stops at -60 and the
// printed text says -inf.
struct LevelCase {
    const char* name;
    tv::mci::SimulatedAudio::Signal signal;
    int value;
    const char* spoken;
    const char* printed;
};

class LevelMeterTest : public MainWindowTest, public ::testing::WithParamInterface<LevelCase> { };

} // namespace

// The meter shows what the recording keeps, as a screen reader hears it and --status prints it,
// repaints nothing but its own rectangle, and nothing at all while the window is minimized.
TEST_P(LevelMeterTest, ReadsTheInputAndPaintsOnlyItsRectangleWhileSeen)
{
    using namespace std::chrono_literals;
    const LevelCase& level = GetParam();
    audio->setCaptureSignal(level.signal);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(&form->levelMeter);
    // The value interface is used all through the test, so a meter without one ends it here.
    ASSERT_TRUE(meter && meter->valueInterface());
    EXPECT_EQ(meter->role(), QAccessible::ProgressBar);
    EXPECT_EQ(meter->text(QAccessible::Name), QStringLiteral("Input level"));
    EXPECT_GE(QAccessible::queryAccessibleInterface(form.get())->indexOfChild(meter), 0);

    form->recording.Command1_Click();
    ASSERT_EQ(form->state.cycle.iRecordState, RecordingState::Recording);
    // The record button's picture changes with the start.
    finishPaints(form.get());
    // Optional, so that one watch can be replaced by a fresh one later in the test.
    std::optional<PaintWatch> watch(form.get());
    const bool shown = QTest::qWaitFor(
        [&] {
            // The simulated sound moves on by 50 ms each time the condition is tried, so the input
            // advances just as long as the expected level has not arrived.
            audio->advance(50ms);
            return meter->valueInterface()->currentValue().toInt() == level.value
                && meter->text(QAccessible::Description) == QLatin1String(level.spoken);
        },
        3000);
    EXPECT_TRUE(shown) << meter->valueInterface()->currentValue().toInt() << " "
                       << meter->text(QAccessible::Description).toStdString();
    EXPECT_EQ(tonvale::InputMonitor::levelText(form->state.cycle.dInputPeakDbfs), QLatin1String(level.printed));
    finishPaints(form.get());
    // The seconds may change while the test waits, so their label is taken out of the area along
    // with the meter.
    const QRegion elsewhere = watch->painted - QRegion(tonvale::LevelMeter::place) - QRegion(form->Label1.geometry());
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.boundingRect().x() << "," << elsewhere.boundingRect().y() << " "
                                     << elsewhere.boundingRect().width() << "x" << elsewhere.boundingRect().height();
    // Silence leaves the meter as it was at rest, so in that case it must not have painted at all.
    const bool lights = level.signal != tv::mci::SimulatedAudio::Signal::Silence;
    EXPECT_EQ(std::count(watch->widgets.begin(), watch->widgets.end(), &form->levelMeter) > 0, lights);

    form->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }, 2000));
    // Looks from now on find the level unseen; what the last seen one painted is done with.
    finishPaints(form.get());
    // The old watch is removed before the new one starts, so this one counts paints from the
    // minimized window alone.
    watch.emplace(form.get());
    audio->setCaptureSignal(tv::mci::SimulatedAudio::Signal::FullScaleSquare);
    // Still measured, once a second, for --status.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            audio->advance(50ms);
            // Clipping being reported shows that the input is still measured, which makes the
            // absence of paints below mean something.
            return form->state.cycle.bInputClipping;
        },
        3000));
    EXPECT_EQ(std::count(watch->widgets.begin(), watch->widgets.end(), &form->levelMeter), 0);
}

// The full-scale square reaches 0 and is spoken with "clipping", a word that the printed level
// leaves out.
INSTANTIATE_TEST_SUITE_P(Signals, LevelMeterTest,
    ::testing::Values(LevelCase { "tone", tv::mci::SimulatedAudio::Signal::Sine, -6, "-6 dBFS", "-6.0 dBFS" },
        LevelCase { "silence", tv::mci::SimulatedAudio::Signal::Silence, -60, "-60 dBFS", "-inf dBFS" },
        LevelCase {
            "fullScaleSquare", tv::mci::SimulatedAudio::Signal::FullScaleSquare, 0, "0 dBFS, clipping", "0.0 dBFS" }),
    [](const auto& info) { return std::string(info.param.name); });

// A new level reaches a screen reader at once and the screen with the next paint, never through
// a paint inside the call, which would hold up every look at the input.
TEST_F(MainWindowTest, ANewLevelIsReadAtOnceAndPaintedByTheEventLoop)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(&form->levelMeter);
    ASSERT_TRUE(meter && meter->valueInterface());
    EXPECT_EQ(meter->valueInterface()->minimumValue().toInt(), -60);
    EXPECT_EQ(meter->valueInterface()->maximumValue().toInt(), 0);
    // The second entry is held at the meter's lower end, and -0.4 is rounded to 0. Each value
    // differs from the one before, so each gives the meter something new to paint.
    const struct {
        double dbfs;
        int value;
    } levels[] = { { -6.0, -6 }, { -std::numeric_limits<double>::infinity(), -60 }, { -0.4, 0 } };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.value);
        PaintWatch watch(form.get());
        form->levelMeter.showLevel(level.dbfs, false);
        EXPECT_EQ(meter->valueInterface()->currentValue().toInt(), level.value);
        // Checked before the event loop runs again: a paint made inside showLevel would already be
        // in the list.
        EXPECT_TRUE(watch.widgets.empty());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::count(watch.widgets.begin(), watch.widgets.end(), &form->levelMeter) > 0; }, 2000));
    }
}

TEST(SharpPictures, ComeFromTheCompanionDrawnAtTheLargestRatioNotAboveTheScreens)
{
    struct Case {
        const char* resource;
        qreal ratio;
        QSize size; // 0 x 0: none
    };
    // The larger pictures are drawn at ratio 2. A screen at 1.5 is below that and gets none, while
    // one at 3 gets the same picture as at 2, being the largest that does not exceed it.
    const Case cases[] = {
        { "TVSKIN", 1.0, QSize(0, 0) },
        { "TVSKIN", 1.5, QSize(0, 0) },
        { "TVSKIN", 2.0, QSize(406, 462) },
        { "TVSKIN", 3.0, QSize(406, 462) },
        { "recordbuttonrecording", 2.0, QSize(200, 44) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resource << " at " << c.ratio);
        const auto picture = tv::forms::LoadResPicture(QString::fromLatin1(c.resource));
        // Two things can fail: the load itself, and a load that yields no picture.
        ASSERT_TRUE(picture && *picture);
        const QImage sharp = tv::forms::SharpPicture::forRatio(**picture, c.ratio);
        EXPECT_EQ(sharp.size(), c.size);
        if (!sharp.isNull()) {
            // The larger picture must take up the same room as the plain one: 406 by 462 at ratio
            // 2 stands for 203 by 231.
            EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF((*picture)->image().size()));
        }
    }
    // A button picture, loaded from its temporary file, has no companion.
    const auto button = tonvale::LoadCustomPicture(101, QStringLiteral("Custom"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(tv::forms::SharpPicture::forRatio(*button, 2.0).isNull());
}
