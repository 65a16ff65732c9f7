// Converting a chosen WAV file to MP3 by starting the lame encoder on it: the open dialog
// "Convert Wav File", the old output deleted first, the encoder found beside the program or on
// PATH and started detached with the WAV path as its one argument. Nothing waits for it.
#pragma once

#include "recorder/MainWindowState.h"

#include "system/Window.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tv::forms {
class CommonDialog;
}

namespace tonvale {

class Mp3Conversion {
public:
    Mp3Conversion(
        MainWindowState& state, tv::forms::CommonDialog& CommonDialog2, std::function<tv::sys::HWND()> mainWindow);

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

private:
    MainWindowState& m_state;
    tv::forms::CommonDialog& m_dialog;
    std::function<tv::sys::HWND()> m_mainWindow;
    std::function<void()> m_paintGlassWavNormal;
};

} // namespace tonvale
