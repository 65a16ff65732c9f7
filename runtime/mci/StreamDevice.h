// One ALSA stream and the thread that moves its sound, held once for capture and playback. The
// PCM is opened non-blocking; the thread sleeps in poll() on the PCM's descriptors and a stop
// event, recovers over- and underruns with a pause between tries, and ends the stream as Failed
// with the reason in words when the PCM fails for good, its recoveries keep failing or, where its
// direction sets a limit, it moves no frame for longer than that. A derived stream supplies only
// its work per wake-up and what it keeps on stop.
#pragma once

#include "AudioBackend.h"
#include "base/Result.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tv::mci {

class StreamDevice : public AudioStream {
public:
    using Clock = std::chrono::steady_clock;

    // When a stream counts as lost, and the words its failure then gives.
    struct Watchdog {
        // No frame moved for this long ends the stream; none for a capture, whose input may
        // pause for any time (a server under load, a network source) and then go on.
        std::optional<std::chrono::milliseconds> idleLimit;
        std::string idleText;
        // recoveryLimit over- or underruns in a row.
        std::string xrunText;
    };

    static constexpr int recoveryLimit = 50;
    // The buffer of a playback; it moves a quarter of it at a time, as aplay does when given no
    // options, which keeps the cost near its own. A shorter buffer also stalls the start by
    // seconds on a PulseAudio null sink.
    static constexpr unsigned latencyUs = 500000;
    // The buffer of a capture, read a quarter at a time: a recorder needs no short latency, so
    // its thread (and the sound server's, woken by each read) wakes half as often as with the
    // playback's, while the level it measures still changes four times a second.
    static constexpr unsigned captureLatencyUs = 1000000;

    // Opens the PCM of `direction` ("default", or the chosen input for a capture), builds a
    // `Stream` on it from `args` and starts its thread. A capture is started here rather than on
    // its first read, so that an input that cannot run is reported at once. When that fails,
    // `why` receives libasound's own words for it.
    template<class Stream, class... Args>
    [[nodiscard]] static base::Result<std::unique_ptr<AudioStream>, Error> start(
        snd_pcm_stream_t direction, const AudioFormat& format, std::string& why, Args&&... args)
    {
        auto pcm = TV_TRY(open(direction, format, why));
        auto stream = std::make_unique<Stream>(pcm, format, std::forward<Args>(args)...);
        stream->begin();
        return stream;
    }

    ~StreamDevice() override;

    void stop() override;
    StreamState state() const override { return m_state.load(); }
    Error failure() const override;
    std::string failureText() const override;
    std::chrono::milliseconds idleTime() const override;

protected:
    // What transfer() returns once it has ended the stream itself.
    static constexpr long done = std::numeric_limits<long>::min();
    // What a pass that moved no frames waits before the next one, so that a device which wakes
    // poll() without having anything to move never makes the thread spin.
    static constexpr std::chrono::milliseconds idlePause { 10 };
    // How often a stream without an idle limit asks its PCM while no frames move.
    static constexpr std::chrono::milliseconds recheck { 1000 };

    StreamDevice(snd_pcm_t* pcm, const AudioFormat& format, StreamEnded ended, Watchdog watchdog);

    // Moves what the PCM is ready for on the stream's thread: at the start and whenever poll()
    // wakes it. Returns the frames moved, 0 or -EAGAIN when the PCM had nothing to move, an ALSA
    // error, or `done` after calling finish(), fail() or stopped().
    virtual long transfer() = 0;
    // On stop: hands on what the PCM still holds; false when that failed.
    virtual bool keepHeld() { return true; }

    // Frames moved just now: idleTime() counts from here. run() says so after each transfer()
    // that moved frames; a transfer may say so earlier, before it hands them on.
    void markMoved();
    // Sleeps for `time` unless stop() comes first; true when it did.
    bool pause(Clock::duration time);
    void finish(StreamState end, std::string text = {});
    void fail(std::string text);
    void stopped();
    static std::string deviceError(long error);

    snd_pcm_t* const m_pcm;
    const AudioFormat m_format;
    snd_pcm_uframes_t m_periodFrames = 1024;
    snd_pcm_uframes_t m_bufferFrames = 4096;

private:
    enum class Wake { Ready, Stopped, TimedOut };

    [[nodiscard]] static base::Result<snd_pcm_t*, Error> open(
        snd_pcm_stream_t direction, const AudioFormat& format, std::string& why);
    // Called once the derived stream is fully built; each derived class stops in its own
    // destructor, while its transfer() and members still exist.
    void begin();
    void run();
    // Sleeps until the PCM wants attention, stop() is called or `left` has passed.
    Wake wait(Clock::duration left);

    const Watchdog m_watchdog;
    StreamEnded m_ended;
    int m_stopEvent;
    std::atomic<bool> m_stopping { false };
    std::atomic<StreamState> m_state { StreamState::Running };
    std::atomic<Clock::rep> m_lastMoved;
    mutable std::mutex m_textMutex;
    std::string m_failureText;
    std::vector<pollfd> m_fds;
    std::thread m_thread;
};

} // namespace tv::mci
