#include "AlsaBackend.h"
#include "StreamDevice.h"
#include "base/Result.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tv::mci {

namespace {

    using std::chrono::milliseconds;

    class AlsaCapture : public StreamDevice {
    public:
        AlsaCapture(snd_pcm_t* pcm, const AudioFormat& format, FrameSink sink, StreamEnded ended)
            : StreamDevice(pcm, format, std::move(ended),
                { std::nullopt, {},
                    "the input overran " + std::to_string(recoveryLimit) + " times in a row without sound" })
            , m_sink(std::move(sink))
            , m_buffer(m_bufferFrames * format.channels)
        {
        }
        ~AlsaCapture() override { stop(); }

    private:
        // Reads all the device holds in one call, so that each wake-up costs one read and one
        // write to the file however the frames arrived.
        long transfer() override
        {
            const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_buffer.data(), m_bufferFrames);
            if (n <= 0)
                return n;
            if (!m_sink(m_buffer.data(), static_cast<std::size_t>(n))) {
                finish(StreamState::Failed);
                return done;
            }
            return n;
        }

        // Keeps every frame the device captured up to the stop.
        bool keepHeld() override
        {
            snd_pcm_sframes_t held = snd_pcm_avail(m_pcm);
            held = std::min<snd_pcm_sframes_t>(held, static_cast<snd_pcm_sframes_t>(m_bufferFrames));
            while (held > 0) {
                const auto want = std::min(static_cast<snd_pcm_uframes_t>(held), m_periodFrames);
                const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_buffer.data(), want);
                if (n <= 0)
                    break;
                if (!m_sink(m_buffer.data(), static_cast<std::size_t>(n)))
                    return false;
                held -= n;
            }
            return true;
        }

        FrameSink m_sink;
        std::vector<std::int16_t> m_buffer;
    };

    class AlsaPlayback : public StreamDevice {
    public:
        AlsaPlayback(snd_pcm_t* pcm, const AudioFormat& format, FrameSource source, StreamEnded ended)
            : StreamDevice(pcm, format, std::move(ended),
                { stallLimit, "the output took no sound for 5 seconds",
                    "the output failed " + std::to_string(recoveryLimit) + " times in a row" })
            , m_source(std::move(source))
            , m_buffer(m_periodFrames * format.channels)
            , m_next(m_buffer.data())
        {
        }
        ~AlsaPlayback() override { stop(); }

    private:
        // More than the seconds a PulseAudio null sink may take to start.
        static constexpr milliseconds stallLimit { 5000 };

        // Writes from the source until the device is full, up to one buffer; plays out at the end.
        long transfer() override
        {
            long total = 0;
            while (static_cast<snd_pcm_uframes_t>(total) < m_bufferFrames) {
                if (m_pending == 0) {
                    if (m_atEnd) {
                        playOut();
                        return done;
                    }
                    const std::ptrdiff_t got = m_source(m_buffer.data(), m_periodFrames);
                    if (got < 0) {
                        fail("the sound file could not be read");
                        return done;
                    }
                    m_atEnd = static_cast<snd_pcm_uframes_t>(got) < m_periodFrames;
                    m_pending = static_cast<snd_pcm_uframes_t>(got);
                    m_next = m_buffer.data();
                    continue;
                }
                const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, m_next, m_pending);
                if (n <= 0)
                    return total > 0 ? total : n;
                m_next += static_cast<std::size_t>(n) * m_format.channels;
                m_pending -= static_cast<snd_pcm_uframes_t>(n);
                total += n;
            }
            return total;
        }

        // Everything was written: waits, still open to stop(), until the device is about to run
        // dry, then lets it drain the rest.
        void playOut()
        {
            if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED)
                snd_pcm_start(m_pcm);
            const auto deadline = Clock::now() + milliseconds(latencyUs / 1000) + stallLimit;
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

        FrameSource m_source;
        std::vector<std::int16_t> m_buffer;
        const std::int16_t* m_next;
        snd_pcm_uframes_t m_pending = 0;
        bool m_atEnd = false;
    };

} // namespace

base::Result<std::unique_ptr<AudioStream>, Error> AlsaBackend::startCapture(
    const AudioFormat& format, FrameSink sink, StreamEnded ended)
{
    return StreamDevice::start<AlsaCapture>(
        SND_PCM_STREAM_CAPTURE, format, m_startFailure, std::move(sink), std::move(ended));
}

base::Result<std::unique_ptr<AudioStream>, Error> AlsaBackend::startPlayback(
    const AudioFormat& format, FrameSource source, StreamEnded ended)
{
    return StreamDevice::start<AlsaPlayback>(
        SND_PCM_STREAM_PLAYBACK, format, m_startFailure, std::move(source), std::move(ended));
}

} // namespace tv::mci
