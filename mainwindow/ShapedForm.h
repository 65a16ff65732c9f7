// The main window: a borderless window cut to the outline of its skin, holding the record button,
// the labels, the hidden command buttons, the three timers and the two file dialogs. It owns the
// application's shared state and the subsystems, and wires the controls' events to them. The
// empty Form1 is loaded with it. The record panel Form2 is not seen until it is opened, so it is
// made and loaded once the first frame is shown, or earlier when something asks for it.
#pragma once

#include "mainwindow/Form1.h"
#include "mainwindow/GlassPaneButton.h"
#include "mainwindow/LevelMeter.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/SkinButtons.h"
#include "mainwindow/SkinKeyboard.h"
#include "playback/Mp3Conversion.h"
#include "playback/Playback.h"
#include "recorder/AppModule.h"
#include "recorder/HotKeys.h"
#include "recorder/InputMonitor.h"
#include "recorder/RecordingCycle.h"
#include "recorder/WorkProgress.h"
#include "schedule/AutoRecordTriggers.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"

#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/PictureBox.h"
#include "forms/Timer.h"
#include "gdi/GdiTypes.h"

#include <functional>
#include <optional>

namespace tonvale {

class ShapedForm : public tv::forms::Form, public ScheduleHost {
public:
    ShapedForm();
    ~ShapedForm() override;

    // The owner tag that follows the sign (c) on Label3.
    static constexpr const char* ownerTag = "Tonvale";
    static constexpr const char* version = "v 1.1";

    // Builds the outline (a round rectangle united with an ellipse), keeps it in hFormRgn and
    // returns it. Scales and offsets are in pixels at 15 twips per pixel.
    tv::gdi::HRGN CreateFormRegion(float sngScaleX, float sngScaleY, std::int16_t iLeft, std::int16_t iTop);
    // A press of any button on the bare skin moves the window with the pointer.
    void Form_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // Ends the program at once without a question, for a termination signal: timers off, a
    // running recording stopped but not closed, so that its cache file stays for the next start,
    // playback closed, every form unloaded.
    void endKeepingRecording();

    // Paints the normal pictures of the six skin buttons; empty until the buttons exist.
    std::function<void()> paintSkinButtonsNormal;

    // ScheduleHost.
    void setScheduleLabels(const QString& label5, const QString& label6) override;
    int scheduleLabelWidth() const override { return Label6.width(); }
    void clearPlaybackFigures() override;
    void setAlarmTimerEnabled(bool enabled) override;
    void setStopTimerEnabled(bool enabled) override;
    void showRecordButtonPicture(const QString& resourceName) override;
    void pressCommand3() override;
    void pressCommand4() override;

    AppModule module;
    MainWindowState state;

    tv::forms::PictureBox PictureRecord;
    tv::forms::Label Label1;
    tv::forms::Label Label2;
    tv::forms::Label Label3;
    tv::forms::Label Label4;
    tv::forms::Label Label5;
    tv::forms::Label Label6;
    LevelMeter levelMeter;
    tv::forms::CommandButton Command1;
    tv::forms::CommandButton Command2;
    tv::forms::CommandButton Command3;
    tv::forms::CommandButton Command4;
    tv::forms::Timer Timer1;
    tv::forms::Timer Timer2;
    tv::forms::Timer Timer3;
    tv::forms::CommonDialog CommonDialog1;
    tv::forms::CommonDialog CommonDialog2;
    // Our own: the progress of a save or conversion running behind the window, and its cancel.
    tv::forms::Label LabelProgress;
    tv::forms::CommandButton CommandCancel;
    WorkProgress workProgress { LabelProgress, CommandCancel };
    tv::gdi::HRGN hFormRgn { 0 };
    GlassPaneButton GlassCut { QStringLiteral("GlassCut") };
    GlassPaneButton GlassPlay { QStringLiteral("GlassPlay") };
    GlassPaneButton GlassTime { QStringLiteral("GlassTime") };
    GlassPaneButton GlassWav { QStringLiteral("GlassWav") };
    GlassPaneButton GlassClose { QStringLiteral("GlassClose") };
    GlassPaneButton GlassMin { QStringLiteral("GlassMin") };

    Form1 form1;
    // The record panel, made and loaded on the first call.
    Form2& form2();

private:
    // Declared before the subsystems below, so that it outlives them.
    std::optional<Form2> m_form2;

public:
    RecordingCycle recording;
    InputMonitor inputMonitor;
    HotKeys hotKeys;
    Playback playback;
    Mp3Conversion mp3Conversion;
    AutoRecordTriggers autoRecordTriggers;
    SkinButtons skinButtons;
    // Made once the skin buttons exist.
    SkinKeyboard* skinKeyboard { nullptr };

protected:
    void paintEvent(QPaintEvent* event) override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override;
    void Form_Unload(std::int16_t& Cancel) override;

private:
    void applyStoredDesign();
    void wireEvents();
    QString recordPanelFile();
    // What the main window's load does to the record panel.
    void prepareRecordPanel();
};

} // namespace tonvale
