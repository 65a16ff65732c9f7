// Converting a chosen WAV file to MP3 by starting the lame encoder on it: the open dialog
// "Convert Wav File", the file opened as sound first (lame takes anything else for raw samples),
// the old output deleted, the encoder found beside the program or on PATH and started without a
// shell or terminal as `lame WAV MP3`, so that it writes the very file that was cleared. The
// handler returns at once; the event loop watches each encoder, shows the percentages it prints
// on the progress line (whose button stops it and removes its partial MP3), and tells the desktop
// when its MP3 is ready or why it failed. Converting a file again replaces the encoder still
// running on it.
#pragma once

#include "playback/Mp3ConversionState.h"

#include "system/Window.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tv::forms {
class CommonDialog;
}

namespace tonvale {

class WorkProgress;

class Mp3Conversion {
public:
    // iWavState is GlassWav's press state.
    Mp3Conversion(Mp3ConversionState& state, std::int16_t& iWavState, tv::forms::CommonDialog& dialog,
        std::function<tv::sys::HWND()> mainWindow);
    // Lets running encoders finish, so that no MP3 is cut short when the window closes.
    ~Mp3Conversion();
    Mp3Conversion(const Mp3Conversion&) = delete;
    Mp3Conversion& operator=(const Mp3Conversion&) = delete;

    using Notify = std::function<void(const QString& summary, const QString& body)>;
    // Told of each finished conversion; empty (nothing told) unless a notification service is used.
    void setNotify(Notify notify);

    // Where a running conversion shows how far it has got; none until set.
    void setProgress(WorkProgress* progress);

    // Paints GlassWav's normal picture; does nothing until the skin buttons exist.
    void setGlassWavNormalPainter(std::function<void()> paint);

    void GlassWav_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // The application folder + "/" (unless it ends with one) + "lame" when that is an executable
    // file, else lame found on PATH.
    static std::optional<QString> encoderPath(const QString& applicationFolder);

    static constexpr const char* dialogTitle = "Convert Wav File";
    // Hide the read-only box (4), the path must exist (2048).
    static constexpr std::int32_t dialogFlags = 2052;
    static constexpr const char* encoderMissingText = "File lame is required for mp3 conversion";

    // The notification texts: "take.wav.mp3, 12 KB" when the MP3 is there, else lame's exit
    // status and the last line it wrote on standard error.
    static QString readyBody(const QString& mp3File);
    static QString failureBody(int exitStatus, bool crashed, const QString& lastErrorLine);
    // The last non-empty line of an encoder's standard error (progress lines end in "\r").
    static QString lastLine(const QByteArray& errorOutput);
    // The last percentage lame printed in `errorOutput` ("  200/2298   ( 9%)|..."), -1 for none.
    static int lastPercent(const QByteArray& errorOutput);
    // Why `wavFile` cannot be converted ("take.wav is not a WAV file"), empty when it can.
    static QString inputProblem(const QString& wavFile);

private:
    void startEncoder(const QString& encoder, const QString& wavFile, const QString& mp3File);
    // A conversion started again on the same file replaces the one still running on it, which
    // would otherwise announce the new, half-written MP3 as ready when it ends.
    void stopEncodersWriting(const QString& mp3File);

    Mp3ConversionState& m_state;
    std::int16_t& m_iWavState;
    tv::forms::CommonDialog& m_dialog;
    std::function<tv::sys::HWND()> m_mainWindow;
    std::function<void()> m_paintGlassWavNormal;
    Notify m_notify;
    WorkProgress* m_progress = nullptr;
    // Parent of the running encoders' QProcess objects.
    QObject m_encoders;
};

} // namespace tonvale
