/*
 * Gets the recording keys from the desktop portal in two steps, each a call whose real result
 * comes later as a Response signal. bind asks for a session, sessionCreated binds the two
 * shortcuts to it, and shortcutsBound opens the way for activated, which turns a key press into a
 * hot-key identifier. One request is pending at a time, tracked by its path and slot; a failure
 * ends the chain and is reported through the failed callback.
 */
#include "desktop/PortalShortcuts.h"

#include "recorder/HotKeys.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tonvale {

namespace {

    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    const QString recordShortcut = QStringLiteral("record");
    const QString stopShortcut = QStringLiteral("stop");

    // Accepts a path sent either as a D-Bus object path or as a plain string, so that session
    // handles from both can be compared.
    QString pathText(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
            return value.value<QDBusObjectPath>().path();
        return value.toString();
    }

} // namespace

// Writes the id and then the properties as one structure. The reading operator must keep the same
// order, and D-Bus type registration needs both.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, std::function<void(std::uint8_t identifier)> press)
    : m_bus(std::move(bus))
    , m_press(std::move(press))
{
    // Must happen before sessionCreated sends the list, since Qt can't marshal an unregistered
    // type.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

bool PortalShortcuts::offered(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Reading the version property is a cheap test: a portal without this interface answers with
    // an error. The call blocks for up to 3 s.
    get << QString::fromLatin1(interfaceName) << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalShortcuts::nextToken()
{
    // The counter goes up first, giving tonvale1, then tonvale2, so that no two requests of this
    // object share a path.
    return QStringLiteral("tonvale%1").arg(++m_tokens);
}

QString PortalShortcuts::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService();
    // For the bus name ":1.42" and the token "tonvale1", the colon is dropped and the dot becomes
    // an underscore, so the path ends in "1_42/tonvale1".
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

void PortalShortcuts::fail(const QString& reason)
{
    if (failed)
        failed(reason);
}

void PortalShortcuts::request(
    const QString& method, const QList<QVariant>& arguments, const QString& token, const char* slot)
{
    const QString expected = requestPath(token);
    // Listening starts before the call goes out, so that a quick Response isn't lost.
    listenForResponse(expected, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected, slot, method] {
        watcher->deleteLater();
        // The Response may come before the reply; then this request is over already.
        if (m_pendingPath != expected)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // A refused call brings no Response, so the subscription is given up before the
            // failure is reported.
            stopListening();
            fail(QStringLiteral("The desktop portal refused %1: %2").arg(method, reply.error().message()));
            return;
        }
        // Older portals name the request differently from the documented path.
        if (const QString handle = reply.value().path(); handle != expected)
            listenForResponse(handle, slot);
    });
}

void PortalShortcuts::listenForResponse(const QString& path, const char* slot)
{
    // Ends any earlier subscription first, which also lets the reply handler move to a different
    // path without being called twice.
    stopListening();
    m_pendingPath = path;
    m_pendingSlot = slot;
    m_bus.connect(QString::fromLatin1(serviceName), path, requestInterface, QStringLiteral("Response"), this, slot);
}

void PortalShortcuts::stopListening()
{
    if (m_pendingPath.isEmpty())
        return;
    // Disconnecting needs the same path and slot as connecting, which is why both are kept until
    // this is done.
    m_bus.disconnect(QString::fromLatin1(serviceName), m_pendingPath, requestInterface, QStringLiteral("Response"),
        this, m_pendingSlot);
    // The empty path also tells a late reply handler that its request is over.
    m_pendingPath.clear();
    m_pendingSlot = nullptr;
}

void PortalShortcuts::bind()
{
    // Subscribed before the session exists; activated ignores the signals until the binding has
    // succeeded.
    m_bus.connect(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
    const QString token = nextToken();
    // nextToken has already raised the counter, so the first call uses tonvale1 and
    // tonvale_session1.
    const QVariantMap options { { QStringLiteral("handle_token"), token },
        { QStringLiteral("session_handle_token"), QStringLiteral("tonvale_session%1").arg(m_tokens) } };
    request(QStringLiteral("CreateSession"), { options }, token, SLOT(sessionCreated(uint, QVariantMap)));
}

void PortalShortcuts::sessionCreated(uint response, const QVariantMap& results)
{
    stopListening();
    m_session = pathText(results.value(QStringLiteral("session_handle")));
    // Zero means success. A missing handle is treated as a failure too, since the binding and the
    // later comparison need it.
    if (response != 0 || m_session.isEmpty()) {
        fail(QStringLiteral("The desktop portal made no shortcut session (response %1).").arg(response));
        return;
    }
    const QList<PortalShortcut> shortcuts {
        { recordShortcut,
            { { QStringLiteral("description"), QStringLiteral("Start recording") },
                { QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+r") } } },
        { stopShortcut,
            { { QStringLiteral("description"), QStringLiteral("Stop recording") },
                { QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+s") } } },
    };
    const QString token = nextToken();
    request(QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
            QVariantMap { { QStringLiteral("handle_token"), token } } },
        token, SLOT(shortcutsBound(uint, QVariantMap)));
}

void PortalShortcuts::shortcutsBound(uint response, const QVariantMap&)
{
    stopListening();
    if (response != 0) {
        fail(QStringLiteral("The desktop portal did not bind the recording shortcuts (response %1).").arg(response));
        return;
    }
    // Set only after a successful Response; until then key presses are dropped.
    m_bound = true;
}

void PortalShortcuts::activated(const QDBusMessage& signal)
{
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> arguments = signal.arguments();
    // The first two arguments are read below, so a shorter signal is ignored.
    if (arguments.size() < 2)
        return;
    const QString session = pathText(arguments[0]);
    const QString shortcut = arguments[1].toString();
    // Presses that belong to another session are dropped, as are those before the binding.
    if (!m_bound || session != m_session || !m_press)
        return;
    if (shortcut == recordShortcut)
        m_press(HotKeys::recordId);
    else if (shortcut == stopShortcut)
        m_press(HotKeys::stopId);
}

} // namespace tonvale
