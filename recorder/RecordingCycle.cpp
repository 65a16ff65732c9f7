#include "recorder/RecordingCycle.h"

#include "recorder/RecordStartFailure.h"
#include "recorder/RecordingCommands.h"

#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "forms/PictureBox.h"
#include "forms/Resources.h"
#include "forms/Runtime.h"
#include "forms/Timer.h"
#include "mci/MciError.h"

namespace tonvale {

using namespace tv::forms;

namespace {

    const QString title = QStringLiteral("Tonvale");

    bool insideRecordButton(float X, float Y)
    {
        return X >= 5 && X <= 1495 && Y >= 5 && Y <= 310;
    }

} // namespace

RecordingCycle::RecordingCycle(
    MainWindowState& state, AppModule& module, RecordingControls controls, std::function<QString()> recordPanelFile)
    : m_state(state)
    , m_module(module)
    , m_controls(controls)
    , m_recordPanelFile(std::move(recordPanelFile))
{
}

void RecordingCycle::setGlassCutNormalPainter(std::function<void()> paint)
{
    m_paintGlassCutNormal = std::move(paint);
}

void RecordingCycle::showRecordButton(const QString& resourceName)
{
    if (auto picture = LoadResPicture(resourceName))
        m_controls.PictureRecord.setPicture(*picture);
}

void RecordingCycle::PictureRecord_MouseDown(std::int16_t, std::int16_t, float, float)
{
    if (m_state.iRecordState == MainWindowState::Recording)
        return;
    showRecordButton(QStringLiteral("recordbuttondown"));
    m_state.iRecordButtonState = MainWindowState::Pressed;
    m_controls.Label1.setCaption(QString());
    m_controls.Label2.setCaption(QString());
    sendPlaybackCommand(m_state, "stop voice1");
    sendPlaybackCommand(m_state, "close voice1");
}

void RecordingCycle::PictureRecord_MouseMove(std::int16_t Button, std::int16_t, float X, float Y)
{
    if (m_state.iRecordState == MainWindowState::Recording || Button != vbLeftButton)
        return;
    if (insideRecordButton(X, Y)) {
        showRecordButton(QStringLiteral("recordbuttondown"));
        m_state.iRecordButtonState = MainWindowState::Pressed;
    } else {
        showRecordButton(QStringLiteral("recordbuttonup"));
        m_state.iRecordButtonState = MainWindowState::Released;
    }
}

void RecordingCycle::PictureRecord_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (m_state.iRecordState == MainWindowState::Recording)
        return;
    if (m_state.iRecordButtonState == MainWindowState::Pressed)
        startSequence(true);
}

void RecordingCycle::Command1_Click()
{
    if (m_state.sPlayMode == QLatin1String("playing")) {
        sendPlaybackCommand(m_state, "stop voice1");
        sendPlaybackCommand(m_state, "close voice1");
        m_controls.Label1.setCaption(QString());
        m_controls.Label2.setCaption(QString());
        return;
    }
    if (m_state.iRecordState == MainWindowState::Recording)
        return;
    startSequence(false);
}

bool RecordingCycle::startSequence(bool fromRecordButton)
{
    showRecordButton(QStringLiteral("recordbuttonrecording"));
    const std::uint32_t error = startCapture(m_state);
    if (fromRecordButton)
        m_state.iRecordButtonState = MainWindowState::Released;
    if (error != 0) {
        // Counting seconds over a device that does not record would lose the user's sound.
        showRecordButton(QStringLiteral("recordbuttonup"));
        reportRecordStartFailure(error);
        return false;
    }
    m_state.iRecordState = MainWindowState::Recording;
    m_state.dtRecordStart = Now();
    m_controls.Timer1.setEnabled(true);
    return true;
}

void RecordingCycle::Timer1_Timer()
{
    m_state.lElapsedSeconds = DateDiff(m_state.dtRecordStart, Now());
    m_controls.Label1.setCaption(QString::number(m_state.lElapsedSeconds) + QStringLiteral(" sec"));
}

void RecordingCycle::Command2_Click()
{
    stopAndSave(false);
}

void RecordingCycle::GlassCut_MouseUp(std::int16_t, std::int16_t, float, float)
{
    stopAndSave(true);
}

void RecordingCycle::stopAndSave(bool fromGlassCut)
{
    const bool cutPressed = !fromGlassCut || m_state.iCutState == MainWindowState::Pressed;
    if (m_state.iRecordState == MainWindowState::Recording && m_state.bAutoRecording == False && cutPressed)
        stopManual(fromGlassCut);
    // The manual branch has set the state to idle, so at most one branch runs.
    if (m_state.iRecordState == MainWindowState::Recording && m_state.bAutoRecording == True && cutPressed)
        stopScheduled(fromGlassCut);
}

void RecordingCycle::stopManual(bool fromGlassCut)
{
    if (m_paintGlassCutNormal)
        m_paintGlassCutNormal();
    showRecordButton(QStringLiteral("recordbuttonup"));
    if (fromGlassCut)
        m_state.iCutState = MainWindowState::Released;
    m_state.iRecordState = MainWindowState::Idle;
    m_controls.Timer1.setEnabled(false);
    sendRecordingCommand(m_state, "stop capture");
    saveThroughDialog();
}

void RecordingCycle::saveThroughDialog()
{
    CommonDialog& dialog = m_controls.CommonDialog1;
    for (;;) {
        dialog.setDialogTitle(QString::fromLatin1(saveDialogTitle));
        dialog.setFilter(QString::fromLatin1(waveFilter));
        dialog.setFlags(saveDialogFlags);
        dialog.setCancelError(true);
        if (!dialog.ShowSave()) {
            MsgBox(QStringLiteral("Recording Not Saved"), vbExclamation, title);
            sendRecordingCommand(m_state, "close capture");
            return;
        }
        const QString chosen = dialog.FileName();
        if (!saveCapture(chosen, QStringLiteral("The recording could not be saved as  %1").arg(chosen)))
            continue;
        // Confirmed only once the file is really written.
        sendRecordingCommand(m_state, "close capture");
        m_module.gbAutoRecLast = False;
        m_state.sLastSaveFile = chosen;
        MsgBox(QStringLiteral("Recording saved as  ") + chosen, vbInformation, title);
        return;
    }
}

bool RecordingCycle::saveCapture(const QString& path, const QString& failureIntro)
{
    if (!isQuotable(path)) {
        MsgBox(failureIntro
                + QStringLiteral("\n\nA file name cannot contain a double quote or a line break. "
                                 "Please choose another name; the recording is kept until then."),
            vbExclamation, title);
        return false;
    }
    const std::uint32_t error = saveCaptureAs(m_state, path);
    if (error != 0) {
        MsgBox(failureIntro + QStringLiteral("\n\n") + commandErrorText(error)
                + QStringLiteral("\n\nPlease choose another place; the recording is kept until then."),
            vbExclamation, title);
        return false;
    }
    return true;
}

void RecordingCycle::stopScheduled(bool fromGlassCut)
{
    m_controls.Label5.setCaption(QString());
    m_controls.Label6.setCaption(QString());
    if (m_paintGlassCutNormal)
        m_paintGlassCutNormal();
    showRecordButton(QStringLiteral("recordbuttonup"));
    if (fromGlassCut)
        m_state.iCutState = MainWindowState::Released;
    m_controls.Timer3.setEnabled(false);
    m_state.bAutoRecording = False;
    sendRecordingCommand(m_state, "stop capture");
    if (m_state.sPlayMode == QLatin1String("playing")) {
        sendPlaybackCommand(m_state, "stop voice1");
        sendPlaybackCommand(m_state, "close voice1");
    }
    m_module.gsAutoRecFile = m_recordPanelFile ? m_recordPanelFile() : QString();
    const bool saved = saveCapture(m_module.gsAutoRecFile,
        QStringLiteral("The scheduled recording could not be saved as  %1").arg(m_module.gsAutoRecFile));
    if (saved)
        sendRecordingCommand(m_state, "close capture");
    m_state.iRecordState = MainWindowState::Idle;
    if (saved) {
        m_module.gbAutoRecLast = True;
        return;
    }
    // The panel's file is unusable: keep the sound by letting the user choose a file instead.
    saveThroughDialog();
}

} // namespace tonvale
