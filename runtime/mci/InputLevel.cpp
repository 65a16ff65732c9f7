#include "InputLevel.h"

#include <algorithm>

namespace tv::mci {

std::uint32_t InputLevel::take(const std::int16_t* samples, std::size_t count)
{
    std::uint32_t peak = 0;
    std::uint32_t clipped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = samples[i];
        const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
        peak = std::max(peak, magnitude);
        clipped += magnitude >= fullScale;
    }
    // Only this thread raises the peak; a reader may restart it between the load and the store,
    // and then this block's peak counts for the next reading instead of being lost.
    std::uint32_t seen = m_peak.load(std::memory_order_relaxed);
    while (peak > seen && !m_peak.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) { }
    if (clipped)
        m_clipped.fetch_add(clipped, std::memory_order_relaxed);
    return peak;
}

} // namespace tv::mci
