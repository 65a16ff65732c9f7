// A WAV file opened for playback ("open \"path\" type waveaudio alias voice1"). "play" starts a
// playback stream from the current position (from the start once the end was reached).
#pragma once

#include "Device.h"
#include "WavReader.h"
#include "base/Result.h"

#include <atomic>
#include <memory>

namespace tv::mci {

class PlaybackDevice : public Device {
public:
    // `ended` is told when a playback's stream ends by itself (the file's end, or a failure).
    [[nodiscard]] static base::Result<std::unique_ptr<PlaybackDevice>, Error> open(
        AudioBackend& backend, const std::filesystem::path& path, StreamEnded ended);
    ~PlaybackDevice() override;

    [[nodiscard]] base::Result<void, Error> play() override;
    [[nodiscard]] base::Result<void, Error> stop() override;

    std::string mode() override;
    std::uint64_t lengthFrames() const override { return m_reader->frames(); }
    std::uint64_t positionFrames() const override { return m_position.load(); }
    std::uint64_t bytesOf(std::uint64_t frames) const override;
    AudioFormat format() const override { return m_reader->format(); }
    unsigned bitsPerSample() const override { return m_reader->bitsPerSample(); }
    std::string failureText() const override { return m_failureText; }

private:
    PlaybackDevice(AudioBackend& backend, std::unique_ptr<WavReader> reader, StreamEnded ended);
    void collectEnd();
    void endStream();

    AudioBackend& m_backend;
    StreamEnded m_ended;
    std::unique_ptr<WavReader> m_reader;
    std::unique_ptr<AudioStream> m_stream;
    std::atomic<std::uint64_t> m_position { 0 };
    Error m_failure = Error::None;
    std::string m_failureText;
};

} // namespace tv::mci
