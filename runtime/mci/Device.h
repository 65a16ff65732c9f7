// An open device of the service, found by its alias: a recording (CaptureDevice) or a WAV file
// for playback (PlaybackDevice). Lengths and positions are in frames; the service turns them into
// the device's time format. A stream failure is kept until it is reported: "status mode" then
// replies "not ready" and "stop" returns the failure.
#pragma once

#include "AudioBackend.h"
#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tv::mci {

enum class TimeFormat { Milliseconds, Bytes, Samples };

class Device {
public:
    virtual ~Device() = default;

    [[nodiscard]] virtual base::Result<void, Error> record() { return std::unexpected(Error::UnsupportedFunction); }
    [[nodiscard]] virtual base::Result<void, Error> play() { return std::unexpected(Error::UnsupportedFunction); }
    [[nodiscard]] virtual base::Result<void, Error> stop() = 0;
    [[nodiscard]] virtual base::Result<void, Error> save(const std::filesystem::path&)
    {
        return std::unexpected(Error::UnsupportedFunction);
    }

    virtual std::string mode() = 0;
    virtual std::uint64_t lengthFrames() const = 0;
    virtual std::uint64_t positionFrames() const = 0;
    // The bytes of sound data that `frames` frames take in the device's file.
    virtual std::uint64_t bytesOf(std::uint64_t frames) const = 0;
    virtual AudioFormat format() const = 0;
    virtual unsigned bitsPerSample() const { return 16; }
    // Why the device failed or the last save did not succeed, in words for the user ("No space
    // left on device"); empty while nothing went wrong. Replied by "status A error".
    virtual std::string failureText() const { return {}; }
    // Milliseconds since the recording's input last delivered frames; 0 when not recording.
    // Replied by "status A idle".
    virtual std::uint64_t idleMilliseconds() const { return 0; }
    // The loudest sample magnitude (0 to 32768) the recording kept since last asked, and the
    // samples at full scale since last asked; 0 when not recording. Replied by "status A level"
    // and "status A clipped", and with the idle time by "status A meter", which a level meter
    // asks many times a second.
    virtual std::uint32_t takePeak() { return 0; }
    virtual std::uint32_t takeClipped() { return 0; }
    // "close": the device is closed on purpose. A recording removes its cache file then; one
    // that merely goes with the program keeps it for the next start.
    virtual void close() { }

    TimeFormat timeFormat = TimeFormat::Milliseconds;
};

} // namespace tv::mci
