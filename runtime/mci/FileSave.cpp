// The save of a finished recording: hard link or copy, a short temporary name, one rename.
#include "FileSave.h"

#include "Encoding.h"
#include "FreshName.h"
#include "PlainWavHeader.h"
#include "SaveInterruption.h"
#include "SaveProgress.h"
#include "SavedFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    constexpr std::size_t chunkBytes = 1 << 20;

    // strerrordesc_np() returns null for a number it does not know, which is then shown as a
    // number.
    std::string describe(int error)
    {
        const char* text = ::strerrordesc_np(error);
        return text ? text : "error " + std::to_string(error);
    }

    // Short, so that it fits beside a target whose name already takes all 255 bytes' worth.
    const FreshName temporaryNames(".tv-", "");

    // A saved file gets the mode a new file of the user would get; the cache file itself is 0600.
    mode_t savedMode()
    {
        // umask() can only be read by setting it, which would briefly change the mode of files
        // made by other threads, so the mask is read from /proc. A mask of 022 gives 0644 and 077
        // gives 0600; 0644 is used when no mask is found.
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "Umask:") {
                unsigned mask = 022;
                status >> std::oct >> mask;
                return 0666 & ~mode_t(mask);
            }
            status.ignore(4096, '\n');
        }
        return 0644;
    }

    // Owns one file descriptor, or none when it holds -1. It cannot be copied, as two owners would
    // close the same number twice. release() hands the descriptor over without closing it.
    class Descriptor {
    public:
        explicit Descriptor(int fd = -1)
            : m_fd(fd)
        {
        }
        ~Descriptor() { reset(); }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int get() const { return m_fd; }
        void reset(int fd = -1)
        {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = fd;
        }
        int release() { return std::exchange(m_fd, -1); }

    private:
        int m_fd;
    };

    // Goes on after short writes and signals. When it returns false, errno holds the reason; a
    // write of zero bytes sets none, so EIO is put there.
    bool writeAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0) {
                errno = EIO;
                return false;
            }
            data += n;
            size -= std::size_t(n);
        }
        return true;
    }

    // 0, or the errno that stopped the copy; -1 when saves were interrupted, -2 when cancelled.
    int copyContents(int from, int to)
    {
        struct stat status { };
        // The size serves only the progress report, so a failing fstat() gives 0 and does not stop
        // the copy.
        const std::uint64_t total = ::fstat(from, &status) == 0 ? std::uint64_t(status.st_size) : 0;
        std::vector<char> buffer(chunkBytes);
        off_t offset = 0;
        while (true) {
            reportSaveProgress(std::uint64_t(offset), total);
            if (savesInterrupted())
                return -1;
            if (saveCancelled())
                return -2;
            // Reads at its own offset, so it does not matter where the file position of `from`
            // stands.
            ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return 0;
            if (!writeAll(to, buffer.data(), std::size_t(n)))
                return errno;
            offset += n;
        }
    }

    // Errors that rule out a hard link but not a copy, such as EXDEV for a target on another file
    // system. Other errors end the save.
    bool cannotLink(int error)
    {
        return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
    }

    // Errors that mean the folder's file system or the kernel has no O_TMPFILE; a kernel that does
    // not know the flag answers EISDIR.
    bool noUnnamedFiles(int error)
    {
        return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
    }

    std::unexpected<Error> failed(std::string& reason, std::string text)
    {
        reason = std::move(text);
        return std::unexpected(Error::FileNotSaved);
    }

    [[nodiscard]] base::Result<void, Error> renameIntoPlace(
        int folder, const std::string& temporary, const std::string& name, std::string& reason)
    {
        // The rename replaces an existing file in one step, so the name refers either to the old
        // file or to the complete new one.
        if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
            // Kept before unlinkat() can overwrite errno.
            const int error = errno;
            ::unlinkat(folder, temporary.c_str(), 0);
            return failed(reason, describe(error));
        }
        // rename() leaves both names when they already were links to one file.
        ::unlinkat(folder, temporary.c_str(), 0);
        ::fsync(folder);
        return {};
    }

} // namespace

// Brings the recording to its target under a temporary name in the target's own folder, then
// renames it. A WAV is hard-linked when the method allows it; otherwise the sound is copied or
// encoded into a new file. The target name is touched only by the last step, so a failure before
// it leaves an existing file there as it was.
base::Result<void, Error> FileSave::put(
    const fs::path& source, const fs::path& requested, std::string& reason, Method method)
{
    // A cancel left over from an earlier save must not stop this one.
    clearSaveCancel();
    reportSaveProgress(0, 0);
    // Sets the progress back to 0 of 0 on every way out, early returns included.
    struct Finished {
        ~Finished() { reportSaveProgress(0, 0); }
    } finished;
    std::error_code error;
    const fs::path target = fs::absolute(requested, error);
    // A path that ends in a slash has no file name and is refused here.
    if (error || !target.has_filename())
        return failed(reason, "No file name");
    const std::string name = target.filename().string();

    Descriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(reason, errno == ENOENT ? "No such folder" : describe(errno));
    // Refused before a long copy is made for nothing.
    if (const long longest = ::fpathconf(folder.get(), _PC_NAME_MAX); longest > 0 && name.size() > std::size_t(longest))
        return failed(reason, describe(ENAMETOOLONG));
    const SavedFormat format = formatFor(target);
    Descriptor in(::open(source.c_str(), O_RDWR | O_CLOEXEC));
    // The source is flushed before linking, because a link shares its data and there is no second
    // file to flush later. The tests run in this order, so errno belongs to the first one that
    // failed.
    if (in.get() < 0
        || (format == SavedFormat::Wav && PlainWavHeader::apply(in.get()) == PlainWavHeader::Outcome::Failed)
        || ::fsync(in.get()) != 0)
        return failed(reason, describe(errno));

    if (method == Method::LinkOrCopy && format == SavedFormat::Wav) {
        // A temporary name already in use costs one attempt. If all are used up, the save goes on
        // with a copy.
        for (int attempt = 0; attempt < FreshName::attempts; ++attempt) {
            const std::string temporary = temporaryNames.next();
            if (::linkat(AT_FDCWD, source.c_str(), folder.get(), temporary.c_str(), 0) == 0) {
                auto placed = renameIntoPlace(folder.get(), temporary, name, reason);
                // The cache file stays private until the saved file is in place.
                struct stat status { };
                // Both names lead to the same file, so changing the mode through `in` changes the
                // saved file too: from 0600 to 0644 with a mask of 022. It is done only if the
                // rename worked and the mode differs.
                if (const mode_t mode = savedMode();
                    placed && (::fstat(in.get(), &status) != 0 || (status.st_mode & 07777) != mode))
                    ::fchmod(in.get(), mode);
                return placed;
            }
            if (errno == EEXIST)
                continue;
            if (!cannotLink(errno))
                return failed(reason, describe(errno));
            break;
        }
    }

    // Another file system or another kind of file: copy or encode, then name and rename.
    std::string temporary;
    // Made in the target's folder, because a link or rename cannot cross file systems. An unnamed
    // file vanishes when it is closed, so a failed save needs no clean-up.
    Descriptor out(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (out.get() < 0 && noUnnamedFiles(errno))
        out.reset(temporaryNames.create(folder.get(), O_WRONLY | O_CLOEXEC, 0666, temporary));
    if (out.get() < 0)
        return failed(reason, describe(errno));
    // An empty `temporary` means that the file has no name yet and there is nothing to remove.
    const auto dropNamed = [&] {
        if (!temporary.empty())
            ::unlinkat(folder.get(), temporary.c_str(), 0);
    };
    if (format != SavedFormat::Wav) {
        if (!Encoding::encode(source, out.get(), format, reason)) {
            dropNamed();
            return std::unexpected(Error::FileNotSaved);
        }
    }
    // Real errno values are positive, so -1 and -2 cannot be mistaken for one. An encoded file
    // starts at 0 here and is only flushed.
    int copyError = format == SavedFormat::Wav ? copyContents(in.get(), out.get()) : 0;
    if (copyError == 0 && ::fsync(out.get()) != 0)
        copyError = errno;
    if (copyError != 0) {
        dropNamed();
        return failed(reason,
            copyError == -1       ? "The save was interrupted."
                : copyError == -2 ? "The save was cancelled."
                                  : describe(copyError));
    }
    // The unnamed file gets its temporary name only after its contents are written and flushed.
    if (temporary.empty()) {
        temporary = temporaryNames.link(out.get(), folder.get());
        if (temporary.empty())
            return failed(reason, describe(errno));
    }
    // close() can still report a write error on some file systems, so it is checked before the
    // rename. release() keeps the destructor from closing the same number again.
    if (::close(out.release()) != 0) {
        const int closeError = errno;
        dropNamed();
        return failed(reason, describe(closeError));
    }
    return renameIntoPlace(folder.get(), temporary, name, reason);
}

} // namespace tv::mci
