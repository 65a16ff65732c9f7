#include "AlsaBackend.h"
#include "SoundDevices.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace tv::mci {

namespace {

    // Each stream moves a quarter of this at a time, which bounds how long "stop" waits for the
    // thread; fewer, larger transfers keep the cost near that of arecord and aplay. A shorter
    // playback buffer also stalls the start by seconds on a PulseAudio null sink.
    constexpr unsigned captureLatencyUs = 500000;
    constexpr unsigned playbackLatencyUs = 500000;

    class AlsaStream : public AudioStream {
    public:
        AlsaStream(snd_pcm_t* pcm, const AudioFormat& format)
            : m_pcm(pcm)
            , m_format(format)
        {
            snd_pcm_uframes_t buffer = 0;
            snd_pcm_uframes_t period = 0;
            if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || period == 0)
                period = format.sampleRate / 40;
            m_periodFrames = period;
        }

        ~AlsaStream() override
        {
            stop();
            snd_pcm_close(m_pcm);
        }

        void stop() override
        {
            m_stopRequested = true;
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

    protected:
        snd_pcm_t* m_pcm;
        AudioFormat m_format;
        snd_pcm_uframes_t m_periodFrames = 1024;
        std::atomic<bool> m_stopRequested { false };
        std::atomic<StreamState> m_state { StreamState::Running };
        std::thread m_thread;

        virtual void run() = 0;

        // True when the stream can go on after `error` (an overrun, underrun or resume).
        bool recover(snd_pcm_sframes_t error)
        {
            if (error == -EAGAIN)
                return true;
            return snd_pcm_recover(m_pcm, static_cast<int>(error), 1) >= 0;
        }
    };

    class AlsaCapture : public AlsaStream {
    public:
        AlsaCapture(snd_pcm_t* pcm, const AudioFormat& format, FrameSink sink)
            : AlsaStream(pcm, format)
            , m_sink(std::move(sink))
        {
        }
        ~AlsaCapture() override { stop(); }

    private:
        void run() override
        {
            std::vector<std::int16_t> buffer(m_periodFrames * m_format.channels);
            StreamState end = StreamState::Finished;
            while (!m_stopRequested) {
                snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, buffer.data(), m_periodFrames);
                if (n < 0) {
                    if (recover(n))
                        continue;
                    end = StreamState::Failed;
                    break;
                }
                if (n > 0 && !m_sink(buffer.data(), static_cast<std::size_t>(n))) {
                    end = StreamState::Failed;
                    break;
                }
            }
            snd_pcm_drop(m_pcm);
            m_state = end;
        }

        FrameSink m_sink;
    };

    class AlsaPlayback : public AlsaStream {
    public:
        AlsaPlayback(snd_pcm_t* pcm, const AudioFormat& format, FrameSource source)
            : AlsaStream(pcm, format)
            , m_source(std::move(source))
        {
        }
        ~AlsaPlayback() override { stop(); }

    private:
        void run() override
        {
            std::vector<std::int16_t> buffer(m_periodFrames * m_format.channels);
            StreamState end = StreamState::Finished;
            bool atEnd = false;
            while (!m_stopRequested && !atEnd) {
                std::ptrdiff_t got = m_source(buffer.data(), m_periodFrames);
                if (got < 0) {
                    end = StreamState::Failed;
                    break;
                }
                atEnd = static_cast<snd_pcm_uframes_t>(got) < m_periodFrames;
                const std::int16_t* next = buffer.data();
                auto left = static_cast<snd_pcm_uframes_t>(got);
                while (left > 0 && !m_stopRequested) {
                    snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, next, left);
                    if (n < 0) {
                        if (recover(n))
                            continue;
                        end = StreamState::Failed;
                        break;
                    }
                    next += static_cast<std::size_t>(n) * m_format.channels;
                    left -= static_cast<snd_pcm_uframes_t>(n);
                }
                if (end == StreamState::Failed)
                    break;
            }
            if (end == StreamState::Finished && !m_stopRequested)
                snd_pcm_drain(m_pcm);
            else
                snd_pcm_drop(m_pcm);
            m_state = end;
        }

        FrameSource m_source;
    };

    snd_pcm_t* openPcm(snd_pcm_stream_t direction, const AudioFormat& format, unsigned latencyUs, int* error)
    {
        snd_pcm_t* pcm = nullptr;
        const std::string device = direction == SND_PCM_STREAM_CAPTURE ? soundDevice() : std::string("default");
        *error = snd_pcm_open(&pcm, device.c_str(), direction, 0);
        if (*error < 0)
            return nullptr;
        *error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
            format.sampleRate, 1, latencyUs);
        if (*error < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return pcm;
    }

} // namespace

std::expected<std::unique_ptr<AudioStream>, Error> AlsaBackend::startCapture(const AudioFormat& format, FrameSink sink)
{
    int error = 0;
    snd_pcm_t* pcm = openPcm(SND_PCM_STREAM_CAPTURE, format, captureLatencyUs, &error);
    if (!pcm)
        return std::unexpected(error == -EBUSY ? Error::WaveInputsInUse : Error::WaveInputsUnsuitable);
    // Start here rather than on the first read, so an input that cannot run is reported by "record".
    if (snd_pcm_prepare(pcm) < 0 || snd_pcm_start(pcm) < 0) {
        snd_pcm_close(pcm);
        return std::unexpected(Error::Hardware);
    }
    auto stream = std::make_unique<AlsaCapture>(pcm, format, std::move(sink));
    stream->begin();
    return stream;
}

std::expected<std::unique_ptr<AudioStream>, Error> AlsaBackend::startPlayback(
    const AudioFormat& format, FrameSource source)
{
    int error = 0;
    snd_pcm_t* pcm = openPcm(SND_PCM_STREAM_PLAYBACK, format, playbackLatencyUs, &error);
    if (!pcm)
        return std::unexpected(error == -EBUSY ? Error::WaveOutputsInUse : Error::WaveOutputsUnsuitable);
    auto stream = std::make_unique<AlsaPlayback>(pcm, format, std::move(source));
    stream->begin();
    return stream;
}

} // namespace tv::mci
