/*
 * Carries a signal from its handler through a pipe to a callback on the event loop. A handler has
 * no object to work with, so it reaches the pipe through file-level variables, which the
 * constructor fills before it installs the handler. The destructor removes the handler before it
 * closes the pipe.
 */
#include "mainwindow/SignalPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tonvale {
namespace {
    int writeEnd = -1;
    SignalPipe::SignalSafeFunction alsoInHandler = nullptr;
}

SignalPipe::SignalPipe(
    std::initializer_list<int> signalNumbers, std::function<void(int)> received, SignalSafeFunction inHandler)
    : m_signals(signalNumbers)
    , m_received(std::move(received))
{
    int ends[2];
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and drain cannot hang on
    // an empty one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Tonvale: no pipe for signals: %s", std::strerror(errno));
        return;
    }
    m_readEnd = ends[0];
    writeEnd = ends[1];
    alsoInHandler = inHandler;
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });

    struct sigaction action { };
    action.sa_handler = &SignalPipe::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : m_signals)
        ::sigaction(number, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    for (const int number : m_signals)
        std::signal(number, SIG_DFL);
    m_notifier.reset();
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        ::close(writeEnd);
    }
    writeEnd = -1;
    alsoInHandler = nullptr;
}

void SignalPipe::handle(int signalNumber)
{
    // The write may change errno just before the interrupted code reads it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal that the loop has yet to see; that one is enough.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
    if (alsoInHandler)
        alsoInHandler();
    errno = savedErrno;
}

void SignalPipe::drain()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = ::read(m_readEnd, bytes, sizeof bytes);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i) {
            // Reset before the callback, so that a second signal works even while the callback is
            // stuck.
            std::signal(bytes[i], SIG_DFL);
            if (m_received)
                m_received(bytes[i]);
        }
    }
}

} // namespace tonvale
