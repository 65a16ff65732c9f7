// Termination signals (SIGTERM, SIGHUP, SIGINT) turned into calls on the event loop. The handler
// only writes the signal's number into a pipe (and runs one optional async-signal-safe function);
// a socket notifier on the pipe's other end calls `received` from whichever loop runs, modal
// loops included. Once a signal has been delivered, a second one of the same kind takes its
// default action, so a program stuck on its way out can still be ended.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tonvale {

class SignalPipe {
public:
    using SignalSafeFunction = void (*)() noexcept;

    // One instance at a time. `inHandler` runs inside the handler itself: it must be
    // async-signal-safe.
    SignalPipe(std::initializer_list<int> signalNumbers, std::function<void(int)> received,
        SignalSafeFunction inHandler = nullptr);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

private:
    static void handle(int signalNumber);
    void drain();

    std::vector<int> m_signals;
    std::function<void(int)> m_received;
    int m_readEnd { -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace tonvale
