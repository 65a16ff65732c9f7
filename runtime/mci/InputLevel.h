// The level of what a recording keeps, measured on the capture's I/O thread from the frames
// written to its file and read by any other thread without a lock: the loudest sample of any
// channel and the count of samples at full scale, each since it was last read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tv::mci {

class InputLevel {
public:
    // A sample of this magnitude or more is at full scale.
    static constexpr std::uint32_t fullScale = 32767;

    // On the I/O thread, after the samples (all channels interleaved) were written; returns their
    // largest magnitude.
    std::uint32_t take(const std::int16_t* samples, std::size_t count);
    // The largest magnitude (0 to 32768) since the last call, and restarts it.
    std::uint32_t takePeak() { return m_peak.exchange(0, std::memory_order_relaxed); }
    // How many samples reached full scale since the last call, and restarts the count.
    std::uint32_t takeClipped() { return m_clipped.exchange(0, std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> m_peak { 0 };
    std::atomic<std::uint32_t> m_clipped { 0 };
};

} // namespace tv::mci
