/*
 * Asks the bus about a running recorder and calls it from another process. instanceRunning only
 * queries the bus daemon about the name, while call and status send a message to the instance
 * itself and block for the reply. An error reply, including one for a timeout or an absent
 * instance, becomes the error text of the std::expected.
 */
#include "desktop/RemoteClient.h"

#include "desktop/RemoteControl.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tonvale {

namespace {

    // Upper limit on a blocking call: with no reply after 5 seconds Qt hands back an error
    // message, which the callers below treat like a refusal.
    constexpr int callTimeoutMs = 5000;

    QDBusMessage methodCall(const QString& method)
    {
        return QDBusMessage::createMethodCall(QString::fromLatin1(RemoteControl::serviceName),
            QString::fromLatin1(RemoteControl::objectPath), QString::fromLatin1(RemoteControl::interfaceName), method);
    }

} // namespace

RemoteClient::RemoteClient(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool RemoteClient::instanceRunning() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const auto owned = m_bus.interface()->isServiceRegistered(QString::fromLatin1(RemoteControl::serviceName));
    return owned.isValid() && owned.value();
}

std::expected<void, QString> RemoteClient::call(const QString& method) const
{
    const QDBusMessage reply = m_bus.call(methodCall(method), QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(reply.errorMessage());
    return {};
}

std::expected<RemoteStatus, QString> RemoteClient::status() const
{
    const QDBusMessage reply = m_bus.call(methodCall(QStringLiteral("Status")), QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(reply.errorMessage());
    const QList<QVariant> values = reply.arguments();
    // The method's return value comes first and its out parameter second, so a good reply has
    // exactly two values. The count is checked before either is indexed.
    if (values.size() != 2)
        return std::unexpected(QStringLiteral("the instance answered with %1 values instead of 2").arg(values.size()));
    return RemoteStatus { values[0].toString(), values[1].toInt() };
}

} // namespace tonvale
