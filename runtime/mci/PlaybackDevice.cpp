/*
 * Plays an opened WAV file by giving the back end a callback that pulls frames from the reader and
 * moves an atomic position on. A stream that ends by itself is only noticed later: play(), stop()
 * and mode() first collect its outcome, keep any failure and drop the stream. The callback holds
 * raw pointers into this object, so the destructor ends the stream before the members go.
 */
#include "PlaybackDevice.h"
#include "base/Result.h"

namespace tv::mci {

PlaybackDevice::PlaybackDevice(AudioBackend& backend, std::unique_ptr<WavReader> reader, StreamEnded ended)
    : m_backend(backend)
    , m_ended(std::move(ended))
    , m_reader(std::move(reader))
{
}

PlaybackDevice::~PlaybackDevice()
{
    endStream();
}

base::Result<std::unique_ptr<PlaybackDevice>, Error> PlaybackDevice::open(
    AudioBackend& backend, const std::filesystem::path& path, StreamEnded ended)
{
    auto reader = TV_TRY(WavReader::open(path));
    return std::unique_ptr<PlaybackDevice>(new PlaybackDevice(backend, std::move(reader), std::move(ended)));
}

std::uint64_t PlaybackDevice::bytesOf(std::uint64_t frames) const
{
    const std::uint64_t total = m_reader->frames();
    // Also covers an empty file: with a total of 0 this is true for any count, so the division
    // below never sees 0. Otherwise 1000 of 4000 frames in 2000 data bytes give 500.
    if (frames >= total)
        return m_reader->dataBytes();
    // Compressed data has no fixed frame size; scale by the share of the file.
    return static_cast<std::uint64_t>(static_cast<long double>(m_reader->dataBytes()) * frames / total);
}

void PlaybackDevice::endStream()
{
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
}

void PlaybackDevice::collectEnd()
{
    if (!m_stream || m_stream->state() == StreamState::Running)
        return;
    // Copied out now, because endStream() destroys the stream that holds the reason.
    if (m_stream->state() == StreamState::Failed) {
        m_failure = m_stream->failure();
        m_failureText = m_stream->failureText();
    }
    endStream();
}

base::Result<void, Error> PlaybackDevice::play()
{
    // Without this, a stream that had already ended would pass for one still playing, and nothing
    // would start.
    collectEnd();
    if (m_stream)
        return {};
    m_failure = Error::None;
    m_failureText.clear();
    if (m_position.load() >= m_reader->frames()) {
        if (!m_reader->seek(0))
            return std::unexpected(Error::FileRead);
        m_position = 0;
    }
    WavReader* reader = m_reader.get();
    std::atomic<std::uint64_t>* position = &m_position;
    auto stream = m_backend.startPlayback(
        m_reader->format(),
        [reader, position](std::int16_t* samples, std::size_t frames) {
            std::ptrdiff_t n = reader->read(samples, frames);
            if (n > 0)
                *position += static_cast<std::uint64_t>(n);
            return n;
        },
        m_ended);
    if (!stream)
        return std::unexpected(stream.error());
    m_stream = std::move(*stream);
    return {};
}

base::Result<void, Error> PlaybackDevice::stop()
{
    collectEnd();
    endStream();
    // A failure is returned once and then cleared, so a second stop() succeeds; its text stays
    // until the next play().
    const Error failure = m_failure;
    m_failure = Error::None;
    if (failure != Error::None)
        return std::unexpected(failure);
    return {};
}

std::string PlaybackDevice::mode()
{
    collectEnd();
    if (m_stream)
        return "playing";
    return m_failure == Error::None ? "stopped" : "not ready";
}

} // namespace tv::mci
