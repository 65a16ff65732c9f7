// The simulated back end behind SimulatedAudio: streams registered here move only when the
// controller's advance() is called, on the caller's thread, by whole frames of simulated time.
#pragma once

#include "AudioBackend.h"
#include "SimulatedAudio.h"
#include "base/Result.h"

#include <deque>
#include <mutex>
#include <vector>

namespace tv::mci {

class SimulatedStream;

// One object with two faces: as an AudioBackend it starts streams and is told of the commands
// sent, as a SimulatedAudio it gives the controller the simulated clock, the failure switches, the
// capture signal and the command log.
class SimulatedBackend : public AudioBackend, public SimulatedAudio {
public:
    ~SimulatedBackend() override;

    [[nodiscard]] base::Result<std::unique_ptr<AudioStream>, Error> startCapture(
        const AudioFormat& format, FrameSink sink, StreamEnded ended) override;
    [[nodiscard]] base::Result<std::unique_ptr<AudioStream>, Error> startPlayback(
        const AudioFormat& format, FrameSource source, StreamEnded ended) override;
    void commandSent(std::string_view text, std::uint32_t result) override;

    void advance(std::chrono::milliseconds step) override;
    std::chrono::milliseconds now() const override;
    void advanceAfterEveryCommand(std::chrono::milliseconds step) override;
    void failInputOpen(bool fail) override;
    void failInputStart(bool fail) override;
    void failOutputOpen(bool fail) override;
    void failRunningCaptures() override;
    void setCaptureSignal(Signal signal) override;
    Signal captureSignal() const;
    std::vector<std::string> commands() const override;
    std::vector<LoggedCommand> commandLog() const override;
    void clearCommandLog() override;

    // Used by the streams.
    void forget(SimulatedStream* stream);

private:
    // Recursive, so a thread that already holds it can enter another locking member without
    // blocking on itself; mutable, so that const members can lock it too.
    mutable std::recursive_mutex m_mutex;
    std::chrono::milliseconds m_now { 0 };
    std::chrono::milliseconds m_stepAfterCommand { 0 };
    bool m_failInputOpen = false;
    bool m_failInputStart = false;
    bool m_failOutputOpen = false;
    Signal m_signal = Signal::Sine;
    // These pointers own nothing: startCapture() and startPlayback() give the stream to their
    // caller as a unique_ptr. A stream must therefore be out of this list before it is destroyed,
    // or the entry would dangle.
    std::vector<SimulatedStream*> m_streams;
    std::deque<LoggedCommand> m_log;
};

} // namespace tv::mci
