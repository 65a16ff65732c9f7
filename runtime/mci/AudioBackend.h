// What a sound back end offers the devices: a capture that hands 16-bit interleaved frames to a
// sink, and a playback that pulls them from a source, each running until stopped (or, for
// playback, until the source is empty). The real back end does its I/O on a thread of its own
// per stream; the simulated one moves on when its simulated time is advanced. A stream that ends
// by itself (its source ran out, or it failed) says so through its StreamEnded callback.
#pragma once

#include "MciError.h"
#include "base/Result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tv::mci {

struct AudioFormat {
    unsigned sampleRate = 44100;
    unsigned channels = 2;

    constexpr unsigned bytesPerFrame() const { return channels * 2; }
    bool operator==(const AudioFormat&) const = default;
};

// Returns false when the frames could not be kept (disk full): the capture then fails.
using FrameSink = std::function<bool(const std::int16_t* samples, std::size_t frames)>;
// Fills up to `frames` frames and returns how many; fewer means the end. -1 is a read error.
using FrameSource = std::function<std::ptrdiff_t(std::int16_t* samples, std::size_t frames)>;
// Called once, from any thread, when a stream leaves Running by itself; never after stop() began.
using StreamEnded = std::function<void()>;

enum class StreamState { Running, Finished, Failed };

class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Ends the I/O and waits for it; the sink or source is not called after this returns. A
    // capture first hands its sink every frame the device already holds.
    virtual void stop() = 0;
    virtual StreamState state() const = 0;
    // Why the stream failed (Error::None unless state() is Failed).
    virtual Error failure() const = 0;
    // The failure in words (the device's own error text where it has one); empty while running.
    virtual std::string failureText() const { return {}; }
    // How long the stream has moved no frames: about one block of the device while sound flows,
    // more while its input stalls.
    virtual std::chrono::milliseconds idleTime() const { return {}; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    [[nodiscard]] virtual base::Result<std::unique_ptr<AudioStream>, Error> startCapture(
        const AudioFormat& format, FrameSink sink, StreamEnded ended)
        = 0;
    [[nodiscard]] virtual base::Result<std::unique_ptr<AudioStream>, Error> startPlayback(
        const AudioFormat& format, FrameSource source, StreamEnded ended)
        = 0;
    // Why the last start failed, in the device's own words ("Unknown PCM mic"); empty when it
    // gave none.
    virtual std::string startFailureText() const { return {}; }
    // Told of every command the service ran, with its result.
    virtual void commandSent(std::string_view, std::uint32_t) { }
};

} // namespace tv::mci
