#include "AlsaBackend.h"
#include "SoundDevices.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tv::mci {

namespace {

    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;

    // The buffer of each stream; it moves a quarter of it at a time, as arecord and aplay do when
    // given no options, which keeps the cost near theirs. A shorter playback buffer also stalls
    // the start by seconds on a PulseAudio null sink.
    constexpr unsigned latencyUs = 500000;
    // An input that delivers nothing for this long, or that only overruns, has been lost: a sound
    // server that died can leave every read blocking, or every recovery succeeding, for ever.
    constexpr milliseconds captureSilenceLimit { 2000 };
    constexpr int recoveryLimit = 50;
    // An output that takes nothing for this long has been lost; more than the seconds a PulseAudio
    // null sink may take to start.
    constexpr milliseconds playbackStallLimit { 5000 };
    // What a pass that moved no frames waits before the next one, so that a device which wakes
    // poll() without having anything to move never makes the thread spin.
    constexpr milliseconds idlePause { 10 };

    int toTimeout(Clock::duration left)
    {
        auto ms = std::chrono::ceil<milliseconds>(left).count();
        return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60000));
    }

    class AlsaStream : public AudioStream {
    public:
        AlsaStream(snd_pcm_t* pcm, const AudioFormat& format, StreamEnded ended)
            : m_pcm(pcm)
            , m_format(format)
            , m_ended(std::move(ended))
            , m_stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        {
            snd_pcm_uframes_t buffer = 0;
            snd_pcm_uframes_t period = 0;
            if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || period == 0)
                period = format.sampleRate / 40;
            m_periodFrames = period;
            m_bufferFrames = std::max(buffer, period);
        }

        ~AlsaStream() override
        {
            stop();
            snd_pcm_close(m_pcm);
            if (m_stopEvent >= 0)
                ::close(m_stopEvent);
        }

        void stop() override
        {
            m_stopping = true;
            const std::uint64_t one = 1;
            (void)!::write(m_stopEvent, &one, sizeof one);
            if (m_thread.joinable())
                m_thread.join();
        }

        // Called once the stream is fully built; each derived class stops in its own destructor,
        // while its run() and members still exist.
        void begin()
        {
            m_thread = std::thread([this] { run(); });
        }

        StreamState state() const override { return m_state.load(); }
        Error failure() const override { return m_state.load() == StreamState::Failed ? Error::Hardware : Error::None; }
        std::string failureText() const override
        {
            std::lock_guard lock(m_textMutex);
            return m_failureText;
        }

    protected:
        enum class Wake { Ready, Stopped, TimedOut };

        snd_pcm_t* m_pcm;
        AudioFormat m_format;
        snd_pcm_uframes_t m_periodFrames = 1024;
        snd_pcm_uframes_t m_bufferFrames = 4096;

        virtual void run() = 0;

        // Sleeps until the PCM wants attention, stop() is called or `left` has passed.
        Wake wait(Clock::duration left)
        {
            const int count = std::max(snd_pcm_poll_descriptors_count(m_pcm), 0);
            m_fds.resize(static_cast<std::size_t>(count) + 1);
            const int filled
                = count > 0 ? snd_pcm_poll_descriptors(m_pcm, m_fds.data(), static_cast<unsigned>(count)) : 0;
            const auto used = static_cast<std::size_t>(std::max(filled, 0));
            m_fds[used] = { m_stopEvent, POLLIN, 0 };
            const int ready = ::poll(m_fds.data(), used + 1, toTimeout(left));
            if (m_fds[used].revents != 0 || m_stopping)
                return Wake::Stopped;
            if (ready == 0)
                return Wake::TimedOut;
            // Lets a plug-in turn its own descriptors' events into the PCM's and rearm them.
            unsigned short events = 0;
            snd_pcm_poll_descriptors_revents(m_pcm, m_fds.data(), static_cast<unsigned>(used), &events);
            return Wake::Ready;
        }

        // Sleeps for `time` unless stop() comes first; true when it did.
        bool pause(Clock::duration time)
        {
            pollfd fd { m_stopEvent, POLLIN, 0 };
            return ::poll(&fd, 1, toTimeout(time)) > 0 || m_stopping;
        }

        void finish(StreamState end, std::string text = {})
        {
            {
                std::lock_guard lock(m_textMutex);
                m_failureText = std::move(text);
            }
            m_state = end;
            if (!m_stopping && m_ended)
                m_ended();
        }

        static std::string deviceError(long error) { return snd_strerror(static_cast<int>(error)); }

        static bool isXrun(long error) { return error == -EPIPE || error == -ESTRPIPE; }

    private:
        StreamEnded m_ended;
        int m_stopEvent;
        std::atomic<bool> m_stopping { false };
        std::atomic<StreamState> m_state { StreamState::Running };
        mutable std::mutex m_textMutex;
        std::string m_failureText;
        std::vector<pollfd> m_fds;
        std::thread m_thread;
    };

    class AlsaCapture : public AlsaStream {
    public:
        AlsaCapture(snd_pcm_t* pcm, const AudioFormat& format, FrameSink sink, StreamEnded ended)
            : AlsaStream(pcm, format, std::move(ended))
            , m_sink(std::move(sink))
            , m_buffer(m_periodFrames * format.channels)
        {
        }
        ~AlsaCapture() override { stop(); }

    private:
        static constexpr long sinkFailed = -1000000;

        void run() override
        {
            auto lastSound = Clock::now();
            int recoveries = 0;
            for (;;) {
                const auto silent = Clock::now() - lastSound;
                if (silent >= captureSilenceLimit)
                    return finish(StreamState::Failed, "no sound arrived from the input for 2 seconds");
                const Wake wake = wait(captureSilenceLimit - silent);
                if (wake == Wake::Stopped)
                    return end();
                if (wake == Wake::TimedOut)
                    continue;
                const long got = readAvailable();
                if (got == sinkFailed)
                    return finish(StreamState::Failed);
                if (got > 0) {
                    lastSound = Clock::now();
                    recoveries = 0;
                    continue;
                }
                if (isXrun(got)) {
                    if (++recoveries >= recoveryLimit)
                        return finish(StreamState::Failed,
                            "the input overran " + std::to_string(recoveryLimit) + " times in a row without sound");
                    if (int error = snd_pcm_recover(m_pcm, static_cast<int>(got), 1); error < 0)
                        return finish(StreamState::Failed, deviceError(error));
                    // A capture that was prepared again runs only once it is started.
                    snd_pcm_start(m_pcm);
                } else if (got < 0 && got != -EAGAIN)
                    return finish(StreamState::Failed, deviceError(got));
                if (pause(idlePause))
                    return end();
            }
        }

        // Reads what the device holds, up to one buffer; the frames read, 0, or an error.
        long readAvailable()
        {
            long total = 0;
            while (static_cast<snd_pcm_uframes_t>(total) < m_bufferFrames) {
                const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_buffer.data(), m_periodFrames);
                if (n < 0)
                    return total > 0 ? total : n;
                if (n == 0)
                    break;
                if (!m_sink(m_buffer.data(), static_cast<std::size_t>(n)))
                    return sinkFailed;
                total += n;
                if (static_cast<snd_pcm_uframes_t>(n) < m_periodFrames)
                    break;
            }
            return total;
        }

        // On stop: keeps every frame the device captured up to now.
        void end()
        {
            snd_pcm_sframes_t held = snd_pcm_avail(m_pcm);
            held = std::min<snd_pcm_sframes_t>(held, static_cast<snd_pcm_sframes_t>(m_bufferFrames));
            while (held > 0) {
                const auto want = std::min(static_cast<snd_pcm_uframes_t>(held), m_periodFrames);
                const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_buffer.data(), want);
                if (n <= 0)
                    break;
                if (!m_sink(m_buffer.data(), static_cast<std::size_t>(n)))
                    return finish(StreamState::Failed);
                held -= n;
            }
            snd_pcm_drop(m_pcm);
            finish(StreamState::Finished);
        }

        FrameSink m_sink;
        std::vector<std::int16_t> m_buffer;
    };

    class AlsaPlayback : public AlsaStream {
    public:
        AlsaPlayback(snd_pcm_t* pcm, const AudioFormat& format, FrameSource source, StreamEnded ended)
            : AlsaStream(pcm, format, std::move(ended))
            , m_source(std::move(source))
        {
        }
        ~AlsaPlayback() override { stop(); }

    private:
        void run() override
        {
            std::vector<std::int16_t> buffer(m_periodFrames * m_format.channels);
            snd_pcm_uframes_t pending = 0;
            const std::int16_t* next = buffer.data();
            bool atEnd = false;
            auto lastMoved = Clock::now();
            int recoveries = 0;
            bool woken = false;
            for (;;) {
                if (pending == 0) {
                    if (atEnd)
                        return playOut();
                    const std::ptrdiff_t got = m_source(buffer.data(), m_periodFrames);
                    if (got < 0)
                        return fail("the sound file could not be read");
                    atEnd = static_cast<snd_pcm_uframes_t>(got) < m_periodFrames;
                    pending = static_cast<snd_pcm_uframes_t>(got);
                    next = buffer.data();
                    continue;
                }
                const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, next, pending);
                if (n > 0) {
                    next += static_cast<std::size_t>(n) * m_format.channels;
                    pending -= static_cast<snd_pcm_uframes_t>(n);
                    lastMoved = Clock::now();
                    recoveries = 0;
                    woken = false;
                    continue;
                }
                if (isXrun(n)) {
                    if (++recoveries >= recoveryLimit)
                        return fail("the output failed " + std::to_string(recoveryLimit) + " times in a row");
                    if (int error = snd_pcm_recover(m_pcm, static_cast<int>(n), 1); error < 0)
                        return fail(deviceError(error));
                    if (pause(idlePause))
                        return stopped();
                    continue;
                }
                if (n < 0 && n != -EAGAIN)
                    return fail(deviceError(n));
                if (woken && pause(idlePause))
                    return stopped();
                const auto stalled = Clock::now() - lastMoved;
                if (stalled >= playbackStallLimit)
                    return fail("the output took no sound for 5 seconds");
                const Wake wake = wait(playbackStallLimit - stalled);
                if (wake == Wake::Stopped)
                    return stopped();
                woken = wake == Wake::Ready;
            }
        }

        // Everything was written: waits, still open to stop(), until the device is about to run
        // dry, then lets it drain the rest.
        void playOut()
        {
            if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED)
                snd_pcm_start(m_pcm);
            const auto deadline = Clock::now() + milliseconds(latencyUs / 1000) + playbackStallLimit;
            for (;;) {
                snd_pcm_sframes_t delay = 0;
                if (snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(m_pcm, &delay) < 0
                    || delay <= static_cast<snd_pcm_sframes_t>(m_periodFrames))
                    break;
                if (Clock::now() >= deadline)
                    return fail("the output stopped playing");
                const auto left = milliseconds((delay - static_cast<snd_pcm_sframes_t>(m_periodFrames)) * 1000
                    / static_cast<snd_pcm_sframes_t>(m_format.sampleRate));
                if (pause(std::clamp(left, idlePause, milliseconds(100))))
                    return stopped();
            }
            snd_pcm_nonblock(m_pcm, 0);
            snd_pcm_drain(m_pcm);
            finish(StreamState::Finished);
        }

        void stopped()
        {
            snd_pcm_drop(m_pcm);
            finish(StreamState::Finished);
        }

        void fail(std::string text)
        {
            snd_pcm_drop(m_pcm);
            finish(StreamState::Failed, std::move(text));
        }

        FrameSource m_source;
    };

    // While a PCM opens on this thread, what libasound says about it goes here instead of stderr.
    thread_local std::string* alsaSays = nullptr;

    void takeAlsaText(const char* file, int line, const char* function, int error, const char* format, ...)
    {
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        if (alsaSays) {
            // The first sentence names the cause; what follows only repeats it from further up.
            if (alsaSays->empty())
                *alsaSays = error ? std::string(text) + ": " + snd_strerror(error) : std::string(text);
            return;
        }
        // Another thread's message meanwhile is printed as libasound prints it.
        std::fprintf(stderr, "ALSA lib %s:%i:(%s) %s%s%s\n", file, line, function, text, error ? ": " : "",
            error ? snd_strerror(error) : "");
    }

    // `why` receives libasound's own words for a failure, or its sentence for the error number.
    snd_pcm_t* openPcm(snd_pcm_stream_t direction, const AudioFormat& format, int* error, std::string* why)
    {
        snd_pcm_t* pcm = nullptr;
        const std::string device = direction == SND_PCM_STREAM_CAPTURE ? soundDevice() : std::string("default");
        why->clear();
        alsaSays = why;
        snd_lib_error_set_handler(&takeAlsaText);
        *error = snd_pcm_open(&pcm, device.c_str(), direction, SND_PCM_NONBLOCK);
        if (*error >= 0) {
            *error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                format.sampleRate, 1, latencyUs);
            if (*error < 0) {
                snd_pcm_close(pcm);
                pcm = nullptr;
            }
        }
        snd_lib_error_set_handler(nullptr);
        alsaSays = nullptr;
        if (!pcm && why->empty())
            *why = snd_strerror(*error);
        return pcm;
    }

} // namespace

std::expected<std::unique_ptr<AudioStream>, Error> AlsaBackend::startCapture(
    const AudioFormat& format, FrameSink sink, StreamEnded ended)
{
    int error = 0;
    snd_pcm_t* pcm = openPcm(SND_PCM_STREAM_CAPTURE, format, &error, &m_startFailure);
    if (!pcm)
        return std::unexpected(error == -EBUSY ? Error::WaveInputsInUse : Error::WaveInputsUnsuitable);
    // Start here rather than on the first read, so an input that cannot run is reported by "record".
    error = snd_pcm_prepare(pcm);
    if (error >= 0)
        error = snd_pcm_start(pcm);
    if (error < 0) {
        m_startFailure = snd_strerror(error);
        snd_pcm_close(pcm);
        return std::unexpected(Error::Hardware);
    }
    auto stream = std::make_unique<AlsaCapture>(pcm, format, std::move(sink), std::move(ended));
    stream->begin();
    return stream;
}

std::expected<std::unique_ptr<AudioStream>, Error> AlsaBackend::startPlayback(
    const AudioFormat& format, FrameSource source, StreamEnded ended)
{
    int error = 0;
    snd_pcm_t* pcm = openPcm(SND_PCM_STREAM_PLAYBACK, format, &error, &m_startFailure);
    if (!pcm)
        return std::unexpected(error == -EBUSY ? Error::WaveOutputsInUse : Error::WaveOutputsUnsuitable);
    auto stream = std::make_unique<AlsaPlayback>(pcm, format, std::move(source), std::move(ended));
    stream->begin();
    return stream;
}

} // namespace tv::mci
