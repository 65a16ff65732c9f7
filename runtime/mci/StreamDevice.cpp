/*
 * Opens an ALSA PCM and runs the thread that keeps its sound moving until the stream is stopped or
 * fails. The thread alternates between the derived class's transfer() and a poll() on the PCM and
 * the stop event, and the result of each transfer decides whether it waits, recovers or ends.
 * Other threads see the stream only through the atomics and the failure text under its mutex.
 * stop() sets the flag, signals the event and joins, and this has to happen before the PCM is
 * closed.
 */
#include "StreamDevice.h"
#include "SoundDevices.h"
#include "base/Result.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tv::mci {

namespace {

    using std::chrono::milliseconds;

    int toTimeout(StreamDevice::Clock::duration left)
    {
        // Rounded up, since 0.4 ms cut down to 0 would make poll() return at once and the caller
        // spin until the time is over. The lower bound matters too: poll() takes a negative
        // timeout as "wait forever". A wait cut to 60000 ms just ends early, and run() works out
        // the rest anew.
        auto ms = std::chrono::ceil<milliseconds>(left).count();
        return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60000));
    }

    bool isXrun(long error)
    {
        // -EPIPE is an over- or underrun, -ESTRPIPE a suspended device; snd_pcm_recover() handles
        // both.
        return error == -EPIPE || error == -ESTRPIPE;
    }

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

} // namespace

base::Result<snd_pcm_t*, Error> StreamDevice::open(
    snd_pcm_stream_t direction, const AudioFormat& format, std::string& why)
{
    const bool capture = direction == SND_PCM_STREAM_CAPTURE;
    snd_pcm_t* pcm = nullptr;
    const std::string device = capture ? soundDevice() : std::string("default");
    why.clear();
    alsaSays = &why;
    // The handler is set for the whole process while alsaSays belongs to this thread, which is how
    // takeAlsaText() tells this open's messages from those of other threads.
    snd_lib_error_set_handler(&takeAlsaText);
    int error = snd_pcm_open(&pcm, device.c_str(), direction, SND_PCM_NONBLOCK);
    if (error >= 0) {
        // The 1 lets ALSA resample when the hardware lacks the asked rate.
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
            format.sampleRate, 1, capture ? captureLatencyUs : latencyUs);
        // The caller receives only the error, so a PCM that opened but refused the format has to
        // be closed here.
        if (error < 0)
            snd_pcm_close(pcm);
    }
    snd_lib_error_set_handler(nullptr);
    alsaSays = nullptr;
    if (error < 0) {
        if (why.empty())
            why = snd_strerror(error);
        if (capture)
            return std::unexpected(error == -EBUSY ? Error::WaveInputsInUse : Error::WaveInputsUnsuitable);
        return std::unexpected(error == -EBUSY ? Error::WaveOutputsInUse : Error::WaveOutputsUnsuitable);
    }
    if (capture) {
        error = snd_pcm_prepare(pcm);
        if (error >= 0)
            error = snd_pcm_start(pcm);
        if (error < 0) {
            // The message handler is already off at this point, so the reason comes from the error
            // code alone.
            why = snd_strerror(error);
            snd_pcm_close(pcm);
            return std::unexpected(Error::Hardware);
        }
    }
    return pcm;
}

StreamDevice::StreamDevice(snd_pcm_t* pcm, const AudioFormat& format, StreamEnded ended, Watchdog watchdog)
    : m_pcm(pcm)
    , m_format(format)
    , m_watchdog(std::move(watchdog))
    , m_ended(std::move(ended))
    , m_stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_lastMoved(Clock::now().time_since_epoch().count())
{
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    // When ALSA doesn't tell the period, a fortieth of a second stands in: 44100 / 40 gives 1102
    // frames. The buffer is then raised to at least one period, so it is never left at 0.
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || period == 0)
        period = format.sampleRate / 40;
    m_periodFrames = period;
    m_bufferFrames = std::max(buffer, period);
}

StreamDevice::~StreamDevice()
{
    // Joins the thread first, as it may still be using the PCM and the event closed below.
    stop();
    snd_pcm_close(m_pcm);
    if (m_stopEvent >= 0)
        ::close(m_stopEvent);
}

void StreamDevice::begin()
{
    m_thread = std::thread([this] { run(); });
}

void StreamDevice::stop()
{
    // The flag is set before the event, so that a thread woken by the event finds it set. Nothing
    // reads the event back, so it stays readable and each later poll() on it returns at once. A
    // second call finds no thread to join. The stream's own thread must not come here, as it would
    // join itself.
    m_stopping = true;
    const std::uint64_t one = 1;
    (void)!::write(m_stopEvent, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

Error StreamDevice::failure() const
{
    return m_state.load() == StreamState::Failed ? Error::Hardware : Error::None;
}

std::string StreamDevice::failureText() const
{
    std::lock_guard lock(m_textMutex);
    return m_failureText;
}

std::chrono::milliseconds StreamDevice::idleTime() const
{
    const Clock::time_point last { Clock::duration(m_lastMoved.load(std::memory_order_relaxed)) };
    return std::chrono::duration_cast<milliseconds>(std::max(Clock::now() - last, Clock::duration::zero()));
}

void StreamDevice::markMoved()
{
    m_lastMoved.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void StreamDevice::run()
{
    // The watchdog's own copy of the time; m_lastMoved holds the one that idleTime() reads from
    // other threads.
    auto lastMoved = Clock::now();
    int recoveries = 0;
    // True when the last wait ended because the PCM asked for attention. If the next transfer()
    // then moves nothing, the loop pauses first; after a time-out or on the first pass it goes
    // straight to the wait.
    bool woken = false;
    for (;;) {
        const long moved = transfer();
        if (moved == done)
            return;
        if (moved > 0) {
            lastMoved = Clock::now();
            markMoved();
            recoveries = 0;
        } else if (isXrun(moved)) {
            // Only moved frames reset the count, so a pass that returns 0 in between doesn't break
            // the row. With a limit of 50, 49 xruns are recovered and the 50th ends the stream.
            if (++recoveries >= recoveryLimit)
                return fail(m_watchdog.xrunText);
            if (int error = snd_pcm_recover(m_pcm, static_cast<int>(moved), 1); error < 0)
                return fail(deviceError(error));
            // A capture that was prepared again runs only once it is started, and then waits for
            // sound; a playback starts with its next write, which may go at once.
            const bool capture = snd_pcm_stream(m_pcm) == SND_PCM_STREAM_CAPTURE;
            if (capture)
                snd_pcm_start(m_pcm);
            if (pause(idlePause))
                return stopped();
            if (!capture)
                continue;
        } else if (moved < 0 && moved != -EAGAIN)
            return fail(deviceError(moved));
        else if (woken && pause(idlePause))
            return stopped();
        // Without a limit the PCM is still asked now and then, so that an error it only reports
        // when read (a server gone) ends the stream even while nothing wakes it.
        Clock::duration left = recheck;
        // Wake-ups that move no frames don't extend the limit. With a limit of 5000 ms and 1200 ms
        // idle, the wait below lasts 3800 ms at most.
        if (m_watchdog.idleLimit) {
            const auto idle = Clock::now() - lastMoved;
            if (idle >= *m_watchdog.idleLimit)
                return fail(m_watchdog.idleText);
            left = *m_watchdog.idleLimit - idle;
        }
        const Wake wake = wait(left);
        if (wake == Wake::Stopped)
            return stopped();
        woken = wake == Wake::Ready;
    }
}

StreamDevice::Wake StreamDevice::wait(Clock::duration left)
{
    const int count = std::max(snd_pcm_poll_descriptors_count(m_pcm), 0);
    // One entry more than the PCM needs, for the stop event. It goes right behind the descriptors
    // really filled in: with two of them it sits at index 2 and poll() gets three entries.
    m_fds.resize(static_cast<std::size_t>(count) + 1);
    const int filled = count > 0 ? snd_pcm_poll_descriptors(m_pcm, m_fds.data(), static_cast<unsigned>(count)) : 0;
    const auto used = static_cast<std::size_t>(std::max(filled, 0));
    m_fds[used] = { m_stopEvent, POLLIN, 0 };
    const int ready = ::poll(m_fds.data(), used + 1, toTimeout(left));
    // Looked at before the PCM's events, so a stop wins when both are ready. The flag also catches
    // a stop when the event could not be created, because poll() ignores a negative descriptor.
    if (m_fds[used].revents != 0 || m_stopping)
        return Wake::Stopped;
    // Only 0 is a time-out. An interrupted poll() returns -1 and goes on as Ready, which costs one
    // extra transfer().
    if (ready == 0)
        return Wake::TimedOut;
    // Lets a plug-in turn its own descriptors' events into the PCM's and rearm them.
    unsigned short events = 0;
    snd_pcm_poll_descriptors_revents(m_pcm, m_fds.data(), static_cast<unsigned>(used), &events);
    return Wake::Ready;
}

bool StreamDevice::pause(Clock::duration time)
{
    pollfd fd { m_stopEvent, POLLIN, 0 };
    return ::poll(&fd, 1, toTimeout(time)) > 0 || m_stopping;
}

void StreamDevice::finish(StreamState end, std::string text)
{
    {
        // The text is stored before the state, so whoever sees Failed also finds the reason. The
        // callback runs last, on the stream's thread, and is left out once stop() has been called.
        std::lock_guard lock(m_textMutex);
        m_failureText = std::move(text);
    }
    m_state = end;
    if (!m_stopping && m_ended)
        m_ended();
}

void StreamDevice::fail(std::string text)
{
    snd_pcm_drop(m_pcm);
    finish(StreamState::Failed, std::move(text));
}

void StreamDevice::stopped()
{
    // Has to come before the drop, which throws away the frames the PCM still holds.
    if (!keepHeld())
        return fail({});
    snd_pcm_drop(m_pcm);
    finish(StreamState::Finished);
}

std::string StreamDevice::deviceError(long error)
{
    return snd_strerror(static_cast<int>(error));
}

} // namespace tv::mci
