// The recording cycle's variables: whether a recording runs and whether the schedule started it,
// the record button's press state, when the recording started and the seconds last shown, and the
// last manually saved recording, and what the input shows. The manual cycle and the schedule change them;
// playback, the skin buttons and the desktop read them.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/PressState.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <limits>

namespace tonvale {

struct RecordingState {
    static constexpr std::int16_t Idle = 1;
    static constexpr std::int16_t Recording = 2;

    std::int16_t iRecordState { Idle };
    Boolean bAutoRecording { False };
    std::int16_t iRecordButtonState { Released };
    QDateTime dtRecordStart;
    std::int32_t lElapsedSeconds { 0 };
    QString sLastSaveFile;
    // No sound has arrived from the running recording's input for a while.
    bool bInputStalled { false };
    // The input's peak level as the window shows it, in dBFS (-infinity for silence), and
    // whether its clipping mark is on.
    double dInputPeakDbfs { -std::numeric_limits<double>::infinity() };
    bool bInputClipping { false };
};

} // namespace tonvale
