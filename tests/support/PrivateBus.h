// A private session bus for one test (dbus-daemon --session --nofork, stopped by its pid), the
// environment of a session without the developer's own display or bus, and running the program or
// a helper to its end with its exit status and output.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tonvale::test {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    QString firstLine() const
    {
        const QString& text = out.isEmpty() ? err : out;
        return text.section(u'\n', 0, 0);
    }
};

Outcome runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);

// The environment of a session without a display or a bus of the developer's own.
QProcessEnvironment bareEnvironment(const QString& home);

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A connection of this process to the private bus, closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace tonvale::test
