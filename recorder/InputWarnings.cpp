// The warnings' reckoning: each look turns a warning on or off, and a change is reported once.
#include "recorder/InputWarnings.h"

#include "recorder/DiskRoom.h"

#include <array>
#include <cmath>
#include <optional>

namespace tonvale {

namespace {

    unsigned bit(InputWarning warning)
    {
        return 1U << unsigned(warning);
    }

} // namespace

InputWarnings::InputWarnings(InputWarningThresholds thresholds)
    : m_thresholds(thresholds)
{
}

bool InputWarnings::active(InputWarning warning) const
{
    return (m_active & bit(warning)) != 0;
}

void InputWarnings::set(InputWarning warning, bool on, InputWarningChanges& changes)
{
    if (on == active(warning))
        return;
    m_active ^= bit(warning);
    (on ? changes.started : changes.cleared).push_back(warning);
}

bool InputWarnings::clipping(const InputSample& sample)
{
    // Counted over whole seconds: on as soon as a second holds too many, off after a second that
    // does not.
    const std::uint64_t limit = m_thresholds.clippedPerSecond;
    if (m_clipWindowStart < 0 || sample.nowMs - m_clipWindowStart >= 1000) {
        const bool lastClipped = m_clipWindowCount > limit;
        m_clipWindowStart = sample.nowMs;
        m_clipWindowCount = sample.clipped;
        return lastClipped || m_clipWindowCount > limit;
    }
    m_clipWindowCount += sample.clipped;
    return m_clipWindowCount > limit || active(InputWarning::Clipping);
}

InputWarningChanges InputWarnings::update(const InputSample& sample)
{
    InputWarningChanges changes;
    set(InputWarning::Stall, sample.idleMs >= m_thresholds.stallMs, changes);

    const std::optional<double> room = DiskRoom::seconds(sample.freeBytes, sample.bytesPerSecond);
    set(InputWarning::LowRoom, room && *room < m_thresholds.lowRoomSeconds, changes);

    set(InputWarning::Clipping, clipping(sample), changes);

    // A stalled input says nothing about how loud it is.
    if (sample.idleMs >= m_thresholds.stallMs || sample.peakDbfs >= m_thresholds.silenceDbfs)
        m_silentSince = -1;
    else if (m_silentSince < 0)
        m_silentSince = sample.nowMs;
    set(InputWarning::Silence, m_silentSince >= 0 && sample.nowMs - m_silentSince >= m_thresholds.silenceMs, changes);
    return changes;
}

std::string InputWarnings::text(InputWarning warning) const
{
    switch (warning) {
    case InputWarning::Stall:
        return "No sound is arriving from the input";
    case InputWarning::LowRoom:
        return "The cache's disk has room for less than "
            + std::to_string(std::lround(m_thresholds.lowRoomSeconds / 60)) + " minutes of recording";
    case InputWarning::Clipping:
        return "The input is clipping";
    case InputWarning::Silence:
        return "The input has been silent for " + std::to_string(m_thresholds.silenceMs / 1000) + " seconds";
    }
    return {};
}

std::string InputWarnings::text() const
{
    // Clipping is left out: the level meter's clipping mark shows it where the level is.
    for (const InputWarning warning : std::array { InputWarning::Stall, InputWarning::LowRoom, InputWarning::Silence })
        if (active(warning))
            return text(warning);
    return {};
}

} // namespace tonvale
