/*
 * Asks the bus whether a notification server is there and hands messages to it. The question
 * blocks for an answer, while sending does not wait, so a caller asks once and then sends freely.
 */
#include "desktop/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace tonvale {

DesktopNotifications::DesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool DesktopNotifications::available() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QString name = QString::fromLatin1(serviceName);
    // An invalid reply is treated like a missing owner, and the search goes on to the servers the
    // bus could start.
    if (const auto owned = m_bus.interface()->isServiceRegistered(name); owned.isValid() && owned.value())
        return true;
    const QDBusMessage activatable = m_bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
        && activatable.arguments().constFirst().toStringList().contains(name);
}

void DesktopNotifications::notify(const QString& summary, const QString& body) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
        QStringLiteral("/org/freedesktop/Notifications"), QString::fromLatin1(serviceName), QStringLiteral("Notify"));
    // The argument types must match the method's D-Bus signature, hence the explicit uint and int.
    // Id 0 replaces no earlier notification, and -1 leaves the display time to the server.
    message << QStringLiteral("Tonvale") << uint(0) << QStringLiteral("tonvale") << summary << body << QStringList()
            << QVariantMap { { QStringLiteral("desktop-entry"), QStringLiteral("tonvale") } } << int(-1);
    m_bus.asyncCall(message);
}

} // namespace tonvale
