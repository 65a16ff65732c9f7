// How far the save under way has got, and a request to cancel it, shared between the thread that
// saves and the window that shows it. One save runs at a time.
#pragma once

#include <cstdint>

namespace tv::mci {

struct SaveProgress {
    std::uint64_t done = 0;
    // 0 while no save that copies or encodes runs.
    std::uint64_t total = 0;
};

SaveProgress saveProgress() noexcept;
void reportSaveProgress(std::uint64_t done, std::uint64_t total) noexcept;

// The save under way fails with "The save was cancelled." at its next block, its temporary file
// removed and its target left as it was. A new save clears the request.
void cancelSave() noexcept;
bool saveCancelled() noexcept;
void clearSaveCancel() noexcept;

} // namespace tv::mci
