/*
 * Carries a recording from the button press to the saved file. The record button and the start
 * command meet in startSequence, which opens the device, sets the state to Recording and enables
 * the timer; each tick then updates the seconds or, when the device has stopped by itself, goes to
 * reportEarlyStop. Stops end in stopManual, which asks for a file, or stopScheduled, which writes
 * to the panel's file and falls back to the same dialog. Boxes and commands sent aside let other
 * handlers run meanwhile, so m_saveStep, m_refusalShown and recordingCommandAside tell a second
 * start what is still open.
 */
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

    // The edges belong to the button: X 1495 is inside, 1496 is outside.
    bool insideRecordButton(float X, float Y)
    {
        return X >= 5 && X <= 1495 && Y >= 5 && Y <= 310;
    }

    QString secondsText(std::int64_t seconds)
    {
        return QString::number(seconds) + QStringLiteral(" sec");
    }

    // Why the last command on the recording failed; an input that stopped without an error number
    // had simply stopped sending.
    QString failureReason(std::uint32_t error)
    {
        const QString reason = recordingFailureReason(error);
        return reason.isEmpty() ? QStringLiteral("the sound device stopped sending sound") : reason;
    }

} // namespace

// Apart from the two callbacks, the cycle keeps references, also inside the copied controls, so
// the state, replies, module and controls must outlive it.
RecordingCycle::RecordingCycle(RecordingState& state, MciReplies& replies, const PlaybackState& playback,
    std::int16_t& iCutState, AppModule& module, RecordingControls controls, std::function<QString()> recordTarget)
    : m_state(state)
    , m_replies(replies)
    , m_playback(playback)
    , m_iCutState(iCutState)
    , m_module(module)
    , m_controls(controls)
    , m_recordTarget(std::move(recordTarget))
{
}

void RecordingCycle::setGlassCutNormalPainter(std::function<void()> paint)
{
    m_paintGlassCutNormal = std::move(paint);
}

// A name that loads no picture leaves the present one showing.
void RecordingCycle::showRecordButton(const QString& resourceName)
{
    if (auto picture = LoadResPicture(resourceName))
        m_controls.recordBar.setPicture(*picture);
}

// A press only arms the button; the recording starts on release. Playback is stopped and closed
// here without testing the play mode, so voice1 is told to end before the capture device is
// opened.
void RecordingCycle::PictureRecord_MouseDown(std::int16_t, std::int16_t, float, float)
{
    if (m_state.iRecordState == RecordingState::Recording)
        return;
    showRecordButton(QStringLiteral("recordbuttondown"));
    m_state.iRecordButtonState = Pressed;
    m_controls.elapsedLabel.setCaption(QString());
    m_controls.sizeLabel.setCaption(QString());
    sendPlaybackCommand(m_replies, "stop voice1");
    sendPlaybackCommand(m_replies, "close voice1");
}

// Dragging off the button with the left button held disarms it and dragging back arms it again, so
// a release outside starts nothing.
void RecordingCycle::PictureRecord_MouseMove(std::int16_t Button, std::int16_t, float X, float Y)
{
    if (m_state.iRecordState == RecordingState::Recording || Button != vbLeftButton)
        return;
    if (insideRecordButton(X, Y)) {
        showRecordButton(QStringLiteral("recordbuttondown"));
        m_state.iRecordButtonState = Pressed;
    } else {
        showRecordButton(QStringLiteral("recordbuttonup"));
        m_state.iRecordButtonState = Released;
    }
}

void RecordingCycle::PictureRecord_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (m_state.iRecordState == RecordingState::Recording)
        return;
    // The press state decides, not the release position, which is ignored; MouseMove has kept the
    // state up to date.
    if (m_state.iRecordButtonState == Pressed)
        startSequence(true);
}

// The start command doubles as a stop for playback: while a file plays it ends that and returns
// without recording. The play mode is not changed here, so a further call starts a recording only
// once playback has updated sPlayMode.
void RecordingCycle::Command1_Click()
{
    if (m_playback.sPlayMode == QLatin1String("playing")) {
        sendPlaybackCommand(m_replies, "stop voice1");
        sendPlaybackCommand(m_replies, "close voice1");
        m_controls.elapsedLabel.setCaption(QString());
        m_controls.sizeLabel.setCaption(QString());
        return;
    }
    if (m_state.iRecordState == RecordingState::Recording)
        return;
    startSequence(false);
}

bool RecordingCycle::startSequence(bool fromRecordButton)
{
    // Has to come before startCapture: until the last recording is closed it still holds the alias
    // that the new one would open.
    if (refuseStartWhileSaving()) {
        if (fromRecordButton) {
            m_state.iRecordButtonState = Released;
            showRecordButton(QStringLiteral("recordbuttonup"));
        }
        return false;
    }
    showRecordButton(QStringLiteral("recordbuttonrecording"));
    const std::uint32_t error = startCapture(m_replies);
    // Disarmed before the refusal box below can let events run, so a further release finds nothing
    // to start.
    if (fromRecordButton)
        m_state.iRecordButtonState = Released;
    if (error != 0) {
        // Counting seconds over a device that does not record would lose the user's sound.
        showRecordButton(QStringLiteral("recordbuttonup"));
        showRefusal(recordStartFailureText(error));
        return false;
    }
    // Set only once the device really records, since the stop commands and the tick act on this
    // state. The start time is what the tick measures from.
    m_state.iRecordState = RecordingState::Recording;
    m_state.dtRecordStart = Now();
    m_controls.elapsedTimer.setEnabled(true);
    if (m_module.recordingStarted)
        m_module.recordingStarted();
    // Only the note about a finished recording is cleared; any other caption of the schedule
    // labels stays.
    if (m_controls.scheduleLabel.Caption() == QLatin1String(savedNote)) {
        m_controls.scheduleLabel.setCaption(QString());
        m_controls.scheduleTimeLabel.setCaption(QString());
    }
    return true;
}

bool RecordingCycle::refuseStartWhileSaving()
{
    // One refusal at a time: a key held or pressed again while it is shown adds nothing.
    if (m_refusalShown)
        return true;
    // A running save or close has no box of its own in m_saveStep, so it is tested separately and
    // first.
    if (recordingCommandAside()) {
        showRefusal(QString::fromLatin1(beingSavedText));
        return true;
    }
    // In the first three steps the sound is still unsaved, so the user is told to save or discard
    // it. In the last two its fate is settled and just a message waits to be closed.
    switch (m_saveStep) {
    case SaveStep::None:
        return false;
    case SaveStep::EarlyStopMessage:
    case SaveStep::Dialog:
    case SaveStep::FailureMessage:
        showRefusal(recordStartFailureText(tv::mci::MCIERR_DUPLICATE_ALIAS));
        break;
    case SaveStep::DiscardedMessage:
        showRefusal(QStringLiteral("The last recording was discarded. Close the message \"Recording Not Saved\", then "
                                   "start again."));
        break;
    case SaveStep::SavedMessage:
        showRefusal(
            QStringLiteral("The last recording is saved. Close the message that says where, then start again."));
        break;
    }
    return true;
}

// The flag is up exactly while the box is open; refuseStartWhileSaving and stopAndSave read it so
// that they do not stack a second box on top.
void RecordingCycle::showRefusal(const QString& text)
{
    m_refusalShown = true;
    MsgBox(text, vbExclamation, messageTitle);
    m_refusalShown = false;
}

// Puts the previous step back instead of None, so a message shown while another box of the
// sequence is open does not make that box look closed.
void RecordingCycle::message(SaveStep step, const QString& text, std::int32_t style)
{
    const SaveStep before = m_saveStep;
    m_saveStep = step;
    MsgBox(text, style, messageTitle);
    m_saveStep = before;
}

void RecordingCycle::Timer1_Timer()
{
    // The count must not run on over a device that no longer records.
    if (captureStoppedEarly()) {
        reportEarlyStop();
        return;
    }
    // Taken from the clock and not by adding ticks, so a late or missed tick does not shift the
    // count.
    m_state.lElapsedSeconds = DateDiff(m_state.dtRecordStart, Now());
    m_controls.elapsedLabel.setCaption(secondsText(m_state.lElapsedSeconds));
}

// Any reply but "recording" counts as stopped, including the empty one of a failed query. Outside
// a recording the device is not asked at all.
bool RecordingCycle::captureStoppedEarly()
{
    if (m_state.iRecordState != RecordingState::Recording)
        return false;
    return sendQuery("status capture mode", 128) != QLatin1String("recording");
}

// Passes knownEarly as true because the stop command may well succeed on a device that had already
// ended; without it the early stop would go unreported.
void RecordingCycle::reportEarlyStop()
{
    if (m_state.iRecordState != RecordingState::Recording)
        return;
    if (m_state.bAutoRecording == True)
        stopScheduled(false, true);
    else
        stopManual(false, true);
}

// Returns nothing for a normal stop. A failed stop, or one the caller already knows to be early,
// yields the length and the reason, and the capture stays open for saving either way.
std::optional<RecordingCycle::EarlyStop> RecordingCycle::stopCapture(bool knownEarly)
{
    // The stop fails when the input had failed (or its file could not grow) before it.
    const std::uint32_t stopped = sendRecordingCommand(m_replies, "stop capture");
    if (!knownEarly && stopped == 0)
        return std::nullopt;
    // Whole seconds, cut off and not rounded: 12750 ms gives 12. A reply that is no number counts
    // as 0.
    const std::int64_t ms = sendQuery("status capture length", 255).toLongLong();
    return EarlyStop { ms / 1000, failureReason(stopped) };
}

QString RecordingCycle::earlyStopText(const EarlyStop& early) const
{
    return QStringLiteral("The sound input stopped after %1: %2").arg(secondsText(early.seconds), early.reason);
}

void RecordingCycle::notifyEarlyStop(const EarlyStop& early) const
{
    if (m_module.notify)
        m_module.notify(QStringLiteral("Recording stopped early"), earlyStopText(early));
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
    // The recording being saved is stopped already; a second stop must not start another save.
    if (recordingCommandAside()) {
        if (!m_refusalShown)
            showRefusal(QString::fromLatin1(beingSavedText));
        return;
    }
    // The stop command always counts as pressed; a release on GlassCut counts only if its press
    // state is still Pressed.
    const bool cutPressed = !fromGlassCut || m_iCutState == Pressed;
    if (m_state.iRecordState == RecordingState::Recording && m_state.bAutoRecording == False && cutPressed)
        stopManual(fromGlassCut, false);
    // The manual branch has set the state to idle, so at most one branch runs.
    if (m_state.iRecordState == RecordingState::Recording && m_state.bAutoRecording == True && cutPressed)
        stopScheduled(fromGlassCut, false);
}

void RecordingCycle::stopManual(bool fromGlassCut, bool knownEarly)
{
    if (m_paintGlassCutNormal)
        m_paintGlassCutNormal();
    showRecordButton(QStringLiteral("recordbuttonup"));
    if (fromGlassCut)
        m_iCutState = Released;
    // Idle and timer off come before the stop and its boxes: a tick that still found Recording
    // during a box would report the same recording as stopped early and start a second save.
    m_state.iRecordState = RecordingState::Idle;
    m_controls.elapsedTimer.setEnabled(false);
    const std::optional<EarlyStop> early = stopCapture(knownEarly);
    if (early) {
        // The ticks measured time since the start; this puts the length the device really holds in
        // their place.
        m_controls.elapsedLabel.setCaption(secondsText(early->seconds));
        notifyEarlyStop(*early);
        message(SaveStep::EarlyStopMessage,
            earlyStopText(*early)
                + QStringLiteral("\n\nWhat was recorded until then is kept: choose where to save it."),
            vbExclamation);
    }
    saveThroughDialog(early);
}

// Each round ends in one of three ways: cancel closes the capture and loses the sound, a written
// file closes it and confirms, a failed save leaves it open and asks again. So the capture must be
// stopped but still open on entry, and is told to close before either return.
void RecordingCycle::saveThroughDialog(const std::optional<EarlyStop>& early)
{
    CommonDialog& dialog = m_controls.saveDialog;
    for (;;) {
        dialog.setDialogTitle(QString::fromLatin1(saveDialogTitle));
        dialog.setFilter(QString::fromLatin1(saveFilter));
        dialog.setFlags(saveDialogFlags);
        dialog.setCancelError(true);
        m_saveStep = SaveStep::Dialog;
        const bool chose = dialog.ShowSave().has_value();
        // Cleared before the command is sent aside, during which recordingCommandAside takes over
        // refusing a start.
        m_saveStep = SaveStep::None;
        if (!chose) {
            // Discarded before saying so, so that the message describes what really is.
            sendRecordingCommandAside(
                m_replies, "close capture", m_module.workProgress, QStringLiteral("Discarding the recording"));
            message(SaveStep::DiscardedMessage, QStringLiteral("Recording Not Saved"), vbExclamation);
            return;
        }
        const QString chosen = dialog.FileName();
        if (!saveCapture(chosen, QStringLiteral("The recording could not be saved as  %1").arg(chosen)))
            continue;
        // Confirmed only once the file is really written.
        sendRecordingCommandAside(
            m_replies, "close capture", m_module.workProgress, QStringLiteral("Removing the recording from the cache"));
        // Together with sLastSaveFile this records that the latest save was a manual one;
        // stopScheduled sets the flag to True and keeps its path in gsAutoRecFile.
        m_module.gbAutoRecLast = False;
        m_state.sLastSaveFile = chosen;
        QString confirmation = QStringLiteral("Recording saved as  ") + chosen;
        if (early)
            confirmation
                += QStringLiteral("\n%1 recorded; the sound input stopped early.").arg(secondsText(early->seconds));
        message(SaveStep::SavedMessage, confirmation, vbInformation);
        return;
    }
}

// Leaves the capture open whatever the result: the caller closes it after true, and after false
// the sound is still there for another try.
bool RecordingCycle::saveCapture(const QString& path, const QString& failureIntro)
{
    // saveCaptureAs would refuse the name too, but just with an error number; testing here lets
    // the message say what is wrong with the name.
    if (!isQuotable(path)) {
        message(SaveStep::FailureMessage, failureIntro + QString::fromLatin1(unquotableNameText), vbExclamation);
        return false;
    }
    const std::uint32_t error = saveCaptureAs(m_replies, path, m_module.workProgress);
    if (error != 0) {
        message(SaveStep::FailureMessage,
            failureIntro + QStringLiteral("\n\n") + failureReason(error)
                + QStringLiteral(".\n\nPlease choose another name or folder, or make room on the disk; the recording "
                                 "is kept until it is saved."),
            vbExclamation);
        return false;
    }
    return true;
}

// Tries the panel's file first and opens the dialog only if that save fails. The capture is closed
// only after a successful save, so the dialog still has the sound to work on.
void RecordingCycle::stopScheduled(bool fromGlassCut, bool knownEarly)
{
    m_controls.scheduleLabel.setCaption(QString());
    m_controls.scheduleTimeLabel.setCaption(QString());
    if (m_paintGlassCutNormal)
        m_paintGlassCutNormal();
    showRecordButton(QStringLiteral("recordbuttonup"));
    if (fromGlassCut)
        m_iCutState = Released;
    m_controls.scheduleTimer.setEnabled(false);
    m_state.bAutoRecording = False;
    const std::optional<EarlyStop> early = stopCapture(knownEarly);
    if (early)
        notifyEarlyStop(*early);
    if (m_playback.sPlayMode == QLatin1String("playing")) {
        sendPlaybackCommand(m_replies, "stop voice1");
        sendPlaybackCommand(m_replies, "close voice1");
    }
    // The target is read now and not when the recording began, so a change made in the panel
    // meanwhile counts. Without a recordTarget the path is empty, which isQuotable refuses, and
    // the dialog follows.
    m_module.gsAutoRecFile = m_recordTarget ? m_recordTarget() : QString();
    // Nobody may be there to answer a message, so the file is written before anything is said.
    const bool saved = saveCapture(m_module.gsAutoRecFile,
        QStringLiteral("The scheduled recording could not be saved as  %1").arg(m_module.gsAutoRecFile));
    if (saved)
        sendRecordingCommandAside(
            m_replies, "close capture", m_module.workProgress, QStringLiteral("Removing the recording from the cache"));
    m_state.iRecordState = RecordingState::Idle;
    // A save that went as planned shows no box; only one cut short by the input is explained, with
    // its length and file.
    if (saved) {
        m_module.gbAutoRecLast = True;
        if (early)
            message(SaveStep::SavedMessage,
                earlyStopText(*early) + QStringLiteral("\n\nRecording saved as  ") + m_module.gsAutoRecFile
                    + QStringLiteral("\n%1 recorded; the sound input stopped early.").arg(secondsText(early->seconds)),
                vbExclamation);
        return;
    }
    if (early)
        message(SaveStep::EarlyStopMessage,
            earlyStopText(*early)
                + QStringLiteral("\n\nWhat was recorded until then is kept: choose where to save it."),
            vbExclamation);
    // The panel's file is unusable: keep the sound by letting the user choose a file instead.
    saveThroughDialog(early);
}

} // namespace tonvale
