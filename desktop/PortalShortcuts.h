// The two recording keys on Wayland desktops, through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts): a session of this instance's own is created with
// "Start recording" and "Stop recording" (Ctrl+Alt+R and Ctrl+Alt+S as preferred triggers) in its
// options, the same two are bound with BindShortcuts, and each activation reaches the same dispatch
// as the X11 hot keys. Backends differ in which of the two calls they take the list from, so what
// was bound is read from both answers, and from ListShortcuts when neither names both; keys left
// unbound are told once with the commands to bind instead. Each portal call answers through a
// Request object whose Response signal carries the result.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>

namespace tonvale {

// One entry of BindShortcuts' a(sa{sv}): the shortcut's id and its description and trigger.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

class PortalShortcuts : public QObject {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interfaceName = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* missingNote
        = "This desktop offers programs no global shortcuts, so to record from any window bind the commands "
          "tonvale --record and tonvale --stop to keys in the desktop's keyboard settings.";

    // `press` gets HotKeys::recordId or HotKeys::stopId.
    PortalShortcuts(QDBusConnection bus, std::function<void(std::uint8_t identifier)> press);

    // Whether the portal on this bus has the global-shortcuts interface.
    static bool offered(QDBusConnection bus);

    // Starts CreateSession, then BindShortcuts; returns at once.
    void bind();
    // Once the portal has answered: at least one of the two keys is bound.
    bool bound() const { return m_bound; }
    // The shortcut ids the portal reports as bound ("record", "stop").
    const QStringList& boundShortcuts() const { return m_boundIds; }

    // Told one sentence when the portal refuses; the program runs on without the keys.
    std::function<void(const QString& reason)> failed;
    // Told once, when the portal has answered and left a key unbound: which keys, and which
    // commands to bind to keys instead.
    std::function<void(const QString& text)> unbound;

    // The sentence for the shortcut ids that are missing, empty when none is.
    static QString unboundText(bool recordBound, bool stopBound);

private Q_SLOTS:
    void sessionCreated(uint response, const QVariantMap& results);
    void shortcutsBound(uint response, const QVariantMap& results);
    void shortcutsListed(uint response, const QVariantMap& results);
    void activated(const QDBusMessage& signal);

private:
    // Subscribes to the Response of the request named by `token`, then calls `method`; `slot`
    // receives the response.
    void request(const QString& method, const QList<QVariant>& arguments, const QString& token, const char* slot);
    void listenForResponse(const QString& path, const char* slot);
    void stopListening();
    QString requestPath(const QString& token) const;
    QString nextToken();
    void fail(const QString& reason);
    // Adds the ids of a response's `shortcuts` to those bound.
    void noteBound(const QVariantMap& results);
    bool allBound() const;
    void finish();
    QString sessionToken() const;

    QDBusConnection m_bus;
    std::function<void(std::uint8_t)> m_press;
    QString m_session;
    QString m_pendingPath;
    const char* m_pendingSlot = nullptr;
    int m_tokens = 0;
    bool m_bound = false;
    QStringList m_boundIds;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

} // namespace tonvale

Q_DECLARE_METATYPE(tonvale::PortalShortcut)
