// A stand-in for the desktop portal's global shortcuts, for tests on a private session bus. It owns
// org.freedesktop.portal.Desktop and answers CreateSession and BindShortcuts the portal's way (the
// reply names a Request object, whose Response signal follows). A test interface lets the test
// fire Activated and read back what was bound. Options: --without-shortcuts (a portal that lacks
// the interface), --refuse-bind (BindShortcuts answers response 2).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

// Messages sent to the portal's object path land in one virtual object that picks them apart by
// interface and member and answers by hand. CreateSession stores a session path, BindShortcuts
// compares the caller's session with it and stores the requested keys as text, and the test
// interface reads that text back or emits Activated for the stored session. Only the latest
// session and the latest bind are kept. main claims the object and the bus name before it prints
// its line, so a parent process can wait for output and then call.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString testInterface = QStringLiteral("io.github.tonvale.test.PortalStandIn");

class StandIn : public QDBusVirtualObject {
public:
    StandIn(bool withShortcuts, bool refuseBind)
        : m_withShortcuts(withShortcuts)
        , m_refuseBind(refuseBind)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt that the message was dealt with, so each path sends its own reply or
    // error. Without m_withShortcuts the version query and the shortcut calls fall through to the
    // final error, while the test interface still answers.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // respond() takes a non-const reference; copies of a QDBusConnection share one connection.
        QDBusConnection bus = connection;
        const QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        // value(n) gives an invalid QVariant for an absent argument, so a short call fails the
        // comparison instead of reading out of range.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")
            && m_withShortcuts && arguments.value(0).toString() == shortcutsInterface
            && arguments.value(1).toString() == QLatin1String("version")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() == shortcutsInterface && m_withShortcuts) {
            if (member == QLatin1String("CreateSession")) {
                const auto options = qdbus_cast<QVariantMap>(arguments.value(0));
                // Sender :1.42 with the token abc gives
                // /org/freedesktop/portal/desktop/session/1_42/abc.
                m_session = QStringLiteral("%1/session/%2/%3")
                                .arg(portalPath, senderPart(message), options.value("session_handle_token").toString());
                respond(bus, message, options, 0, { { QStringLiteral("session_handle"), m_session } });
                return true;
            }
            if (member == QLatin1String("BindShortcuts")) {
                // Cleared before the outcome is known, so a refused bind still leaves its keys
                // readable through Bound.
                m_bound.clear();
                // The list arrives undecoded and must be read in wire order: the array, then per
                // element a structure with the id and its property map.
                const auto shortcuts = arguments.value(1).value<QDBusArgument>();
                shortcuts.beginArray();
                while (!shortcuts.atEnd()) {
                    QString id;
                    QVariantMap properties;
                    shortcuts.beginStructure();
                    shortcuts >> id >> properties;
                    shortcuts.endStructure();
                    m_bound << QStringLiteral("%1|%2|%3")
                                   .arg(id, properties.value("description").toString(),
                                       properties.value("preferred_trigger").toString());
                }
                shortcuts.endArray();
                // A bind for a session other than the stored one gets response 2 even without
                // --refuse-bind.
                const bool ownSession = arguments.value(0).value<QDBusObjectPath>().path() == m_session;
                respond(
                    bus, message, qdbus_cast<QVariantMap>(arguments.value(3)), m_refuseBind || !ownSession ? 2 : 0, {});
                return true;
            }
        }
        if (message.interface() == testInterface) {
            if (member == QLatin1String("Bound")) {
                bus.send(message.createReply(m_bound));
                return true;
            }
            if (member == QLatin1String("Activate") || member == QLatin1String("ActivateElsewhere")) {
                const QString session = member == QLatin1String("Activate")
                    ? m_session
                    : QStringLiteral("%1/session/other/elsewhere").arg(portalPath);
                QDBusMessage signal
                    = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
                // The explicit types fix the signature; a plain 1234 would go out as a signed
                // 32-bit number.
                signal << QVariant::fromValue(QDBusObjectPath(session)) << arguments.value(0).toString()
                       << qulonglong(1234) << QVariantMap();
                // Sent ahead of the reply, so the signal is already out when the caller's blocking
                // call returns.
                bus.send(signal);
                bus.send(message.createReply());
                return true;
            }
        }
        // An error reply ends the caller's wait at once; silence would hold it until its timeout.
        bus.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not offered here")));
        return true;
    }

private:
    // Turns a unique name such as :1.42 into 1_42, since an object path element allows neither
    // colon nor dot.
    static QString senderPart(const QDBusMessage& message)
    {
        QString sender = message.service();
        return sender.remove(0, 1).replace(u'.', u'_');
    }

    // The reply names the Request object; its Response comes after the reply, as from the portal.
    static void respond(QDBusConnection& bus, const QDBusMessage& message, const QVariantMap& options, uint response,
        const QVariantMap& results)
    {
        // Built from the caller's own name and token, so the caller can work out the path and
        // subscribe before Response is sent.
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(portalPath, senderPart(message), options.value("handle_token").toString());
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        bus.send(signal);
    }

    bool m_withShortcuts;
    bool m_refuseBind;
    QString m_session;
    QStringList m_bound;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    StandIn standIn(!arguments.contains(QStringLiteral("--without-shortcuts")),
        arguments.contains(QStringLiteral("--refuse-bind")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object comes first: once the name is visible a call may arrive, and it must find
    // something to answer it.
    if (!bus.registerVirtualObject(portalPath, &standIn)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "portal stand-in: cannot take the portal's name\n");
        return 1;
    }
    std::printf("ready\n");
    // Standard output is buffered when it is a pipe, so without the flush the line could stay
    // unseen while exec() runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
