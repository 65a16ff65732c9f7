/*
 * Serves captures and playbacks from a clock that moves only in advance(), so their sound is made
 * and consumed on the caller's thread. Starting a stream registers it in m_streams; advance() then
 * takes each running one to the new time, where a capture pushes its due samples into its sink and
 * a playback pulls them from its source. One recursive mutex is shared with the streams, because
 * streams and commandSent() call back into the backend while it is already held.
 */
#include "SimulatedBackend.h"

#include "base/Result.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace tv::mci {

// A capture or playback that moves with simulated time. Frames due at time t are
// floor(t * rate / 1000) counted from the stream's start, so no fraction is lost between steps.
class SimulatedStream : public AudioStream {
public:
    SimulatedStream(SimulatedBackend& backend, std::recursive_mutex& mutex, const AudioFormat& format,
        std::chrono::milliseconds start, StreamEnded ended)
        : m_backend(backend)
        , m_mutex(mutex)
        , m_format(format)
        , m_start(start)
        , m_ended(std::move(ended))
    {
    }
    // Takes the stream off the backend's list, so advance() does not reach a destroyed object. The
    // backend must therefore outlive its streams.
    ~SimulatedStream() override { m_backend.forget(this); }

    void stop() override
    {
        std::lock_guard lock(m_mutex);
        // A stream that already failed keeps that state and its reason. A stop that was asked for
        // does not call m_ended.
        if (m_state == StreamState::Running)
            m_state = StreamState::Finished;
    }
    StreamState state() const override { return m_state.load(); }
    Error failure() const override { return m_failure.load(); }

    void fail(Error error)
    {
        // Stored before the state changes, so that whoever sees Failed can already read the
        // reason.
        m_failure.store(error);
        end(StreamState::Failed);
    }

    void end(StreamState state)
    {
        // Set before the callback, so a callback that asks for the state sees the end.
        m_state = state;
        if (m_ended)
            m_ended();
    }

    // Returns the frames that fell due since the last call, by subtracting the running total from
    // a total worked out afresh. At 11025 Hz the total is 429 after 39 ms and 441 after 40 ms, so
    // that last step yields 12 frames where others yield 11. The time must not go backwards, or
    // the unsigned subtraction wraps.
    std::size_t framesDue(std::chrono::milliseconds now)
    {
        auto due = static_cast<std::uint64_t>((now - m_start).count()) * m_format.sampleRate / 1000;
        std::size_t count = static_cast<std::size_t>(due - m_done);
        m_done = due;
        return count;
    }

    virtual void moveTo(std::chrono::milliseconds now) = 0;

protected:
    SimulatedBackend& m_backend;
    std::recursive_mutex& m_mutex;
    AudioFormat m_format;
    std::chrono::milliseconds m_start;
    std::uint64_t m_done = 0;
    StreamEnded m_ended;
    // Atomic because state() and failure() read them without taking the mutex.
    std::atomic<StreamState> m_state { StreamState::Running };
    std::atomic<Error> m_failure { Error::None };
};

namespace {

    constexpr std::size_t chunkFrames = 4096;

    class SimulatedCapture : public SimulatedStream {
    public:
        SimulatedCapture(SimulatedBackend& backend, std::recursive_mutex& mutex, const AudioFormat& format,
            std::chrono::milliseconds start, FrameSink sink, StreamEnded ended)
            : SimulatedStream(backend, mutex, format, start, std::move(ended))
            , m_sink(std::move(sink))
        {
        }

        std::chrono::milliseconds idleTime() const override { return std::chrono::milliseconds(m_idleMs.load()); }

        void moveTo(std::chrono::milliseconds now) override
        {
            // Called even when no frames will be delivered: it uses up the time of a stall, so the
            // missed frames do not arrive in a burst once the signal returns.
            std::size_t due = framesDue(now);
            const SimulatedAudio::Signal signal = m_backend.captureSignal();
            if (signal == SimulatedAudio::Signal::NoFrames) {
                // Time since frames last came: with the last at 2000 ms, a move to 3500 ms gives
                // 1500.
                m_idleMs = (now - m_lastFramesAt).count();
                return;
            }
            m_lastFramesAt = now;
            m_idleMs = 0;
            std::vector<std::int16_t> buffer(chunkFrames * m_format.channels);
            const double step = 2.0 * std::numbers::pi * SimulatedAudio::toneHz / m_format.sampleRate;
            // The sine peaks at half of 32767 and the square at 32767 either way, so the rounded
            // sample always fits 16 bits.
            const double scale = signal == SimulatedAudio::Signal::Silence ? 0.0
                : signal == SimulatedAudio::Signal::FullScaleSquare        ? 32767.0
                                                                           : SimulatedAudio::toneAmplitude * 32767.0;
            // The state is checked again for each chunk, so a sink that stops the stream also ends
            // this loop.
            while (due > 0 && m_state == StreamState::Running) {
                std::size_t count = std::min(due, chunkFrames);
                for (std::size_t i = 0; i < count; ++i) {
                    double wave = std::sin(step * double(m_produced + i));
                    // A wave of exactly 0 counts as positive, so the square has no zero samples.
                    if (signal == SimulatedAudio::Signal::FullScaleSquare)
                        wave = wave < 0 ? -1.0 : 1.0;
                    auto sample = static_cast<std::int16_t>(std::lround(scale * wave));
                    for (unsigned c = 0; c < m_format.channels; ++c)
                        buffer[i * m_format.channels + c] = sample;
                }
                // A refused chunk ends the capture as a write failure, and the rest of the due
                // frames is dropped.
                if (!m_sink(buffer.data(), count)) {
                    fail(Error::FileWrite);
                    return;
                }
                m_produced += count;
                due -= count;
            }
        }

    private:
        FrameSink m_sink;
        // The sine's phase runs on over the capture's whole life.
        std::uint64_t m_produced = 0;
        // Starts at the capture's own start, so one that never gets a frame counts its idle time
        // from there.
        std::chrono::milliseconds m_lastFramesAt = m_start;
        std::atomic<std::int64_t> m_idleMs { 0 };
    };

    class SimulatedPlayback : public SimulatedStream {
    public:
        SimulatedPlayback(SimulatedBackend& backend, std::recursive_mutex& mutex, const AudioFormat& format,
            std::chrono::milliseconds start, FrameSource source, StreamEnded ended)
            : SimulatedStream(backend, mutex, format, start, std::move(ended))
            , m_source(std::move(source))
        {
        }

        void moveTo(std::chrono::milliseconds now) override
        {
            std::size_t due = framesDue(now);
            std::vector<std::int16_t> buffer(chunkFrames * m_format.channels);
            while (due > 0 && m_state == StreamState::Running) {
                std::size_t count = std::min(due, chunkFrames);
                std::ptrdiff_t got = m_source(buffer.data(), count);
                if (got < 0) {
                    fail(Error::FileRead);
                    return;
                }
                // The end shows only as a short read. A 1000-frame file at 1000 Hz is still
                // running after exactly 1000 ms; the next step gets fewer frames than it asked for
                // and finishes it.
                if (static_cast<std::size_t>(got) < count) {
                    end(StreamState::Finished);
                    return;
                }
                due -= count;
            }
        }

    private:
        FrameSource m_source;
    };

} // namespace

SimulatedBackend::~SimulatedBackend() = default;

base::Result<std::unique_ptr<AudioStream>, Error> SimulatedBackend::startCapture(
    const AudioFormat& format, FrameSink sink, StreamEnded ended)
{
    std::lock_guard lock(m_mutex);
    // Checked before the start failure, so with both set the open error wins. Either returns
    // before a stream exists, so `ended` is not called.
    if (m_failInputOpen)
        return std::unexpected(Error::WaveInputsUnsuitable);
    if (m_failInputStart)
        return std::unexpected(Error::Hardware);
    // The stream counts from the present time, so only later steps give it frames.
    auto stream = std::make_unique<SimulatedCapture>(*this, m_mutex, format, m_now, std::move(sink), std::move(ended));
    // The list only borrows the pointer; the caller owns the stream, whose destructor removes it
    // again.
    m_streams.push_back(stream.get());
    return stream;
}

base::Result<std::unique_ptr<AudioStream>, Error> SimulatedBackend::startPlayback(
    const AudioFormat& format, FrameSource source, StreamEnded ended)
{
    std::lock_guard lock(m_mutex);
    if (m_failOutputOpen)
        return std::unexpected(Error::WaveOutputsUnsuitable);
    auto stream
        = std::make_unique<SimulatedPlayback>(*this, m_mutex, format, m_now, std::move(source), std::move(ended));
    m_streams.push_back(stream.get());
    return stream;
}

void SimulatedBackend::forget(SimulatedStream* stream)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_streams, stream);
}

void SimulatedBackend::commandSent(std::string_view text, std::uint32_t result)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back({ std::string(text), result });
    if (m_log.size() > logLimit)
        m_log.pop_front();
    // Runs after the command is logged and locks the mutex a second time. A step of 0 returns
    // there without moving any stream.
    advance(m_stepAfterCommand);
}

void SimulatedBackend::advanceAfterEveryCommand(std::chrono::milliseconds step)
{
    std::lock_guard lock(m_mutex);
    m_stepAfterCommand = step;
}

void SimulatedBackend::advance(std::chrono::milliseconds step)
{
    std::lock_guard lock(m_mutex);
    // Keeps time from running backwards, which framesDue() relies on.
    if (step.count() <= 0)
        return;
    m_now += step;
    for (SimulatedStream* stream : m_streams)
        if (stream->state() == StreamState::Running)
            stream->moveTo(m_now);
}

std::chrono::milliseconds SimulatedBackend::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void SimulatedBackend::failInputOpen(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failInputOpen = fail;
}

void SimulatedBackend::failInputStart(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failInputStart = fail;
}

void SimulatedBackend::failOutputOpen(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failOutputOpen = fail;
}

void SimulatedBackend::failRunningCaptures()
{
    std::lock_guard lock(m_mutex);
    // Playbacks run on. The Running check spares captures that have already ended, which stay
    // listed until they are destroyed, from a second end report.
    for (SimulatedStream* stream : m_streams)
        if (dynamic_cast<SimulatedCapture*>(stream) && stream->state() == StreamState::Running)
            stream->fail(Error::Hardware);
}

void SimulatedBackend::setCaptureSignal(Signal signal)
{
    std::lock_guard lock(m_mutex);
    m_signal = signal;
}

SimulatedAudio::Signal SimulatedBackend::captureSignal() const
{
    std::lock_guard lock(m_mutex);
    return m_signal;
}

std::vector<std::string> SimulatedBackend::commands() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const LoggedCommand& entry : m_log)
        texts.push_back(entry.text);
    return texts;
}

std::vector<LoggedCommand> SimulatedBackend::commandLog() const
{
    std::lock_guard lock(m_mutex);
    return { m_log.begin(), m_log.end() };
}

void SimulatedBackend::clearCommandLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

} // namespace tv::mci
