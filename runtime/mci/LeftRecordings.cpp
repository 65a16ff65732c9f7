// Finding, saving and discarding recordings that a recorder left behind. A file counts as left
// over when no process holds the flock that every live recorder keeps on its cache file; listing
// takes a shared lock for the moment it reads a file, saving and discarding an exclusive one.
#include "LeftRecordings.h"

#include "CacheFolder.h"
#include "FileSave.h"
#include "HeaderCompletion.h"
#include "WavReader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    bool isCacheFileName(const std::string& name)
    {
        // The prefix has 10 characters and the suffix 4, so a length over 14 demands at least one
        // character between them.
        return name.size() > 14 && name.starts_with("recording-") && name.ends_with(".wav");
    }

    std::chrono::system_clock::time_point modifiedTime(const struct stat& status)
    {
        using namespace std::chrono;
        return system_clock::time_point(duration_cast<system_clock::duration>(
            seconds(status.st_mtim.tv_sec) + nanoseconds(status.st_mtim.tv_nsec)));
    }

    Error refused(Error error, std::string* reason, const char* text)
    {
        if (reason)
            *reason = text;
        return error;
    }

    // A WAV header whose data chunk starts where the file ends.
    bool isBareHeader(int fd, const struct stat& status)
    {
        std::uint64_t start = 0;
        return WavReader::dataChunkSize(fd, &start) == 0 && start == static_cast<std::uint64_t>(status.st_size);
    }

    // The cache file opened and locked (`how`), when it is a recording in the cache folder that
    // no live recorder holds.
    [[nodiscard]] base::Result<int, Error> openLeftOver(const fs::path& cacheFile, int how, std::string* reason)
    {
        auto folder = CacheFolder::openExisting();
        if (!folder)
            return std::unexpected(refused(folder.error(), reason, "The cache folder cannot be used."));
        const std::string name = cacheFile.filename().string();
        int fd = -1;
        // Only the last path component is opened, relative to the folder's descriptor, so the path
        // must name a direct child of the cache folder. O_NOFOLLOW makes a symbolic link fail, and
        // O_NONBLOCK keeps a FIFO of that name from hanging the open before the S_ISREG test.
        if (cacheFile.parent_path().lexically_normal() == folder->path.lexically_normal() && isCacheFileName(name))
            fd = ::openat(folder->fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(folder->fd);
        struct stat status { };
        if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            return std::unexpected(refused(Error::FileNotFound, reason, "There is no such left recording."));
        }
        // LOCK_NB fails at once instead of waiting for a recorder to end. The lock lives as long
        // as the open descriptor, so the caller holds it until it closes the returned fd.
        if (::flock(fd, how | LOCK_NB) != 0) {
            ::close(fd);
            return std::unexpected(
                refused(Error::DeviceOpen, reason, "A running recorder is still writing this recording."));
        }
        // Saved or discarded by another program between the open and the lock.
        if (::fstat(fd, &status) != 0 || status.st_nlink == 0) {
            ::close(fd);
            return std::unexpected(refused(Error::FileNotFound, reason, "There is no such left recording."));
        }
        return fd;
    }

} // namespace

std::vector<LeftRecording> findLeftRecordings()
{
    std::vector<LeftRecording> found;
    auto folder = CacheFolder::openExisting();
    if (!folder)
        return found;
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* listing = ::fdopendir(folder->fd);
    if (!listing) {
        ::close(folder->fd);
        return found;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isCacheFileName(name))
            continue;
        constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        // Completing a header needs write access. A file that can only be read is still opened, so
        // that it can be listed with the frames its header already counts.
        int fd = ::openat(::dirfd(listing), name.c_str(), O_RDWR | flags);
        if (fd < 0)
            fd = ::openat(::dirfd(listing), name.c_str(), O_RDONLY | flags);
        if (fd < 0)
            continue;
        // Taken before the header may be rewritten, so the listed time is that of the last write
        // before this listing, not of the repair.
        struct stat status { };
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
            && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            const fs::path path = folder->path / name;
            // Rewriting needs the exclusive lock, which is refused while another process holds
            // even a shared one; the header then stays as it is for this listing. Afterwards the
            // lock goes back to shared, so that other listings can read the file too.
            if (auto reader = WavReader::open(path); reader && (*reader)->bitsPerSample() == 16
                && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && completeHeader(fd, (*reader)->format().bytesPerFrame())) {
                ::flock(fd, LOCK_SH | LOCK_NB);
            }
            // Opened a second time because the first reader parsed the header before it was
            // completed; a recording whose header counted 0 frames can now show its real number.
            if (auto reader = WavReader::open(path); reader && (*reader)->frames() > 0)
                found.push_back({ path, (*reader)->frames(), (*reader)->format(), modifiedTime(status) });
            else if (reader && isBareHeader(fd, status) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlinkat(::dirfd(listing), name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
    // Equal times fall back to the path, so the order does not depend on the order in which
    // readdir returns the entries.
    std::ranges::sort(found, [](const LeftRecording& a, const LeftRecording& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    return found;
}

base::Result<void, Error> saveLeftRecording(const fs::path& cacheFile, const fs::path& target, std::string* reason)
{
    // The exclusive lock is held until after the unlink, so no other program that goes through
    // openLeftOver can save or discard the same recording meanwhile.
    const int fd = TV_TRY(openLeftOver(cacheFile, LOCK_EX, reason));
    std::string why;
    auto saved = FileSave::put(cacheFile, target, why);
    if (saved)
        ::unlink(cacheFile.c_str());
    else if (reason)
        *reason = why;
    ::close(fd);
    return saved;
}

base::Result<void, Error> discardLeftRecording(const fs::path& cacheFile, std::string* reason)
{
    const int fd = TV_TRY(openLeftOver(cacheFile, LOCK_EX, reason));
    // Removed while still locked: another program that opened the file earlier and gets the lock
    // after the close finds a link count of 0 in openLeftOver and reports that there is no such
    // recording.
    const bool removed = ::unlink(cacheFile.c_str()) == 0;
    if (!removed && reason)
        *reason = "The recording could not be removed.";
    ::close(fd);
    if (!removed)
        return std::unexpected(Error::FileWrite);
    return {};
}

} // namespace tv::mci
