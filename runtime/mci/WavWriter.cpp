/*
 * Writes 16-bit samples to a WAV file through libsndfile. Both factories end in fromDescriptor(),
 * which sets the header options before any frame is written. A writer is the only owner of its
 * SNDFILE, and a null handle marks one that was closed or moved from: write() and updateHeader()
 * then return false.
 */
#include "WavWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>
#include <utility>

namespace tv::mci {

namespace {

    [[nodiscard]] base::Result<WavWriter, Error> failed(SNDFILE* file)
    {
        if (file)
            sf_close(file);
        return std::unexpected(Error::FileWrite);
    }

} // namespace

WavWriter::WavWriter(SNDFILE* file, const AudioFormat& format)
    : m_file(file)
    , m_format(format)
{
}

base::Result<WavWriter, Error> WavWriter::fromDescriptor(int fd, const AudioFormat& format)
{
    SF_INFO info {};
    info.samplerate = static_cast<int>(format.sampleRate);
    info.channels = static_cast<int>(format.channels);
    // Starts as RF64; the downgrade option below lets libsndfile turn the header into plain RIFF
    // at the close if the sizes fit.
    info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file)
        return std::unexpected(Error::FileWrite);
    // Set before the first frame is written. The header is not rewritten after each write: that
    // costs a seek and a write every time, and the owner updates it when it syncs the file.
    if (sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE) != SF_TRUE)
        return failed(file);
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_FALSE);
    return WavWriter(file, format);
}

base::Result<WavWriter, Error> WavWriter::create(const std::filesystem::path& path, const AudioFormat& format)
{
    // An existing file at this path is emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(Error::FileWrite);
    return fromDescriptor(fd, format);
}

WavWriter::WavWriter(WavWriter&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr))
    , m_format(other.m_format)
{
}

WavWriter& WavWriter::operator=(WavWriter&& other) noexcept
{
    if (this != &other) {
        // Finishes the file held so far before taking over the other one. Its result is dropped
        // here, so a caller who needs it calls close() first.
        close();
        m_file = std::exchange(other.m_file, nullptr);
        m_format = other.m_format;
    }
    return *this;
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::write(const std::int16_t* samples, std::size_t frames)
{
    if (!m_file)
        return false;
    auto count = static_cast<sf_count_t>(frames);
    // A partial write counts as failed too.
    return sf_writef_short(m_file, samples, count) == count;
}

bool WavWriter::updateHeader()
{
    if (!m_file)
        return false;
    sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    return sf_error(m_file) == SF_ERR_NO_ERROR;
}

bool WavWriter::close()
{
    if (!m_file)
        return true;
    sf_write_sync(m_file);
    bool ok = sf_error(m_file) == SF_ERR_NO_ERROR;
    // sf_close() stands first in the expression so that it runs even after a failed sync. Clearing
    // the handle then makes a second close(), such as the destructor's, do nothing and return
    // true.
    ok = sf_close(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

} // namespace tv::mci
