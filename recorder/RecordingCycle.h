// The manual recording cycle of the main window: the record button's press, move and release,
// the start command, the elapsed-seconds tick and the stop-and-save commands with their save
// dialog; an input that stops by itself before the stop command, and starts refused while the
// last recording is still being saved. The state lives in RecordingState and AppModule; the
// controls are the main window's.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/MciReplies.h"
#include "recorder/PlaybackState.h"
#include "recorder/RecordingState.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tv::forms {
class CommonDialog;
class Label;
class PictureBox;
class Timer;
} // namespace tv::forms

namespace tonvale {

// The main window's controls that the cycle shows its state on, by their roles (ShapedForm maps
// its controls to them).
struct RecordingControls {
    tv::forms::PictureBox& recordBar;
    tv::forms::Label& elapsedLabel;
    tv::forms::Label& sizeLabel;
    tv::forms::Label& scheduleLabel;
    tv::forms::Label& scheduleTimeLabel;
    tv::forms::Timer& elapsedTimer;
    tv::forms::Timer& scheduleTimer;
    tv::forms::CommonDialog& saveDialog;
};

class RecordingCycle {
public:
    // iCutState is GlassCut's press state; recordTarget gives the target of a scheduled
    // recording, as the record panel shows it.
    RecordingCycle(RecordingState& state, MciReplies& replies, const PlaybackState& playback, std::int16_t& iCutState,
        AppModule& module, RecordingControls controls, std::function<QString()> recordTarget);

    // Paints GlassCut's normal picture; does nothing until the skin buttons exist.
    void setGlassCutNormalPainter(std::function<void()> paint);

    void PictureRecord_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void PictureRecord_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void PictureRecord_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Command1_Click();
    void Timer1_Timer();
    void Command2_Click();
    void GlassCut_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // True while a recording (manual or scheduled) is under way but its sound input no longer
    // records: the device failed or its file could not grow.
    bool captureStoppedEarly();
    // Ends such a recording: tells the user at once why and after how long it stopped, then
    // saves what was recorded the way the stop command would (the save dialog for a manual
    // recording, the record panel's file for a scheduled one).
    void reportEarlyStop();

    // Shows one of the record button's bitmaps: "recordbuttonup", "recordbuttondown" or
    // "recordbuttonrecording".
    void showRecordButton(const QString& resourceName);

    static constexpr const char* saveDialogTitle = "Save Recorded File";
    // The refusal of a start or stop while the last recording is being written.
    static constexpr const char* beingSavedText
        = "The last recording is being saved. Wait until it is in place, then start again.";
    // WAV first; a name's ending chooses the kind of file it is saved as, not the entry chosen.
    static constexpr const char* saveFilter = "Wav File (*.Wav)|*.Wav|FLAC File (*.flac)|*.flac|Ogg Opus File "
                                              "(*.opus)|*.opus|Ogg Vorbis File (*.ogg *.oga)|*.ogg;*.oga|MP3 File "
                                              "(*.mp3)|*.mp3";
    // Ask before overwriting (2), hide the read-only box (4), the path must exist (2048).
    static constexpr std::int32_t saveDialogFlags = 2054;

    // What follows "could not be saved as <path>" for a name the sound command cannot quote; the
    // manual save and the save of a recording left from an earlier run refuse the same names.
    static constexpr const char* unquotableNameText
        = "\n\nA file name cannot contain a double quote or a line break. Please choose another name; the "
          "recording is kept until then.";
    // The schedule label's caption while the window tells where the last unattended recording was saved; the
    // next recording started by hand replaces that note.
    static constexpr const char* savedNote = "Saved";

private:
    // A recording whose input stopped before the stop command: what it holds and why.
    struct EarlyStop {
        std::int64_t seconds;
        QString reason;
    };
    // Which box of the stop-and-save sequence is open, so that a start meanwhile is refused with
    // words that match it.
    enum class SaveStep { None, EarlyStopMessage, Dialog, FailureMessage, DiscardedMessage, SavedMessage };

    // Returns false when the sound input could not start; then the state stays idle.
    bool startSequence(bool fromRecordButton);
    // True when a start must wait for the open save sequence; tells the user once.
    bool refuseStartWhileSaving();
    void showRefusal(const QString& text);
    void stopAndSave(bool fromGlassCut);
    void stopManual(bool fromGlassCut, bool knownEarly);
    void stopScheduled(bool fromGlassCut, bool knownEarly);
    // Sends "stop capture"; the facts of an early stop when the input had stopped by itself.
    std::optional<EarlyStop> stopCapture(bool knownEarly);
    QString earlyStopText(const EarlyStop& early) const;
    void notifyEarlyStop(const EarlyStop& early) const;
    // Asks for a file until the recording is written there or the user cancels.
    void saveThroughDialog(const std::optional<EarlyStop>& early);
    // Sends the save command and reports a refused path or a failed write; true when written.
    bool saveCapture(const QString& path, const QString& failureIntro);
    void message(SaveStep step, const QString& text, std::int32_t style);

    RecordingState& m_state;
    MciReplies& m_replies;
    const PlaybackState& m_playback;
    std::int16_t& m_iCutState;
    AppModule& m_module;
    RecordingControls m_controls;
    std::function<QString()> m_recordTarget;
    std::function<void()> m_paintGlassCutNormal;
    SaveStep m_saveStep { SaveStep::None };
    bool m_refusalShown { false };
};

} // namespace tonvale
