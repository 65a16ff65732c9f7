// The free space of the file system a file will be written on, as a program without special
// rights may use it (statvfs f_bavail × f_frsize), and how long a recording it holds. A folder
// that does not exist yet is looked at through the nearest folder above it that does, where it
// would be made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tonvale {

struct DiskRoom {
    std::int64_t freeBytes = 0;
    // Two folders with the same value are on one file system (a take can be linked between them).
    std::uint64_t fileSystem = 0;

    // Nothing when the folder, or the nearest one above it that exists, cannot be looked at.
    static std::optional<DiskRoom> of(const std::filesystem::path& folder);
    // Seconds of recording that `freeBytes` holds at `bytesPerSecond`; nothing when the room is
    // unknown (negative) or the rate is not positive.
    static std::optional<double> seconds(std::int64_t freeBytes, std::int64_t bytesPerSecond);
    // The bytes that removing `file` gives back: its blocks, when no other name holds them.
    static std::int64_t freedByRemoving(const std::filesystem::path& file);
};

} // namespace tonvale
