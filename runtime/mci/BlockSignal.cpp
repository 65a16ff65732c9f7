// The capture's "new block" flag and the eventfd that wakes its reader.
#include "BlockSignal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tv::mci {

BlockSignal::BlockSignal()
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

BlockSignal::~BlockSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void BlockSignal::raise(std::uint32_t blockPeak)
{
    if (blockPeak < m_quietBelow.load(std::memory_order_relaxed))
        return;
    if (m_raised.exchange(true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    (void)!::write(m_fd, &one, sizeof one);
}

bool BlockSignal::take()
{
    // Drained before the flag clears: a block raised in between finds the flag still set and
    // writes nothing, and its level is read by the caller right after.
    std::uint64_t count = 0;
    const bool written = ::read(m_fd, &count, sizeof count) == sizeof count;
    return m_raised.exchange(false, std::memory_order_acq_rel) || written;
}

} // namespace tv::mci
