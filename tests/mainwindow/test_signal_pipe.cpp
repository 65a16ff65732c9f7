// Termination signals reach the event loop: in the order they came, from a nested (modal) loop
// too, with the in-handler function run for each, and a second signal of a kind already delivered
// takes its default action again.
#include "mainwindow/SignalPipe.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

using tonvale::SignalPipe;

namespace {

std::atomic<int> handlerRuns { 0 };
void countRun() noexcept
{
    ++handlerRuns;
}

bool isDefault(int signalNumber)
{
    struct sigaction current { };
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

TEST(SignalPipe, DeliversEachSignalOnTheLoopInOrderAndThenRestoresItsDefault)
{
    handlerRuns = 0;
    std::vector<int> received;
    {
        SignalPipe pipe(
            { SIGHUP, SIGINT }, [&](int number) { received.push_back(number); }, &countRun);
        EXPECT_FALSE(isDefault(SIGHUP));
        std::raise(SIGHUP);
        std::raise(SIGINT);
        EXPECT_TRUE(received.empty()) << "nothing may run inside the handler";
        EXPECT_EQ(handlerRuns, 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
        EXPECT_EQ(received, (std::vector<int> { SIGHUP, SIGINT }));
        EXPECT_TRUE(isDefault(SIGHUP)) << "a second SIGHUP must end the program the ordinary way";
        EXPECT_TRUE(isDefault(SIGINT));
    }
    EXPECT_TRUE(isDefault(SIGHUP));
}

TEST(SignalPipe, ReachesAModalLoop)
{
    int received = 0;
    SignalPipe pipe({ SIGTERM }, [&](int number) { received = number; });
    QEventLoop modal;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &modal, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (received)
            modal.quit();
    });
    poll.start(5);
    modal.exec();
    EXPECT_EQ(received, SIGTERM);
}
