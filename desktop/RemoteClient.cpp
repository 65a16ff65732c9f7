/*
 * Calls the running instance's remote-control object and waits for the answer. Several instances
 * can queue for the one service name, so call() and status() first ask target() which of them to
 * address. That choice is made anew each time, because the recording instance can change between
 * calls. Errors from the bus come back as text in the result.
 */
#include "desktop/RemoteClient.h"

#include "base/Result.h"
#include "desktop/RemoteControl.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tonvale {

namespace {

    constexpr int callTimeoutMs = 5000;

    // Applies to each instance asked in turn, so three that do not answer hold target() up for
    // about 6 seconds.
    constexpr int probeTimeoutMs = 2000;

} // namespace

RemoteClient::RemoteClient(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool RemoteClient::instanceRunning() const
{
    // Without a connection there is no bus interface to ask, and a failed query below also counts
    // as no instance.
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const auto owned = m_bus.interface()->isServiceRegistered(QString::fromLatin1(RemoteControl::serviceName));
    return owned.isValid() && owned.value();
}

QDBusMessage RemoteClient::callOn(const QString& destination, const QString& method) const
{
    const QDBusMessage call = QDBusMessage::createMethodCall(destination,
        QString::fromLatin1(RemoteControl::objectPath), QString::fromLatin1(RemoteControl::interfaceName), method);
    return m_bus.call(call, QDBus::Block, callTimeoutMs);
}

// Prefers the instance that is recording. With the queue ":1.10", ":1.25" and the second one
// recording, the result is ":1.25".
QString RemoteClient::target() const
{
    const QString name = QString::fromLatin1(RemoteControl::serviceName);
    const QDBusMessage owners = m_bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"))
        << name);
    const QStringList queue = owners.type() == QDBusMessage::ReplyMessage && !owners.arguments().isEmpty()
        ? owners.arguments().constFirst().toStringList()
        : QStringList();
    // A single owner needs no probing. If the queue could not be read, the service name itself is
    // returned and the bus picks the owner.
    if (queue.size() < 2)
        return queue.value(0, name);
    for (const QString& instance : queue) {
        QDBusMessage status = QDBusMessage::createMethodCall(instance, QString::fromLatin1(RemoteControl::objectPath),
            QString::fromLatin1(RemoteControl::interfaceName), QStringLiteral("Status"));
        const QDBusMessage reply = m_bus.call(status, QDBus::Block, probeTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage
            && reply.arguments().value(0).toString() == QLatin1String("recording"))
            return instance;
    }
    // None reports a recording, so the command goes to the first in the queue, which owns the
    // name.
    return queue.constFirst();
}

tv::base::Result<void, QString> RemoteClient::call(const QString& method) const
{
    const QDBusMessage reply = callOn(target(), method);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(reply.errorMessage());
    return {};
}

tv::base::Result<RemoteStatus, QString> RemoteClient::status() const
{
    const QDBusMessage reply = callOn(target(), QStringLiteral("Status"));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(reply.errorMessage());
    const QList<QVariant> values = reply.arguments();
    // Checked before the values are read by index; another count becomes an error that names it.
    if (values.size() != 3)
        return std::unexpected(QStringLiteral("the instance answered with %1 values instead of 3").arg(values.size()));
    return RemoteStatus { values[0].toString(), values[1].toInt(), values[2].toString() };
}

} // namespace tonvale
