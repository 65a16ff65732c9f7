// What the window shows of a running recording's input: the peak level of its loudest channel,
// falling back smoothly, with a clipping mark that holds for a moment, and a note while no sound
// arrives from it. While the level can be seen it asks the sound service when the capture says a
// block was written (while the meter is dark, only a block loud enough to light it), and redraws
// between blocks only while the meter falls or its clipping mark runs out; a dark or steady meter
// runs no timer. Otherwise it looks on the recording's once-a-second tick, and one timer, re-armed
// by every look, looks when the input would count as stalled or when no tick has come. It runs
// for as long as a recording (manual or scheduled) runs, and keeps what it found in
// RecordingState, where the desktop reads it too.
#pragma once

#include "recorder/InputWarnings.h"
#include "recorder/RecordingState.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <limits>

namespace tv::forms {
class Label;
} // namespace tv::forms

namespace tonvale {

struct LevelView {
    // Whether the level can be seen now.
    std::function<bool()> visible;
    // Shows the level in dBFS (-infinity for silence) and whether the clipping mark is on.
    std::function<void(double dbfs, bool clipping)> show;
    // Below this level the view shows nothing, so a fall is not drawn further.
    double darkBelowDbfs = -std::numeric_limits<double>::infinity();
};

class InputMonitor {
public:
    InputMonitor(RecordingState& state, tv::forms::Label& note);

    void setLevelView(LevelView view);
    void setWarningThresholds(InputWarningThresholds thresholds);
    // Where a warning that starts is told, once per stretch (a desktop notification).
    void setNotify(std::function<void(const QString& summary, const QString& body)> notify);
    // Starts watching; it stops by itself once the recording is over.
    void recordingStarted();
    // Called by a clock that ticks once a second while a recording runs (the seconds label's, the
    // schedule's stop clock), so that the routine look wakes nothing of its own.
    void secondElapsed();

    // No frames for this long counts as a stall. A source that delivers in 2-second blocks (a
    // PulseAudio source at its default latency) must not look stalled between its blocks.
    static constexpr std::uint64_t stallAfterMs = 2500;
    static constexpr const char* stallText = "No sound is arriving from the input";
    // How often the meter is redrawn while it falls, and the longest time between looks when no
    // second's tick comes first.
    static constexpr int visibleIntervalMs = 50;
    static constexpr int untickedIntervalMs = 1500;
    // How long the shown peak holds before it falls back, and how fast it falls. The hold outlasts
    // a block of the capture (a quarter of a second), so that a steady input shows steady and its
    // meter runs no timer; the fall goes on only while frames keep coming.
    static constexpr std::int64_t peakHoldMs = 300;
    static constexpr double fallDbPerSecond = 20;
    // How long the clipping mark holds.
    static constexpr std::int64_t clipHoldMs = 1500;
    // Below this the level counts as silence.
    static constexpr double silenceDb = -96;

    // "-12.3 dBFS" or "-inf dBFS".
    static QString levelText(double dbfs);

    // Takes one look's findings into the warnings: shows the most pressing one in the note and
    // tells each that starts.
    void warn(const InputSample& sample);
    const InputWarnings& warnings() const { return m_warnings; }
    // Whether a timer runs to redraw the meter between blocks.
    bool animating() const { return m_animation.isActive(); }
    // How many looks at the sound service were taken since the recording started.
    int looks() const { return m_looks; }
    static constexpr const char* warningSummary = "Tonvale recording";
    // How often the cache's free room is asked for.
    static constexpr std::int64_t roomIntervalMs = 5000;

private:
    void blockArrived();
    void look();
    void animate();
    void scheduleAnimation(std::int64_t now);
    double fallen(std::int64_t now) const;
    InputSample measure();
    void showStall(bool stalled);
    void showNote();
    std::int64_t freeBytes(std::int64_t now);
    void showLevel();
    void chooseBlocksTold(bool seen);
    bool recordingOver() const;
    bool levelSeen() const;
    // The meter shows the level, so it has a fall to draw.
    bool meterLit() const;

    RecordingState& m_state;
    tv::forms::Label& m_note;
    LevelView m_view;
    QTimer m_watch;
    QTimer m_animation;
    QSocketNotifier m_blocks;
    int m_looks = 0;
    // When the input last delivered frames, as the last look found.
    std::int64_t m_framesAt = 0;
    QElapsedTimer m_clock;
    // The peak that last held the meter up, and when it came.
    double m_peakDbfs = -std::numeric_limits<double>::infinity();
    std::int64_t m_peakAt = 0;
    std::int64_t m_clipUntil = -1;
    bool m_scheduled = false;
    InputWarnings m_warnings;
    std::function<void(const QString&, const QString&)> m_notify;
    QString m_shownNote;
    std::int64_t m_bytesPerSecond = 0;
    std::int64_t m_roomCheckedAt = -1;
    std::int64_t m_freeBytes = -1;
    // Blocks whose loudest sample reaches this light the meter.
    std::uint32_t m_lightsFrom = 0;
};

} // namespace tonvale
