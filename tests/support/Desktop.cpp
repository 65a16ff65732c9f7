// The test run's services, helper programs, xdotool and waiting.
#include "Desktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace tonvale::test {

QString testDisplay()
{
    return qEnvironmentVariable("TONVALE_TEST_DISPLAY");
}

QString testPulseServer()
{
    return qEnvironmentVariable("TONVALE_TEST_PULSE_SERVER");
}

// The display is checked first, so when both variables are missing the reason names only the
// display.
QString missingServices()
{
    if (testDisplay().isEmpty())
        return QStringLiteral("TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)");
    if (testPulseServer().isEmpty())
        return QStringLiteral("TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)");
    return {};
}

QProcessEnvironment servicesEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), testDisplay());
    environment.insert(QStringLiteral("PULSE_SERVER"), testPulseServer());
    return environment;
}

void endWithTest(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so this has to be called before the
    // process is started. The kernel keeps the death signal across a plain exec but clears it when
    // the process changes its user.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

QByteArray output(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    int* exitCode, int limitMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // This is also false when the program could not be started, so that case gives -1 too. After a
    // timeout the caller gets what was printed so far, and the QProcess destructor kills the
    // helper on return.
    const bool ended = process.waitForFinished(limitMs);
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QString xdotool(const QStringList& arguments, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return run(QStringLiteral("xdotool"), arguments, environment);
}

QStringList at(QPoint point)
{
    return { QString::number(point.x()), QString::number(point.y()) };
}

bool eventually(const std::function<bool()>& condition, int limitMs, int pollMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        if (condition())
            return true;
        QThread::msleep(std::uint32_t(pollMs));
    }
    // One last look after the limit catches a condition that came true during the final sleep, and
    // gives a limit of 0 a single check.
    return condition();
}

bool holdsFor(const std::function<bool()>& condition, int forMs, int pollMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < forMs) {
        if (!condition())
            return false;
        QThread::msleep(std::uint32_t(pollMs));
    }
    return condition();
}

bool processUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Nothing sleeps here: processEvents returns as soon as no events are pending, so the
    // condition is evaluated very often and must be cheap and repeatable.
    while (!condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace tonvale::test
