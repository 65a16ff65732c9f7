#include "RecordingFile.h"

#include "WavReader.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    constexpr std::uint64_t writeBackBytes = 4 << 20;

    mode_t fileMode()
    {
        // umask can only be read by setting it; files are made rarely enough for the swap to be safe.
        mode_t mask = ::umask(022);
        ::umask(mask);
        return 0666 & ~mask;
    }

    std::string randomSuffix()
    {
        static thread_local std::mt19937 random(std::random_device {}());
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string suffix;
        for (int i = 0; i < 8; ++i)
            suffix += letters[random() % (sizeof letters - 1)];
        return suffix;
    }

    bool writeAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    bool copyContents(const fs::path& from, int to)
    {
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;
        std::vector<char> buffer(1 << 20);
        bool ok = true;
        while (true) {
            ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            if (!writeAll(to, buffer.data(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        ::close(in);
        return ok;
    }

    void syncFolder(const fs::path& folder)
    {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    // A new file in the cache folder, opened for writing, with the mode a saved file should have.
    std::expected<std::pair<fs::path, int>, Error> makeCacheFile()
    {
        std::error_code error;
        fs::path folder = RecordingFile::cacheFolder();
        fs::create_directories(folder, error);
        if (error)
            return std::unexpected(Error::FileWrite);
        std::string name = (folder / "recording-XXXXXX.wav").string();
        int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
        if (fd < 0)
            return std::unexpected(Error::FileWrite);
        ::fchmod(fd, fileMode());
        return std::pair { fs::path(name), fd };
    }

} // namespace

fs::path RecordingFile::cacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return fs::path(cache) / "tonvale";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "/tmp";
    }
    return fs::path(home) / ".cache" / "tonvale";
}

RecordingFile::RecordingFile(fs::path path, int fd, WavWriter writer, const AudioFormat& format)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_writer(std::move(writer))
    , m_format(format)
{
}

RecordingFile::~RecordingFile()
{
    m_writer.reset();
    ::unlink(m_path.c_str());
}

std::expected<std::unique_ptr<RecordingFile>, Error> RecordingFile::create(const AudioFormat& format)
{
    auto file = makeCacheFile();
    if (!file)
        return std::unexpected(file.error());
    auto writer = WavWriter::fromDescriptor(file->second, format);
    if (!writer) {
        ::unlink(file->first.c_str());
        return std::unexpected(writer.error());
    }
    return std::unique_ptr<RecordingFile>(new RecordingFile(file->first, file->second, std::move(*writer), format));
}

bool RecordingFile::append(const std::int16_t* samples, std::size_t frames)
{
    if (!m_writer || !m_writer->write(samples, frames))
        return false;
    m_frames += frames;
    // Start the write-back of what has piled up, so the fsync of a save has little left to do
    // and a save stays quick however long the recording ran.
    m_unsyncedBytes += frames * m_format.bytesPerFrame();
    if (m_unsyncedBytes >= writeBackBytes) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_unsyncedBytes = 0;
    }
    return true;
}

Error RecordingFile::finish()
{
    if (!m_writer)
        return Error::None;
    bool ok = m_writer->close();
    m_writer.reset();
    m_fd = -1;
    // After a short write (a full disk) libsndfile keeps reporting that error on close although
    // the header was kept current; what was written is still a good recording if it reads back.
    if (!ok && WavReader::open(m_path))
        ok = true;
    return ok ? Error::None : Error::FileWrite;
}

Error RecordingFile::reopen()
{
    if (m_writer)
        return Error::None;
    auto file = makeCacheFile();
    if (!file)
        return file.error();
    auto writer = WavWriter::fromDescriptor(file->second, m_format);
    auto reader = WavReader::open(m_path);
    if (!writer || !reader) {
        ::unlink(file->first.c_str());
        return Error::FileWrite;
    }
    std::vector<std::int16_t> buffer(8192 * m_format.channels);
    std::uint64_t copied = 0;
    while (true) {
        std::ptrdiff_t n = (*reader)->read(buffer.data(), 8192);
        if (n < 0 || (n > 0 && !writer->write(buffer.data(), static_cast<std::size_t>(n)))) {
            ::unlink(file->first.c_str());
            return Error::FileWrite;
        }
        if (n == 0)
            break;
        copied += static_cast<std::uint64_t>(n);
    }
    ::unlink(m_path.c_str());
    m_path = file->first;
    m_fd = file->second;
    m_writer.emplace(std::move(*writer));
    m_frames = copied;
    return Error::None;
}

Error RecordingFile::saveTo(const fs::path& requested)
{
    if (Error error = finish(); error != Error::None)
        return Error::FileNotSaved;
    std::error_code error;
    fs::path target = fs::absolute(requested, error);
    if (error || !target.has_filename())
        return Error::FileNotSaved;
    const fs::path folder = target.parent_path();
    std::string hidden(1, '.');
    hidden.append(target.filename().string()).append(1, '.');

    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path temporary = folder / (hidden + randomSuffix());
        if (::link(m_path.c_str(), temporary.c_str()) == 0) {
            bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
            // rename() leaves both names when they already were links to one file.
            ::unlink(temporary.c_str());
            if (!renamed)
                return Error::FileNotSaved;
            syncFolder(folder);
            return Error::None;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
            return Error::FileNotSaved;
        break;
    }

    // Another file system: copy into a temporary file beside the target, then rename it over.
    std::string temporary = (folder / (hidden + "XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Error::FileNotSaved;
    ::fchmod(fd, fileMode());
    bool ok = copyContents(m_path, fd) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Error::FileNotSaved;
    }
    syncFolder(folder);
    return Error::None;
}

} // namespace tv::mci
