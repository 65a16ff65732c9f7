#include "mainwindow/ShapedForm.h"

#include "mainwindow/OpeningPlace.h"
#include "mainwindow/OutlineCoordinate.h"
#include "mainwindow/WindowRegion.h"
#include "recorder/RecordingCommands.h"

#include "forms/App.h"
#include "forms/Resources.h"
#include "forms/ScaleSystem.h"
#include "forms/Screen.h"
#include "gdi/Gdi.h"
#include "system/Window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace tonvale {

using namespace tv::forms;

namespace {

    // The stored opening position was chosen for a screen of 1024 x 768 pixels, where it centres
    // the window. On a screen with fewer pixels (as one with two device pixels to a pixel has)
    // it would leave the window partly off the screen; the window opens centred on it instead.
    // From the labels' left edge to the inner edge of the skin's label window.
    constexpr int labelWidthTwips = 705;

    // The stored opening position was chosen for a screen of 1024 x 768 pixels, where it centres
    // the window. On a screen with fewer pixels (as one with two device pixels to a pixel has)
    // it would leave the window partly off the screen; the window opens centred on it instead.
    void keepWholeOnScreen(QWidget& window)
    {
        // A window without a screen falls back to the primary one; with neither, the stored
        // position stays.
        QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        if (area.contains(QRect(window.pos(), window.size())))
            return;
        // The area's own corner is added because a screen need not begin at 0, 0. On an area of
        // 512 x 384 pixels at the origin, the window of 204 x 231 pixels moves to (512 - 204) / 2
        // = 154 and (384 - 231) / 2 = 76.
        window.move(
            area.left() + (area.width() - window.width()) / 2, area.top() + (area.height() - window.height()) / 2);
    }

} // namespace

ShapedForm::ShapedForm()
    : PictureRecord(this)
    , Label1(this)
    , Label2(this)
    , Label3(this)
    , Label4(this)
    , Label5(this)
    , Label6(this)
    , levelMeter(this)
    , Command1(this)
    , Command2(this)
    , Command3(this)
    , Command4(this)
    , Timer1(this)
    , Timer2(this)
    , Timer3(this)
    , CommonDialog1(this)
    , CommonDialog2(this)
    , LabelProgress(this)
    , CommandCancel(this)
    // The one place the form's controls meet the roles the recorder and playback know them by.
    , recording(state.cycle, state.replies, state.playback, state.buttons.iCutState, module,
          RecordingControls { PictureRecord, Label1, Label2, Label5, Label6, Timer1, Timer3, CommonDialog1 },
          [this] { return recordPanelFile(); })
    , inputMonitor(state.cycle, Label2)
    , hotKeys(module, Command1, Command2)
    , playback(state.playback, state.replies, state.cycle.sLastSaveFile, state.buttons.iPlayState, module, Label1,
          Label2, [this] { return recordPanelFile(); })
    , mp3Conversion(state.conversion, state.buttons.iWavState, CommonDialog2, [this] { return hwnd(); })
    , autoRecordTriggers(
          state.cycle, state.replies, state.playback, module, [this]() -> Form2& { return form2(); }, *this)
    , skinButtons(state.buttons, state.replies, state.cycle.iRecordState,
          SkinButtonSet { GlassCut, GlassPlay, GlassTime, GlassWav, GlassClose, GlassMin },
          SkinButtonForms { *this, form1, [this]() -> tv::forms::Form* { return m_form2 ? &*m_form2 : nullptr; },
              Timer1, Timer2, Timer3 },
          SkinButtonActions { [this](auto b, auto s, auto x, auto y) { recording.GlassCut_MouseUp(b, s, x, y); },
              [this](auto b, auto s, auto x, auto y) { playback.GlassPlay_MouseUp(b, s, x, y); },
              [this](auto b, auto s, auto x, auto y) { mp3Conversion.GlassWav_MouseUp(b, s, x, y); },
              [this] { openRecordPanel(form2(), *this); } })
{
    applyStoredDesign();
    wireEvents();
}

ShapedForm::~ShapedForm() = default;

void ShapedForm::applyStoredDesign()
{
    setCaption(QStringLiteral("Tonvale"));
    setBorderStyle(vbBSNone);
    setScaleMode(vbPixels);
    setClientSizeTwips(3060, 3465);
    setPositionTwips(6150, 4020);
    keepWholeOnScreen(*this);
    OpeningPlace::keepClearOfOthers(*this);
    if (auto skin = LoadResPicture(QStringLiteral("TVSKIN")))
        setPicture(*skin);

    PictureRecord.setBoundsTwips(465, 120, 1500, 315);
    PictureRecord.setToolTipText(QStringLiteral("Record/Stop File Play"));
    if (auto up = LoadResPicture(QStringLiteral("recordbuttonup")))
        PictureRecord.setPicture(*up);

    // The labels end inside the skin's label window, which the disc's ring borders; a longer
    // figure is drawn smaller rather than over the ring.
    Label1.setBoundsTwips(150, 1005, labelWidthTwips, 255);
    Label2.setBoundsTwips(150, 765, labelWidthTwips, 255);
    Label3.setBoundsTwips(150, 2040, labelWidthTwips, 255);
    Label4.setBoundsTwips(150, 2280, labelWidthTwips, 255);
    Label5.setBoundsTwips(150, 1320, labelWidthTwips, 255);
    Label6.setBoundsTwips(150, 1560, labelWidthTwips, 495);
    LabelProgress.setBoundsTwips(150, 2550, 2100, 255);
    CommandCancel.setBoundsTwips(2265, 2505, 690, 330);
    for (Label* label : { &Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &LabelProgress }) {
        label->setBackStyle(0);
        label->setForeColor(RGB(48, 56, 64));
        label->setShrinksToFit(true);
    }

    for (CommandButton* command : { &Command1, &Command2, &Command3, &Command4 })
        command->hide();
    for (Timer* timer : { &Timer1, &Timer2, &Timer3 })
        timer->setInterval(1000);
    // The schedule's ticks compare whole seconds: they must read each new second as it begins.
    Timer2.setOnClockSeconds(true);
    Timer3.setOnClockSeconds(true);

    for (const QString& failure : skinButtons.createFromStoredForm(this, tv::com::ComponentRegistry {}))
        qWarning("Tonvale: skin button not made: %s", qPrintable(failure));

    using Outline = SkinKeyboard::Outline;
    skinKeyboard = new SkinKeyboard(*this,
        { { &PictureRecord, Outline::Rounded }, { GlassCut.surface(), Outline::Round },
            { GlassPlay.surface(), Outline::Round }, { GlassWav.surface(), Outline::Round },
            { GlassTime.surface(), Outline::Round }, { GlassMin.surface(), Outline::Rounded },
            { GlassClose.surface(), Outline::Rounded } });
}

void ShapedForm::paintEvent(QPaintEvent* event)
{
    Form::paintEvent(event);
    if (skinKeyboard) {
        QPainter painter(this);
        skinKeyboard->paintFocusRing(painter);
    }
}

void ShapedForm::wireEvents()
{
    PictureRecord.MouseDown = [this](auto b, auto s, auto x, auto y) { recording.PictureRecord_MouseDown(b, s, x, y); };
    PictureRecord.MouseMove = [this](auto b, auto s, auto x, auto y) { recording.PictureRecord_MouseMove(b, s, x, y); };
    PictureRecord.MouseUp = [this](auto b, auto s, auto x, auto y) { recording.PictureRecord_MouseUp(b, s, x, y); };
    Command1.Click = [this] { recording.Command1_Click(); };
    Command2.Click = [this] { recording.Command2_Click(); };
    Command3.Click = [this] { playback.Command3_Click(); };
    Command4.Click = [this] { playback.Command4_Click(); };
    Timer1.Tick = [this] {
        recording.Timer1_Timer();
        inputMonitor.secondElapsed();
    };
    module.recordingStarted = [this] { inputMonitor.recordingStarted(); };
    inputMonitor.setNotify([this](const QString& summary, const QString& body) {
        if (module.notify)
            module.notify(summary, body);
    });
    inputMonitor.setLevelView(
        { [this] { return isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed(); },
            [this](double dbfs, bool clipping) { levelMeter.showLevel(dbfs, clipping); }, LevelMeter::floorDb });
    Timer2.Tick = [this] { autoRecordTriggers.Timer2_Timer(); };
    Timer3.Tick = [this] {
        autoRecordTriggers.Timer3_Timer();
        inputMonitor.secondElapsed();
    };
    MouseDown = [this](auto b, auto s, auto x, auto y) { Form_MouseDown(b, s, x, y); };
    paintSkinButtonsNormal = [this] { skinButtons.paintNormalPictures(); };
    recording.setGlassCutNormalPainter([this] { skinButtons.paintGlassCutNormal(); });
    playback.setGlassPlayNormalPainter([this] { skinButtons.paintGlassPlayNormal(); });
    mp3Conversion.setGlassWavNormalPainter([this] { skinButtons.paintGlassWavNormal(); });
    mp3Conversion.setProgress(&workProgress);
    module.workProgress = &workProgress;
}

// Asking for the file name makes the record panel if it does not exist yet, because the name lives
// in its Text8.
QString ShapedForm::recordPanelFile()
{
    return form2().Text8.Text();
}

Form2& ShapedForm::form2()
{
    if (!m_form2) {
        // The panel is stored before it is prepared: prepareRecordPanel works on m_form2, and a
        // call of form2() from within the panel's load finds it instead of making another.
        m_form2.emplace(module, *this);
        prepareRecordPanel();
    }
    return *m_form2;
}

// Runs when the panel is first made and again at each load of the main window, so a file name
// entered in Text8 is replaced by the default at that load.
void ShapedForm::prepareRecordPanel()
{
    // Loaded with the main window. A panel made once the main window is unloaded stays unloaded:
    // a loaded form would keep the program running.
    if (isLoaded())
        m_form2->Load();
    // The root of the program's drive has no meaning here; the home folder takes its place.
    m_form2->Text8.setText(App::HomeFolder() + QStringLiteral("/AutoRec.wav"));
    m_form2->showStartSchedule();
}

void ShapedForm::Form_Load()
{
    state.cycle.bAutoRecording = False;
    module.gbAutoRecLast = False;

    Label3.setCaption(QChar(169) + QString::fromUtf8(ownerTag));
    Label4.setCaption(QString::fromLatin1(version));

    // A panel not made yet is prepared when it is made.
    if (m_form2)
        prepareRecordPanel();

    if (auto skin = LoadResPicture(QStringLiteral("TVSKIN")))
        setPicture(*skin);
    recording.showRecordButton(QStringLiteral("recordbuttonup"));

    if (paintSkinButtonsNormal)
        paintSkinButtonsNormal();

    state.cycle.iRecordState = RecordingState::Idle;

    SetWindowRgn(hwnd(), CreateFormRegion(1, 1, 0, 0), true);
    // On a screen of more pixels than device-independent ones, the same outline at the screen's
    // ratio, so its edge keeps to the screen's own pixels. hFormRgn stays the window's region.
    setDeviceOutline(hwnd(), [this](qreal ratio) {
        const tv::gdi::HRGN kept = hFormRgn;
        const tv::gdi::HRGN scaled = CreateFormRegion(float(ratio), float(ratio), 0, 0);
        hFormRgn = kept;
        return scaled;
    });

    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);

    state.cycle.lElapsedSeconds = 0;

    Label1.setLeft(10);
    Label2.setLeft(10);
    Label1.setCaption(QString());
    Label2.setCaption(QString());
    Label5.setCaption(QString());
    Label6.setCaption(QString());

    hotKeys.registerHotKeys(hwnd());
}

void ShapedForm::Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode)
{
    // The window manager's close (Alt+F4, a taskbar's Close) is the close button's release. A
    // plain unload would only hide this window while the record panel, still loaded, kept the
    // process and a recording running unseen. The close unloads this form itself, which it cannot
    // do while this unload runs.
    if (UnloadMode != vbFormControlMenu)
        return;
    Cancel = True;
    // The zero delay lets this cancelled unload return first. closeProgram then unloads the form
    // from code, which must not arrive as vbFormControlMenu or it would be cancelled again. With
    // this window as context, the call is dropped if the window is destroyed before it runs.
    QTimer::singleShot(0, this, [this] { skinButtons.closeProgram(); });
}

void ShapedForm::endKeepingRecording()
{
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    if (state.cycle.iRecordState == RecordingState::Recording) {
        sendRecordingCommand(state.replies, "stop capture");
        // closeProgram tests the same variable, so once it is idle a later close cannot send
        // "close capture" and end the capture that was meant to stay.
        state.cycle.iRecordState = RecordingState::Idle;
    }
    sendPlaybackCommand(state.replies, "stop voice1");
    sendPlaybackCommand(state.replies, "close voice1");
    skinButtons.unloadEveryForm();
}

// Sends the playback commands without asking whether anything plays, so every way of unloading
// ends playback.
void ShapedForm::Form_Unload(std::int16_t&)
{
    sendPlaybackCommand(state.replies, "stop voice1");
    sendPlaybackCommand(state.replies, "close voice1");
    hotKeys.unregisterHotKeys(hwnd());
}

// Each call makes a new region and overwrites hFormRgn with it.
tv::gdi::HRGN ShapedForm::CreateFormRegion(float sngScaleX, float sngScaleY, std::int16_t iLeft, std::int16_t iTop)
{
    using namespace tv::gdi;
    const float tppX = Screen::TwipsPerPixelX();
    const float tppY = Screen::TwipsPerPixelY();
    // At 12 twips per pixel the constant 163 becomes 163 x 15 / 12 = 203.75, rounded to 204; at 15
    // it stays 163.
    const auto x = [&](int c, std::int16_t offset) { return outlineCoordinate(c, sngScaleX, tppX, offset); };
    const auto y = [&](int c, std::int16_t offset) { return outlineCoordinate(c, sngScaleY, tppY, offset); };

    // CombineRgn writes into a region that must already exist, hence the two empty ones.
    hFormRgn = CreateRectRgn(0, 0, 0, 0);
    const HRGN work = CreateRectRgn(0, 0, 0, 0);

    // The last two arguments are the width and height of the corner, not positions, so they are
    // scaled but not offset.
    const HRGN roundRect = CreateRoundRectRgn(x(2, iLeft), y(1, iTop), x(163, iLeft), y(231, iTop), x(30, 0), y(56, 0));
    CombineRgn(hFormRgn, roundRect, roundRect, RGN_COPY);
    DeleteObject(roundRect);

    const HRGN ellipse = CreateEllipticRgn(x(38, iLeft), y(52, iTop), x(204, iLeft), y(214, iTop));
    // The rounded rectangle is copied into work, so that the union reads from there and writes its
    // result to hFormRgn.
    CombineRgn(work, hFormRgn, hFormRgn, RGN_COPY);
    CombineRgn(hFormRgn, work, ellipse, RGN_OR);

    DeleteObject(ellipse);
    DeleteObject(work);
    return hFormRgn;
}

void ShapedForm::Form_MouseDown(std::int16_t, std::int16_t, float, float)
{
    // The press has given the mouse to this form. It must be let go before the window can be told
    // that its title bar was pressed, which starts the usual move although there is no title bar.
    tv::sys::ReleaseCapture();
    tv::sys::SendMessageA(hwnd(), tv::sys::WM_NCLBUTTONDOWN, tv::sys::HTCAPTION, 0);
}

void ShapedForm::setScheduleLabels(const QString& label5, const QString& label6)
{
    Label5.setCaption(label5);
    Label6.setCaption(label6);
}

void ShapedForm::clearPlaybackFigures()
{
    Label1.setCaption(QString());
    Label2.setCaption(QString());
}

// Timer2 is the alarm timer; its ticks go to autoRecordTriggers.
void ShapedForm::setAlarmTimerEnabled(bool enabled)
{
    Timer2.setEnabled(enabled);
}

// Timer3 is the stop timer; it is also among the controls handed to recording.
void ShapedForm::setStopTimerEnabled(bool enabled)
{
    Timer3.setEnabled(enabled);
}

void ShapedForm::showRecordButtonPicture(const QString& resourceName)
{
    recording.showRecordButton(resourceName);
}

// Setting the value counts as a click, so the schedule takes the same path as Command3's own Click
// handler.
void ShapedForm::pressCommand3()
{
    Command3.setValue(true);
}

void ShapedForm::pressCommand4()
{
    Command4.setValue(true);
}

} // namespace tonvale
