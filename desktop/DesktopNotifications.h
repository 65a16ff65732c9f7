// Desktop notifications through org.freedesktop.Notifications on the session bus. Without a
// notification server on the bus (running or startable) nothing is sent at all.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace tonvale {

class DesktopNotifications {
public:
    explicit DesktopNotifications(QDBusConnection bus);

    // Whether a notification server owns its name or the bus can start one.
    bool available() const;
    // Sends without waiting for the server's answer.
    void notify(const QString& summary, const QString& body) const;

    static constexpr const char* serviceName = "org.freedesktop.Notifications";

private:
    QDBusConnection m_bus;
};

} // namespace tonvale
