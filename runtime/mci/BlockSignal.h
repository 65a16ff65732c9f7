// Tells another thread that a recording has written a block of frames, with neither a lock nor an
// allocation on the capture's thread: an eventfd written only when the first block after the last
// take() arrives, so that a reader sleeping in poll() wakes at most once per block.
#pragma once

#include <atomic>

namespace tv::mci {

class BlockSignal {
public:
    BlockSignal();
    ~BlockSignal();
    BlockSignal(const BlockSignal&) = delete;
    BlockSignal& operator=(const BlockSignal&) = delete;

    // Readable while a block has come that take() has not seen.
    int descriptor() const { return m_fd; }
    // On the capture's thread, after the block was written and measured.
    void raise();
    // Rearms the descriptor; true when a block came since the last call. What the block measured
    // is to be read after this, so that a block arriving meanwhile wakes the reader again.
    bool take();

private:
    int m_fd;
    std::atomic<bool> m_raised { false };
};

} // namespace tv::mci
