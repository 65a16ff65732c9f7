// The variables of the main window that several subsystems share: the recording state, the last
// manual save; the playback mode, the sound commands' replies, the skin buttons' press states and
// the MP3 conversion's own.
// The main window owns one instance; the recording cycle, playback, the schedule and the skin
// buttons work on it.
#pragma once

#include "AppModule.h"
#include "playback/Mp3ConversionState.h"
#include "recorder/MciReplies.h"
#include "recorder/PlaybackState.h"
#include "recorder/PressState.h"
#include "recorder/SkinButtonStates.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace tonvale {

struct MainWindowState {
    static constexpr std::int16_t Idle = 1;
    static constexpr std::int16_t Recording = 2;

    std::int16_t iRecordState { Idle };
    Boolean bAutoRecording { False };
    std::int16_t iRecordButtonState { Released };
    QDateTime dtRecordStart;
    std::int32_t lElapsedSeconds { 0 };
    QString sLastSaveFile;

    MciReplies replies;
    PlaybackState playback;

    SkinButtonStates buttons;

    Mp3ConversionState conversion;
};

} // namespace tonvale
