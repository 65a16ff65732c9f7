// A new waveaudio recording ("open new type waveaudio alias capture"): the recording file in the
// cache folder and, while recording, a capture stream of the back end appending to it.
#pragma once

#include "BlockSignal.h"
#include "Device.h"
#include "InputLevel.h"
#include "RecordingFile.h"
#include "base/Result.h"

#include <memory>

namespace tv::mci {

class CaptureDevice : public Device {
public:
    // The default recording format: 44100 Hz, 16-bit, 2 channels.
    static constexpr AudioFormat defaultFormat { 44100, 2 };

    // `ended` is told when a recording's stream fails by itself; `blocks` (which outlives the
    // device) is raised after every block written and measured.
    [[nodiscard]] static base::Result<std::unique_ptr<CaptureDevice>, Error> create(
        AudioBackend& backend, StreamEnded ended, BlockSignal& blocks);
    ~CaptureDevice() override;

    [[nodiscard]] base::Result<void, Error> record() override;
    [[nodiscard]] base::Result<void, Error> stop() override;
    [[nodiscard]] base::Result<void, Error> save(const std::filesystem::path& target) override;

    std::string mode() override;
    std::uint64_t lengthFrames() const override { return m_file->frames(); }
    std::uint64_t positionFrames() const override { return m_file->frames(); }
    std::uint64_t bytesOf(std::uint64_t frames) const override { return frames * defaultFormat.bytesPerFrame(); }
    AudioFormat format() const override { return defaultFormat; }
    std::string failureText() const override;
    std::uint64_t idleMilliseconds() const override;
    std::uint32_t takePeak() override { return m_level.takePeak(); }
    std::uint32_t takeClipped() override { return m_level.takeClipped(); }
    void close() override;

private:
    CaptureDevice(AudioBackend& backend, std::unique_ptr<RecordingFile> file, StreamEnded ended, BlockSignal& blocks);
    // Ends a stream that has failed, keeping its error for the next report.
    void collectFailure();
    void endStream();

    AudioBackend& m_backend;
    StreamEnded m_ended;
    BlockSignal& m_blocks;
    std::unique_ptr<RecordingFile> m_file;
    std::unique_ptr<AudioStream> m_stream;
    Error m_failure = Error::None;
    std::string m_failureText;
    InputLevel m_level;
};

} // namespace tv::mci
