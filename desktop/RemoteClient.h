// The other side of the remote control: a short-lived process (tonvale --record, --stop, --toggle,
// --status) that finds the running instance on the session bus and calls it. Where several
// instances run (one owns the name, the others queue for it), the calls go to the one that records,
// so that --record never starts a second recording beside it; otherwise to the name's owner.
#pragma once

#include "base/Result.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <cstdint>

namespace tonvale {

struct RemoteStatus {
    QString state;
    std::int32_t elapsedSeconds = 0;
    // What the running recording's input shows, in words; empty when idle.
    QString input;
};

class RemoteClient {
public:
    explicit RemoteClient(QDBusConnection bus);

    // Whether an instance owns the remote-control name.
    bool instanceRunning() const;
    // Calls Record, Stop or Toggle; the error is the bus's message.
    [[nodiscard]] tv::base::Result<void, QString> call(const QString& method) const;
    [[nodiscard]] tv::base::Result<RemoteStatus, QString> status() const;

private:
    // The unique bus name of the instance that records, else the owner's; empty without one.
    QString target() const;
    QDBusMessage callOn(const QString& destination, const QString& method) const;

    QDBusConnection m_bus;
};

} // namespace tonvale
