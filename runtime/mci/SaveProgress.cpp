// The progress counters and the cancel request of the save under way.
#include "SaveProgress.h"

#include <atomic>

namespace tv::mci {

namespace {

    std::atomic<std::uint64_t> done { 0 };
    std::atomic<std::uint64_t> total { 0 };
    std::atomic<bool> cancelled { false };

} // namespace

SaveProgress saveProgress() noexcept
{
    return { done.load(), total.load() };
}

void reportSaveProgress(std::uint64_t doneNow, std::uint64_t totalNow) noexcept
{
    done.store(doneNow);
    total.store(totalNow);
}

void cancelSave() noexcept
{
    cancelled.store(true);
}

bool saveCancelled() noexcept
{
    return cancelled.load();
}

void clearSaveCancel() noexcept
{
    cancelled.store(false);
}

} // namespace tv::mci
