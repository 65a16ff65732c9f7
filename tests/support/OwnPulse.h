// A PulseAudio daemon of one test's own, on a socket in the test's folder, with the modules the
// test names loaded; stopped by signals to its pid, so a test may stall or kill it.
#pragma once

#include "support/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>

namespace tonvale::test {

class OwnPulse {
public:
    // `modules`: each a module's line as `-L` takes it (the sinks and sources the test records).
    OwnPulse(const QString& folder, const QStringList& modules)
        : m_socket(QDir(folder).filePath(QStringLiteral("pa.sock")))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        endWithTest(m_daemon);
        QStringList arguments { QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_socket };
        for (const QString& module : modules)
            arguments << QStringLiteral("-L") << module;
        m_daemon.start(QStringLiteral("pulseaudio"), arguments);
        m_running = m_daemon.waitForStarted() && eventually([&] { return QFileInfo::exists(m_socket); }, 10000);
    }
    ~OwnPulse() { kill(); }
    OwnPulse(const OwnPulse&) = delete;
    OwnPulse& operator=(const OwnPulse&) = delete;

    bool running() const { return m_running; }
    QString server() const { return QStringLiteral("unix:") + m_socket; }
    void signal(int number) const
    {
        if (m_daemon.state() != QProcess::NotRunning)
            ::kill(pid_t(m_daemon.processId()), number);
    }
    // A stopped daemon is continued first, so that it ends at once.
    void kill()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            signal(SIGCONT);
            ::kill(pid_t(m_daemon.processId()), SIGKILL);
            m_daemon.waitForFinished();
        }
    }

private:
    QString m_socket;
    QProcess m_daemon;
    bool m_running = false;
};

} // namespace tonvale::test
