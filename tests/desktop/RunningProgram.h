// The program as the running instance of a test: offscreen, on the simulated sound back end, its
// dialogs answered and its state written to a file (the switches of the test-only program
// tonvale-testable), on the test's private session bus. Stopped by its pid.
#pragma once

#include "PrivateBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

namespace tonvale::test {

// A hang guard, not a speed goal.
inline bool eventually(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        if (condition())
            return true;
        QThread::msleep(25);
    }
    return condition();
}

class RunningProgram {
public:
    // The environment a test hands to the instance and to each `tonvale --...` it runs.
    static QProcessEnvironment environment(const QString& home, const QString& busAddress)
    {
        QProcessEnvironment environment = bareEnvironment(home);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TONVALE_AUDIO"), QStringLiteral("simulated"));
        environment.insert(QStringLiteral("TONVALE_SAVE_AS"), QDir(home).filePath(QStringLiteral("saved.wav")));
        environment.insert(QStringLiteral("TONVALE_STATE_FILE"), QDir(home).filePath(QStringLiteral("state.log")));
        return environment;
    }

    RunningProgram(const QProcessEnvironment& environment, const QStringList& arguments = {})
        : m_stateFile(environment.value(QStringLiteral("TONVALE_STATE_FILE")))
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(testableProgramPath, arguments);
        m_process.waitForStarted();
    }
    ~RunningProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    QStringList lines() const
    {
        QFile file(m_stateFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The last recording state the instance wrote, 0 before the first.
    int recordState() const
    {
        int state = 0;
        for (const QString& line : lines())
            if (line.startsWith(QStringLiteral("iRecordState ")))
                state = line.mid(13).toInt();
        return state;
    }
    bool waitForRecordState(int state) const
    {
        return eventually([&] { return recordState() == state; });
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_stateFile;
    QProcess m_process;
};

} // namespace tonvale::test
