// Tells another thread that a recording has written a block of frames, with neither a lock nor an
// allocation on the capture's thread: an eventfd written only when the first block after the last
// take() arrives, so that a reader sleeping in poll() wakes at most once per block, and not at all
// for blocks quieter than the reader asked to hear of.
#pragma once

#include <atomic>
#include <cstdint>

namespace tv::mci {

class BlockSignal {
public:
    BlockSignal();
    ~BlockSignal();
    BlockSignal(const BlockSignal&) = delete;
    BlockSignal& operator=(const BlockSignal&) = delete;

    // Readable while a block has come that take() has not seen.
    int descriptor() const { return m_fd; }
    // On the capture's thread, after the block was written and measured; blockPeak is its loudest
    // sample's magnitude.
    void raise(std::uint32_t blockPeak);
    // Blocks whose loudest sample is below this magnitude are not told (0: every block is), so
    // that a reader with nothing lit to redraw sleeps through a quiet input.
    void setQuietBelow(std::uint32_t magnitude) { m_quietBelow.store(magnitude, std::memory_order_relaxed); }
    // Rearms the descriptor; true when a block came since the last call. What the block measured
    // is to be read after this, so that a block arriving meanwhile wakes the reader again.
    bool take();

private:
    int m_fd;
    std::atomic<bool> m_raised { false };
    std::atomic<std::uint32_t> m_quietBelow { 0 };
};

} // namespace tv::mci
