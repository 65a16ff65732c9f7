// The warnings about a running recording's input and room: the input silent for a while, clipping,
// no frames arriving, and too little room left in the cache's file system. A pure reckoning from
// what each look at the input found; it says which warnings start and which clear with each look,
// so that each is told once per stretch.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tonvale {

enum class InputWarning { Stall, LowRoom, Clipping, Silence };

struct InputWarningThresholds {
    double silenceDbfs = -60;
    std::int64_t silenceMs = 30000;
    // More than this many full-scale samples within one second count as clipping.
    std::uint64_t clippedPerSecond = 3;
    std::uint64_t stallMs = 5000;
    double lowRoomSeconds = 600;
};

// What one look at the input found.
struct InputSample {
    std::int64_t nowMs = 0;
    // The loudest sample since the last look, in dBFS (-infinity for none).
    double peakDbfs = -std::numeric_limits<double>::infinity();
    // Full-scale samples since the last look.
    std::uint64_t clipped = 0;
    std::uint64_t idleMs = 0;
    // Free bytes of the cache's file system; negative when unknown.
    std::int64_t freeBytes = -1;
    std::int64_t bytesPerSecond = 0;
};

struct InputWarningChanges {
    std::vector<InputWarning> started;
    std::vector<InputWarning> cleared;
};

class InputWarnings {
public:
    explicit InputWarnings(InputWarningThresholds thresholds = {});

    InputWarningChanges update(const InputSample& sample);
    bool active(InputWarning warning) const;
    // The sentence of the most pressing active warning the window's note shows (clipping shows on
    // the level meter instead), empty when none is.
    std::string text() const;
    std::string text(InputWarning warning) const;
    const InputWarningThresholds& thresholds() const { return m_thresholds; }

private:
    void set(InputWarning warning, bool on, InputWarningChanges& changes);
    bool clipping(const InputSample& sample);

    InputWarningThresholds m_thresholds;
    unsigned m_active = 0;
    std::int64_t m_silentSince = -1;
    std::int64_t m_clipWindowStart = -1;
    std::uint64_t m_clipWindowCount = 0;
};

} // namespace tonvale
