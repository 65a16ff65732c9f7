// The manual recording cycle of the main window: the record button's press, move and release,
// the start command, the elapsed-seconds tick and the stop-and-save commands with their save
// dialog. The state lives in MainWindowState and AppModule; the controls are the main window's.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/MainWindowState.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace tv::forms {
class CommonDialog;
class Label;
class PictureBox;
class Timer;
} // namespace tv::forms

namespace tonvale {

// The main window's controls that the cycle shows its state on.
struct RecordingControls {
    tv::forms::PictureBox& PictureRecord;
    tv::forms::Label& Label1;
    tv::forms::Label& Label2;
    tv::forms::Label& Label5;
    tv::forms::Label& Label6;
    tv::forms::Timer& Timer1;
    tv::forms::Timer& Timer3;
    tv::forms::CommonDialog& CommonDialog1;
};

class RecordingCycle {
public:
    // recordPanelFile gives the record panel's Text8, the target of a scheduled recording.
    RecordingCycle(MainWindowState& state, AppModule& module, RecordingControls controls,
        std::function<QString()> recordPanelFile);

    // Paints GlassCut's normal picture; does nothing until the skin buttons exist.
    void setGlassCutNormalPainter(std::function<void()> paint);

    void PictureRecord_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void PictureRecord_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void PictureRecord_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Command1_Click();
    void Timer1_Timer();
    void Command2_Click();
    void GlassCut_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // Shows one of the record button's bitmaps: "recordbuttonup", "recordbuttondown" or
    // "recordbuttonrecording".
    void showRecordButton(const QString& resourceName);

    static constexpr const char* saveDialogTitle = "Save Recorded File";
    static constexpr const char* waveFilter = "Wav File (*.Wav)|*.Wav";
    // Ask before overwriting (2), hide the read-only box (4), the path must exist (2048).
    static constexpr std::int32_t saveDialogFlags = 2054;

private:
    // Returns false when the sound input could not start; then the state stays idle.
    bool startSequence(bool fromRecordButton);
    void stopAndSave(bool fromGlassCut);
    void stopManual(bool fromGlassCut);
    void stopScheduled(bool fromGlassCut);
    // Asks for a file until the recording is written there or the user cancels.
    void saveThroughDialog();
    // Sends the save command and reports a refused path or a failed write; true when written.
    bool saveCapture(const QString& path, const QString& failureIntro);

    MainWindowState& m_state;
    AppModule& m_module;
    RecordingControls m_controls;
    std::function<QString()> m_recordPanelFile;
    std::function<void()> m_paintGlassCutNormal;
};

} // namespace tonvale
