// The simulated sound back end: recording and playback run on simulated time that the caller
// advances, so tests of the application are fast and deterministic. Captures produce a 440 Hz
// sine unless told otherwise; recordings and saves still go through the real WAV storage, so saved files are real.
// The commands sent while it is active are logged with their results, the last `logLimit` of them.
#pragma once

#include "MciError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv::mci {

struct LoggedCommand {
    std::string text;
    std::uint32_t result = 0;
};

class SimulatedAudio {
public:
    virtual ~SimulatedAudio() = default;

    // Moves simulated time on: every recording gains that many milliseconds of sine, every
    // playback moves on, and a playback ends once time has passed beyond the file's length.
    virtual void advance(std::chrono::milliseconds step) = 0;
    virtual std::chrono::milliseconds now() const = 0;
    // After every command, time moves on by `step` by itself (0, the default, turns this off), so
    // a loop that polls "status voice1 mode" until the end comes to that end on its own.
    virtual void advanceAfterEveryCommand(std::chrono::milliseconds step) = 0;

    // The next "record" fails: the input cannot be opened (MCIERR_WAVE_INPUTSUNSUITABLE) or it
    // opens but cannot start (MCIERR_HARDWARE). Stays in force until set back to false.
    virtual void failInputOpen(bool fail) = 0;
    virtual void failInputStart(bool fail) = 0;
    // "play" fails with MCIERR_WAVE_OUTPUTSUNSUITABLE while set.
    virtual void failOutputOpen(bool fail) = 0;
    // Every running recording fails now, as a device that is unplugged: what was recorded is kept,
    // "status <alias> mode" replies "not ready" and the next command to it returns MCIERR_HARDWARE.
    virtual void failRunningCaptures() = 0;

    // The command texts sent since activation or the last clearCommandLog(), in order; only the
    // last logLimit are kept, so a long run (a fuzzer's) stays within its memory.
    virtual std::vector<std::string> commands() const = 0;
    virtual std::vector<LoggedCommand> commandLog() const = 0;
    virtual void clearCommandLog() = 0;

    static constexpr std::size_t logLimit = 1000;

    // What captures record from now on: the sine below (the default), silence, a square wave at
    // full scale, or no frames at all (an input that stalls: time passes and the idle time grows).
    enum class Signal { Sine, Silence, FullScaleSquare, NoFrames };
    virtual void setCaptureSignal(Signal signal) = 0;

    // The frequency and amplitude (0..1 of full scale) of the recorded sine.
    static constexpr double toneHz = 440.0;
    static constexpr double toneAmplitude = 0.5;
};

// Closes every open device and switches the service to a fresh simulated back end at time 0.
// The controller stays valid after useRealAudio(), but no longer drives anything.
std::shared_ptr<SimulatedAudio> useSimulatedAudio();

} // namespace tv::mci
