// What the main window shows of a running recording's input: a note on the window while no sound
// arrives from it. It asks the sound service once a second while a recording (manual or
// scheduled) runs and keeps what it found in RecordingState, where the desktop reads it too.
#pragma once

#include "recorder/RecordingState.h"

#include <QTimer>
#include <cstdint>

namespace tv::forms {
class Label;
} // namespace tv::forms

namespace tonvale {

class InputMonitor {
public:
    InputMonitor(RecordingState& state, tv::forms::Label& note);

    // Starts watching; it stops by itself once the recording is over.
    void recordingStarted();

    // No frames for this long counts as a stall. A source that delivers in 2-second blocks (a
    // PulseAudio source at its default latency) must not look stalled between its blocks.
    static constexpr std::uint64_t stallAfterMs = 2500;
    static constexpr const char* stallText = "No sound is arriving from the input";

private:
    void look();
    void showStall(bool stalled);

    RecordingState& m_state;
    tv::forms::Label& m_note;
    QTimer m_timer;
};

} // namespace tonvale
