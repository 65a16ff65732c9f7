// The flag that a signal handler sets to stop saves under way.
#include "SaveInterruption.h"

#include <atomic>

namespace tv::mci {

namespace {

    std::atomic<bool> interrupted { false };
    static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void interruptSaves() noexcept
{
    interrupted.store(true, std::memory_order_relaxed);
}

bool savesInterrupted() noexcept
{
    return interrupted.load(std::memory_order_relaxed);
}

} // namespace tv::mci
