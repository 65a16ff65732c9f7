#include "RecordingFile.h"

#include "CacheFolder.h"
#include "FreshName.h"
#include "WavReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    // The sound a power cut may lose.
    constexpr std::uint64_t flushSeconds = 2;

    const FreshName cacheFileNames("recording-", ".wav");

    std::string describe(int error)
    {
        const char* text = error ? ::strerrordesc_np(error) : nullptr;
        return text ? text : "The recording could not be written.";
    }

    // A new, empty, locked file in the cache folder, opened for reading and writing.
    [[nodiscard]] base::Result<std::pair<fs::path, int>, Error> makeCacheFile()
    {
        const OpenCacheFolder folder = TV_TRY(CacheFolder::open());
        std::string name;
        int fd = ::openat(folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            // Named only once locked, so the name never shows without its lock.
            name = cacheFileNames.link(fd, folder.fd);
            if (name.empty()) {
                ::close(fd);
                fd = -1;
            }
        } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            // No unnamed files here: a lister may see the new name, empty, for a moment before
            // it is locked, and leaves empty files alone.
            fd = cacheFileNames.create(folder.fd, O_RDWR | O_CLOEXEC, 0600, name);
            if (fd >= 0)
                ::flock(fd, LOCK_EX | LOCK_NB);
        }
        ::close(folder.fd);
        if (fd < 0)
            return std::unexpected(Error::FileWrite);
        return std::pair { folder.path / name, fd };
    }

    [[nodiscard]] base::Result<WavWriter, Error> writerOn(int fd, const AudioFormat& format)
    {
        int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return std::unexpected(Error::FileWrite);
        return WavWriter::fromDescriptor(own, format);
    }

    void removeCacheFile(const fs::path& path, int fd)
    {
        ::unlink(path.c_str());
        ::close(fd);
    }

} // namespace

RecordingFile::RecordingFile(fs::path path, int fd, WavWriter writer, const AudioFormat& format)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_writer(std::move(writer))
    , m_format(format)
{
}

RecordingFile::~RecordingFile()
{
    if (m_fd < 0)
        return;
    // Unreportable from a destructor; a file that did not close well stays to be offered next start.
    (void)finish();
    ::fsync(m_fd);
    ::close(m_fd);
}

base::Result<std::unique_ptr<RecordingFile>, Error> RecordingFile::create(const AudioFormat& format)
{
    auto [path, fd] = TV_TRY(makeCacheFile());
    auto writer = writerOn(fd, format);
    if (!writer) {
        removeCacheFile(path, fd);
        return std::unexpected(writer.error());
    }
    return std::unique_ptr<RecordingFile>(new RecordingFile(path, fd, std::move(*writer), format));
}

void RecordingFile::discard()
{
    if (m_fd < 0)
        return;
    m_writer.reset();
    removeCacheFile(m_path, m_fd);
    m_fd = -1;
}

std::string RecordingFile::lastErrorText() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastErrorText;
}

void RecordingFile::setErrorText(std::string text)
{
    std::lock_guard lock(m_errorMutex);
    m_lastErrorText = std::move(text);
}

bool RecordingFile::append(const std::int16_t* samples, std::size_t frames)
{
    if (!m_writer)
        return false;
    errno = 0;
    if (!m_writer->write(samples, frames)) {
        // A full disk (ENOSPC) and the file-size limit (EFBIG) end the recording alike; the
        // header stays current, so what was written saves whole.
        setErrorText(describe(errno));
        return false;
    }
    m_frames += frames;
    // Counted in frames rather than by a clock: sound arrives at its own pace, and what a cut
    // would lose is sound. It also keeps the save's final sync short however long the take ran.
    m_unflushedFrames += frames;
    if (m_unflushedFrames >= flushSeconds * m_format.sampleRate)
        flush();
    return true;
}

void RecordingFile::flush()
{
    m_unflushedFrames = 0;
    m_writer->updateHeader();
    ::fdatasync(m_fd);
    ++m_flushes;
}

base::Result<void, Error> RecordingFile::finish()
{
    if (!m_writer)
        return {};
    bool ok = m_writer->close();
    m_writer.reset();
    // After a short write (a full disk) libsndfile keeps reporting that error on close although
    // the header was kept current; what was written is still a good recording if it reads back.
    if (!ok && WavReader::open(m_path))
        ok = true;
    if (!ok)
        return std::unexpected(Error::FileWrite);
    return {};
}

base::Result<void, Error> RecordingFile::reopen()
{
    if (m_writer)
        return {};
    const auto file = TV_TRY(makeCacheFile());
    auto writer = writerOn(file.second, m_format);
    auto reader = WavReader::open(m_path);
    if (!writer || !reader) {
        removeCacheFile(file.first, file.second);
        return std::unexpected(Error::FileWrite);
    }
    std::vector<std::int16_t> buffer(8192 * m_format.channels);
    std::uint64_t copied = 0;
    while (true) {
        std::ptrdiff_t n = (*reader)->read(buffer.data(), 8192);
        errno = 0;
        if (n < 0 || (n > 0 && !writer->write(buffer.data(), static_cast<std::size_t>(n)))) {
            setErrorText(describe(errno));
            writer->close();
            removeCacheFile(file.first, file.second);
            return std::unexpected(Error::FileWrite);
        }
        if (n == 0)
            break;
        copied += static_cast<std::uint64_t>(n);
    }
    removeCacheFile(m_path, m_fd);
    m_path = file.first;
    m_fd = file.second;
    m_writer.emplace(std::move(*writer));
    m_frames = copied;
    flush();
    return {};
}

base::Result<void, Error> RecordingFile::saveTo(const fs::path& target, FileSave::Method method)
{
    if (!finish()) {
        setErrorText("The recording cannot be read back.");
        return std::unexpected(Error::FileNotSaved);
    }
    std::string reason;
    auto saved = FileSave::put(m_path, target, reason, method);
    setErrorText(saved ? std::string() : reason);
    return saved;
}

} // namespace tv::mci
