/*
 * Runs a chain of asynchronous portal calls that ends in finish(): CreateSession, BindShortcuts
 * and, if a key is still unaccounted for, ListShortcuts. request() sends a call and names the slot
 * for its Response, and that slot starts the next call, so one request is pending at a time. The
 * ids gathered on the way decide which activations are passed on and what the user is told about
 * missing keys.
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
    // The two ids go to the portal and are compared with what it sends back, in its lists and in
    // Activated, so both directions must use the same text.
    const QString recordShortcut = QStringLiteral("record");
    const QString stopShortcut = QStringLiteral("stop");

    // Sent with CreateSession and again with BindShortcuts, so both calls describe the same keys.
    QList<PortalShortcut> recordingShortcuts()
    {
        return {
            { recordShortcut,
                { { QStringLiteral("description"), QStringLiteral("Start recording") },
                    { QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+r") } } },
            { stopShortcut,
                { { QStringLiteral("description"), QStringLiteral("Stop recording") },
                    { QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+s") } } },
        };
    }

    // Takes a handle sent as an object path or as a plain string. A missing value gives an empty
    // string, which sessionCreated treats as a failure.
    QString pathText(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
            return value.value<QDBusObjectPath>().path();
        return value.toString();
    }

} // namespace

// Writes the D-Bus structure (sa{sv}). The order of the fields is the wire format, and the reading
// operator below must keep to it.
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
    // Qt has to know both types before a list of shortcuts can be sent inside a QVariant, so this
    // comes before bind().
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

// Probes by reading the interface's version property. The number itself is not looked at: any
// reply means yes, while an error or no answer within 3 seconds means no. The caller is blocked
// meanwhile.
bool PortalShortcuts::offered(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(interfaceName) << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Counts up from "tonvale1", so no two requests of this object share a path. The late reply of an
// earlier call can therefore be told from the request now pending.
QString PortalShortcuts::nextToken()
{
    return QStringLiteral("tonvale%1").arg(++m_tokens);
}

// Works out the request's path before the portal has named it. For the bus name ":1.42" and the
// token "tonvale1" it ends in "request/1_42/tonvale1".
QString PortalShortcuts::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService();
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
    // Listening starts before the call is sent; otherwise a quick Response could be gone before
    // anyone had subscribed.
    const QString expected = requestPath(token);
    listenForResponse(expected, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), method);
    call.setArguments(arguments);
    // The watcher is a child of this object, and the connection has it as context, so the lambda
    // does not run after the object is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected, slot, method] {
        watcher->deleteLater();
        // The Response may come before the reply; then this request is over already.
        if (m_pendingPath != expected)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // A refused call brings no Response, so the subscription is dropped here and the chain
            // stops, or ends in finish() for ListShortcuts.
            stopListening();
            // A portal of the first version has no ListShortcuts; the answers so far are all.
            if (method == QLatin1String("ListShortcuts")) {
                finish();
                return;
            }
            fail(QStringLiteral("The desktop portal refused %1: %2").arg(method, reply.error().message()));
            return;
        }
        // Older portals name the request differently from the documented path.
        if (const QString handle = reply.value().path(); handle != expected)
            listenForResponse(handle, slot);
    });
}

// Replaces the subscription before it, so one path is listened to at a time. Path and slot are
// kept because disconnecting needs the same values. The slot text is not copied and must outlive
// the subscription, as a SLOT() literal does.
void PortalShortcuts::listenForResponse(const QString& path, const char* slot)
{
    stopListening();
    m_pendingPath = path;
    m_pendingSlot = slot;
    m_bus.connect(QString::fromLatin1(serviceName), path, requestInterface, QStringLiteral("Response"), this, slot);
}

void PortalShortcuts::stopListening()
{
    if (m_pendingPath.isEmpty())
        return;
    m_bus.disconnect(QString::fromLatin1(serviceName), m_pendingPath, requestInterface, QStringLiteral("Response"),
        this, m_pendingSlot);
    // The empty path marks the request as over: request() compares it when the reply comes, and a
    // second call of this method returns early.
    m_pendingPath.clear();
    m_pendingSlot = nullptr;
}

// The name ":1.42" gives "tonvale_1_42", as a token may not hold the colon or the dot.
QString PortalShortcuts::sessionToken() const
{
    // The unique bus name tells the instances apart: Activated reaches every session's owner, and
    // a shared session would start a recording in each.
    QString sender = m_bus.baseService();
    sender.remove(u':').replace(u'.', u'_');
    return QStringLiteral("tonvale_%1").arg(sender);
}

// The empty text for two bound keys is also a signal: finish() then tells the user nothing.
QString PortalShortcuts::unboundText(bool recordBound, bool stopBound)
{
    if (!recordBound && !stopBound)
        return QStringLiteral(
            "The desktop did not bind Ctrl+Alt+R (start recording) or Ctrl+Alt+S (stop recording). To record from "
            "any window, bind the commands tonvale --record and tonvale --stop to keys in the desktop's keyboard "
            "settings.");
    if (!recordBound)
        return QStringLiteral("The desktop did not bind Ctrl+Alt+R (start recording). To start recording from any "
                              "window, bind the command tonvale --record to a key in the desktop's keyboard settings.");
    if (!stopBound)
        return QStringLiteral("The desktop did not bind Ctrl+Alt+S (stop recording). To stop recording from any "
                              "window, bind the command tonvale --stop to a key in the desktop's keyboard settings.");
    return {};
}

void PortalShortcuts::bind()
{
    // Subscribed before the session exists, so no activation is missed later; activated() drops
    // signals until finish() has set m_bound.
    m_bus.connect(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
    const QString token = nextToken();
    const QVariantMap options { { QStringLiteral("handle_token"), token },
        { QStringLiteral("session_handle_token"), sessionToken() },
        { QStringLiteral("shortcuts"), QVariant::fromValue(recordingShortcuts()) } };
    request(QStringLiteral("CreateSession"), { options }, token, SLOT(sessionCreated(uint, QVariantMap)));
}

// Adds to the ids from earlier answers and takes none away. An answer without a list changes
// nothing, and repeated or foreign ids are skipped.
void PortalShortcuts::noteBound(const QVariantMap& results)
{
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    if (!listed.isValid())
        return;
    for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(listed))
        if (!m_boundIds.contains(shortcut.id) && (shortcut.id == recordShortcut || shortcut.id == stopShortcut))
            m_boundIds << shortcut.id;
}

bool PortalShortcuts::allBound() const
{
    return m_boundIds.contains(recordShortcut) && m_boundIds.contains(stopShortcut);
}

void PortalShortcuts::sessionCreated(uint response, const QVariantMap& results)
{
    stopListening();
    m_session = pathText(results.value(QStringLiteral("session_handle")));
    // Response 0 means success. A session without a handle is refused too, because the later calls
    // and the check in activated() depend on it.
    if (response != 0 || m_session.isEmpty()) {
        fail(QStringLiteral("The desktop portal made no shortcut session (response %1).").arg(response));
        return;
    }
    noteBound(results);
    const QString token = nextToken();
    request(QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(recordingShortcuts()), QString(),
            QVariantMap { { QStringLiteral("handle_token"), token } } },
        token, SLOT(shortcutsBound(uint, QVariantMap)));
}

void PortalShortcuts::shortcutsBound(uint response, const QVariantMap& results)
{
    // The request has been answered, so its subscription ends before the next request begins.
    stopListening();
    if (response != 0) {
        fail(QStringLiteral("The desktop portal did not bind the recording shortcuts (response %1).").arg(response));
        return;
    }
    noteBound(results);
    if (allBound()) {
        finish();
        return;
    }
    // A backend that took the list from CreateSession may answer BindShortcuts with none.
    const QString token = nextToken();
    request(QStringLiteral("ListShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap { { QStringLiteral("handle_token"), token } } },
        token, SLOT(shortcutsListed(uint, QVariantMap)));
}

void PortalShortcuts::shortcutsListed(uint response, const QVariantMap& results)
{
    stopListening();
    // A refusal here is no failure: what the two earlier answers reported still counts, and
    // finish() judges by that.
    if (response == 0)
        noteBound(results);
    finish();
}

// Ends the chain. One bound key is enough to let activations through; if just "stop" was bound,
// m_bound is true and the user is told about Ctrl+Alt+R.
void PortalShortcuts::finish()
{
    m_bound = !m_boundIds.isEmpty();
    const QString text = unboundText(m_boundIds.contains(recordShortcut), m_boundIds.contains(stopShortcut));
    if (!text.isEmpty() && unbound)
        unbound(text);
}

void PortalShortcuts::activated(const QDBusMessage& signal)
{
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.size() < 2)
        return;
    const QString session = pathText(arguments[0]);
    const QString shortcut = arguments[1].toString();
    // Drops signals that come before the chain has ended, belong to another session or name an id
    // the portal did not report as bound.
    if (!m_bound || session != m_session || !m_press || !m_boundIds.contains(shortcut))
        return;
    if (shortcut == recordShortcut)
        m_press(HotKeys::recordId);
    else if (shortcut == stopShortcut)
        m_press(HotKeys::stopId);
}

} // namespace tonvale
