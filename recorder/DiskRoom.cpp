// Looking at a file system's free space through statvfs, walking up past folders not made yet.
#include "recorder/DiskRoom.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tonvale {

std::optional<DiskRoom> DiskRoom::of(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path at = std::filesystem::absolute(folder, error);
    if (error)
        return std::nullopt;
    for (;;) {
        struct stat status { };
        if (::stat(at.c_str(), &status) == 0) {
            struct statvfs room { };
            if (!S_ISDIR(status.st_mode) || ::statvfs(at.c_str(), &room) != 0)
                return std::nullopt;
            return DiskRoom { std::int64_t(room.f_bavail) * std::int64_t(room.f_frsize), std::uint64_t(status.st_dev) };
        }
        // Only a folder that is not there yet is looked for higher up; one that is there but
        // cannot be looked at is not guessed about.
        if (errno != ENOENT || !at.has_relative_path())
            return std::nullopt;
        at = at.parent_path();
    }
}

std::optional<double> DiskRoom::seconds(std::int64_t freeBytes, std::int64_t bytesPerSecond)
{
    if (freeBytes < 0 || bytesPerSecond <= 0)
        return std::nullopt;
    return double(freeBytes) / double(bytesPerSecond);
}

std::int64_t DiskRoom::freedByRemoving(const std::filesystem::path& file)
{
    struct stat status { };
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)
        return 0;
    return std::int64_t(status.st_blocks) * 512;
}

} // namespace tonvale
