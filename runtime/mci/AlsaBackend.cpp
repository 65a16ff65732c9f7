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
        // How far the buffer grows while the PCM holds more than it: 16 of the PCM's buffers.
        static constexpr std::size_t growthLimit = 16;

        // Takes everything the PCM holds before the sink sees any of it, so that each wake-up
        // costs one write to the file however the frames arrived. The pulse plug-in, besides, keeps
        // a block of the server's shared memory taken while a read ends inside the block; when
        // the server dies, libpulse's thread waits for that block with the lock held that the
        // next read needs, and the capture would hang for good instead of failing. A read that
        // comes back short has taken every block whole, so none is held while the sink writes.
        long transfer() override
        {
            const snd_pcm_sframes_t n = readHeld();
            if (n <= 0)
                return n;
            // The sound arrived now, however long the sink takes with a large block.
            markMoved();
            if (!m_sink(m_buffer.data(), static_cast<std::size_t>(n))) {
                finish(StreamState::Failed);
                return done;
            }
            return n;
        }

        // Reads from the PCM, at most its buffer at a time (the file plug-in takes no more), until
        // a read comes back short, growing the buffer while reads fill it: the frames read, or
        // the PCM's answer when there were none.
        snd_pcm_sframes_t readHeld()
        {
            const std::size_t channels = m_format.channels;
            std::size_t got = 0;
            for (;;) {
                if (got == m_buffer.size() / channels) {
                    if (m_buffer.size() >= growthLimit * m_bufferFrames * channels)
                        return static_cast<snd_pcm_sframes_t>(got);
                    m_buffer.resize(m_buffer.size() * 2);
                }
                const std::size_t want = std::min<std::size_t>(m_buffer.size() / channels - got, m_bufferFrames);
                const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_buffer.data() + got * channels, want);
                if (n < 0)
                    return got > 0 ? static_cast<snd_pcm_sframes_t>(got) : n;
                got += static_cast<std::size_t>(n);
                if (static_cast<std::size_t>(n) < want)
                    return static_cast<snd_pcm_sframes_t>(got);
            }
        }

        // Keeps every frame the device captured up to the stop, read as a pass reads them.
        bool keepHeld() override
        {
            const snd_pcm_sframes_t n = readHeld();
            return n <= 0 || m_sink(m_buffer.data(), static_cast<std::size_t>(n));
        }

        FrameSink m_sink;
        // One period of interleaved samples: 1000 frames in stereo need 2000 entries.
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
        // Stops here for the same reason as the capture class: the source and buffer must outlive
        // the transfers.
        ~AlsaPlayback() override { stop(); }

    private:
        // More than the seconds a PulseAudio null sink may take to start.
        static constexpr milliseconds stallLimit { 5000 };

        // Writes from the source until the device is full, up to one buffer; plays out at the end.
        long transfer() override
        {
            long total = 0;
            while (static_cast<snd_pcm_uframes_t>(total) < m_bufferFrames) {
                // Refills only when the last period is fully written, so frames left over from an
                // earlier call go out first.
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
                    // A source must fill the whole period until its end, as a short count is taken
                    // for the end. With 0 frames nothing is pending, and the next pass plays out.
                    m_atEnd = static_cast<snd_pcm_uframes_t>(got) < m_periodFrames;
                    m_pending = static_cast<snd_pcm_uframes_t>(got);
                    m_next = m_buffer.data();
                    continue;
                }
                const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, m_next, m_pending);
                // What was not taken stays pending, and the next call resumes at m_next.
                if (n <= 0)
                    return total > 0 ? total : n;
                // ALSA counts frames but the pointer counts samples: 600 stereo frames move it by
                // 1200.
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
            // A sound too short to reach the start threshold would otherwise never begin to play.
            if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED)
                snd_pcm_start(m_pcm);
            // Allows for the buffered sound plus the stall limit, so a device that stops moving
            // cannot hold this loop forever.
            const auto deadline = Clock::now() + milliseconds(latencyUs / 1000) + stallLimit;
            for (;;) {
                snd_pcm_sframes_t delay = 0;
                if (snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(m_pcm, &delay) < 0
                    || delay <= static_cast<snd_pcm_sframes_t>(m_periodFrames))
                    break;
                if (Clock::now() >= deadline)
                    return fail("the output stopped playing");
                // Time until one period remains: with a delay of 5410 frames, a period of 1000 and
                // a rate of 44100, 4410 frames make 100 ms. The cap below keeps each wait short
                // enough to check the deadline and the device again.
                const auto left = milliseconds((delay - static_cast<snd_pcm_sframes_t>(m_periodFrames)) * 1000
                    / static_cast<snd_pcm_sframes_t>(m_format.sampleRate));
                if (pause(std::clamp(left, idlePause, milliseconds(100))))
                    return stopped();
            }
            // In non-blocking mode the drain would return at once, before the last period was
            // heard.
            snd_pcm_nonblock(m_pcm, 0);
            snd_pcm_drain(m_pcm);
            finish(StreamState::Finished);
        }

        FrameSource m_source;
        std::vector<std::int16_t> m_buffer;
        // Declared after m_buffer because it is initialised from it.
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
