/*
 * Runs one recording. The back end's capture stream hands blocks of samples to a callback, which
 * appends them to the recording file, measures their level and raises the block signal. A stream
 * that fails by itself stays in place until a later call collects it: its error and text are then
 * kept in the device and the stream is ended. Because the callback works on the file and the level
 * meter through plain pointers, the stream is stopped before the file is saved or discarded.
 */
#include "CaptureDevice.h"
#include "base/Result.h"

namespace tv::mci {

CaptureDevice::CaptureDevice(
    AudioBackend& backend, std::unique_ptr<RecordingFile> file, StreamEnded ended, BlockSignal& blocks)
    : m_backend(backend)
    , m_ended(std::move(ended))
    , m_blocks(blocks)
    , m_file(std::move(file))
{
}

// Stops the stream while the members its callback points to still exist. Unlike close(), it does
// not call discard() on the file.
CaptureDevice::~CaptureDevice()
{
    endStream();
}

base::Result<std::unique_ptr<CaptureDevice>, Error> CaptureDevice::create(
    AudioBackend& backend, StreamEnded ended, BlockSignal& blocks)
{
    auto file = TV_TRY(RecordingFile::create(defaultFormat));
    return std::unique_ptr<CaptureDevice>(new CaptureDevice(backend, std::move(file), std::move(ended), blocks));
}

void CaptureDevice::endStream()
{
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
}

void CaptureDevice::collectFailure()
{
    if (m_stream && m_stream->state() == StreamState::Failed) {
        m_failure = m_stream->failure();
        m_failureText = m_stream->failureText();
        // A stream without words of its own may have ended because append() failed, so the file's
        // last error is used.
        if (m_failureText.empty())
            m_failureText = m_file->lastErrorText();
        endStream();
    }
}

base::Result<void, Error> CaptureDevice::record()
{
    // Collecting first lets a new recording replace a failed stream, while a running one makes
    // this call do nothing.
    collectFailure();
    if (m_stream)
        return {};
    m_failure = Error::None;
    m_failureText.clear();
    TV_TRY(m_file->reopen());
    RecordingFile* file = m_file.get();
    InputLevel* level = &m_level;
    BlockSignal* blocks = &m_blocks;
    auto stream = m_backend.startCapture(
        defaultFormat,
        [file, level, blocks](const std::int16_t* samples, std::size_t frames) {
            // Returning false for a failed append skips both the measuring and the signal for that
            // block.
            if (!file->append(samples, frames))
                return false;
            // Samples are counted, not frames: 100 frames of 2 channels are 200 samples.
            blocks->raise(level->take(samples, frames * defaultFormat.channels));
            return true;
        },
        m_ended);
    if (!stream) {
        m_failureText = m_backend.startFailureText();
        return std::unexpected(stream.error());
    }
    m_stream = std::move(*stream);
    return {};
}

base::Result<void, Error> CaptureDevice::stop()
{
    collectFailure();
    endStream();
    // The error is handed out once and then cleared, but m_failureText stays, so the reason can
    // still be asked for until the next record().
    const Error failure = m_failure;
    m_failure = Error::None;
    if (failure != Error::None)
        return std::unexpected(failure);
    return {};
}

base::Result<void, Error> CaptureDevice::save(const std::filesystem::path& target)
{
    collectFailure();
    endStream();
    return m_file->saveTo(target);
}

void CaptureDevice::close()
{
    endStream();
    m_file->discard();
}

std::string CaptureDevice::failureText() const
{
    if (!m_failureText.empty())
        return m_failureText;
    return m_file->lastErrorText();
}

std::uint64_t CaptureDevice::idleMilliseconds() const
{
    if (!m_stream || m_stream->state() != StreamState::Running)
        return 0;
    return static_cast<std::uint64_t>(m_stream->idleTime().count());
}

std::string CaptureDevice::mode()
{
    collectFailure();
    if (m_stream)
        return "recording";
    return m_failure == Error::None ? "stopped" : "not ready";
}

} // namespace tv::mci
