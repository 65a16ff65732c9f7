// The private session bus, the bare session environment and running a program to its end.
#include "PrivateBus.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tonvale::test {

// Runs programs to their end in a controlled environment and keeps a D-Bus daemon alive for the
// lifetime of a PrivateBus. The constructor writes a configuration, starts the daemon and reads
// its address; connect opens named connections to that address, and the destructor closes them
// before stopping the daemon. In runToEnd, exit code -1 stands for a crash as well as for a
// program that did not finish in 60 seconds.
Outcome runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return { -1, {}, QStringLiteral("did not finish") };
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError()) };
}

// Starts from this process's environment, removes the variables that would steer the program to a
// display or preset choices, and moves its folders below the given home.
QProcessEnvironment bareEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TONVALE_AUDIO", "TONVALE_SAVE_AS", "TONVALE_STATE_FILE" })
        environment.remove(QString::fromLatin1(name));
    // Nothing here creates this socket, so the program finds no session bus instead of the user's
    // own.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + "/no-bus");
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// Each early return leaves the address empty, so a bus that could not start shows as an empty
// address.
PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    // The system's session configuration would let the bus start installed services; this one
    // knows none, so only what the test starts answers.
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_folder.path())
                   .toUtf8());
    // Closing flushes the text, which must be on disk before the daemon reads it.
    file.close();
    endWithTest(m_daemon);
    // The daemon prints its address on descriptor 1, where QProcess can read it. With --nofork it
    // stays the direct child, so terminate and the death signal reach it.
    m_daemon.start(daemon,
        { QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"), QStringLiteral("--nofork"),
            QStringLiteral("--nopidfile") });
    // The address line doubles as the sign that the daemon is up, with ten seconds allowed for it.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return;
    m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        // A polite stop first, then a kill after five seconds; the second wait collects the ended
        // process.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    // Remembered because Qt holds named connections process-wide until they are disconnected. Use
    // a fresh name for each one, as a name already in use returns the existing connection.
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace tonvale::test
