// A stand-in for the desktop portal's global shortcuts, for tests on a private session bus. It owns
// org.freedesktop.portal.Desktop and answers CreateSession, BindShortcuts and ListShortcuts the
// portal's way (the reply names a Request object, whose Response signal follows). A test interface
// lets the test fire Activated on a session and read back what was bound and which sessions exist.
// By default it binds the list BindShortcuts gives and answers with it. Options:
// --without-shortcuts (a portal that lacks the interface), --refuse-bind (BindShortcuts answers
// response 2), --kde-5-27 (binds only the shortcuts in CreateSession's options, answers
// BindShortcuts with an empty list and ListShortcuts with the session's), --bind-only=ID (of
// BindShortcuts' list only ID is bound, as when the user declines the other).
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

// Serves one virtual object at the portal path, where handleMessage routes each call by interface
// and member name. CreateSession sets the current session and BindShortcuts is accepted for that
// session alone, so a client has to create before it binds. Both calls feed one list of bound
// shortcuts, which ListShortcuts and the test interface read back. main turns the switches into a
// Behaviour, registers the object and then the name, and reports readiness before entering the
// event loop.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString testInterface = QStringLiteral("io.github.tonvale.test.PortalStandIn");

struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}). The reading operator below must keep the same field order,
// or the list no longer decodes.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(Shortcut)

namespace {

class StandIn : public QDBusVirtualObject {
public:
    // The defaults describe a portal that binds whatever it is given; an empty bindOnly means no
    // filter.
    struct Behaviour {
        bool withShortcuts = true;
        bool refuseBind = false;
        bool fromCreateSession = false;
        QString bindOnly;
    };

    explicit StandIn(Behaviour behaviour)
        : m_behaviour(std::move(behaviour))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    // Each path sends a reply and returns true, so a caller gets an error for an unknown member
    // and does not wait for a timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The helpers take a non-const reference; the copy still refers to the same connection.
        QDBusConnection bus = connection;
        // Arguments are read with value(), which yields an invalid QVariant past the end, so a
        // short call reads as empty strings or maps.
        const QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")
            && m_behaviour.withShortcuts && arguments.value(0).toString() == shortcutsInterface
            && arguments.value(1).toString() == QLatin1String("version")) {
            // Properties.Get returns a variant, hence the QDBusVariant around the number.
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() == shortcutsInterface && m_behaviour.withShortcuts) {
            if (member == QLatin1String("CreateSession")) {
                const auto options = qdbus_cast<QVariantMap>(arguments.value(0));
                // A caller :1.42 with the token abc gets
                // /org/freedesktop/portal/desktop/session/1_42/abc. A later CreateSession replaces
                // m_session, while m_sessions keeps the earlier paths too.
                m_session = QStringLiteral("%1/session/%2/%3")
                                .arg(portalPath, senderPart(message), options.value("session_handle_token").toString());
                m_sessions << m_session;
                if (m_behaviour.fromCreateSession)
                    m_bound = readShortcuts(options.value(QStringLiteral("shortcuts")));
                respond(bus, message, options, 0, { { QStringLiteral("session_handle"), m_session } });
                return true;
            }
            if (member == QLatin1String("BindShortcuts")) {
                const QList<Shortcut> given = readShortcuts(arguments.value(1));
                if (!m_behaviour.fromCreateSession) {
                    // A new bind replaces the previous list and does not add to it.
                    m_bound.clear();
                    for (const Shortcut& shortcut : given)
                        if (m_behaviour.bindOnly.isEmpty() || shortcut.id == m_behaviour.bindOnly)
                            m_bound << shortcut;
                }
                // Binding on an older or foreign session path is answered with response 2 and no
                // results, the same as --refuse-bind.
                const bool ownSession = arguments.value(0).value<QDBusObjectPath>().path() == m_session;
                const bool refused = m_behaviour.refuseBind || !ownSession;
                respond(bus, message, qdbus_cast<QVariantMap>(arguments.value(3)), refused ? 2 : 0,
                    refused ? QVariantMap()
                            : shortcutsResult(m_behaviour.fromCreateSession ? QList<Shortcut>() : m_bound));
                return true;
            }
            if (member == QLatin1String("ListShortcuts")) {
                respond(bus, message, qdbus_cast<QVariantMap>(arguments.value(1)), 0, shortcutsResult(m_bound));
                return true;
            }
        }
        if (message.interface() == testInterface) {
            if (member == QLatin1String("Bound")) {
                QStringList bound;
                // One string per shortcut, such as "start|Start recording|F9"; an absent property
                // leaves its place between the bars empty.
                for (const Shortcut& shortcut : m_bound)
                    bound << QStringLiteral("%1|%2|%3")
                                 .arg(shortcut.id, shortcut.properties.value("description").toString(),
                                     shortcut.properties.value("preferred_trigger").toString());
                bus.send(message.createReply(bound));
                return true;
            }
            if (member == QLatin1String("Sessions")) {
                bus.send(message.createReply(m_sessions));
                return true;
            }
            if (member == QLatin1String("ActivateOn")) {
                activate(bus, arguments.value(0).toString(), arguments.value(1).toString());
                bus.send(message.createReply());
                return true;
            }
            // The elsewhere path has "other" where CreateSession puts the caller's bus name, so it
            // belongs to no session made here and shows how a client treats a signal for someone
            // else's session.
            if (member == QLatin1String("Activate") || member == QLatin1String("ActivateElsewhere")) {
                const QString session = member == QLatin1String("Activate")
                    ? m_session
                    : QStringLiteral("%1/session/other/elsewhere").arg(portalPath);
                // The signal is sent before the reply, so it is already on its way when the test's
                // call returns.
                activate(bus, session, arguments.value(0).toString());
                bus.send(message.createReply());
                return true;
            }
        }
        // Calls to the shortcuts interface also end here under --without-shortcuts, while the test
        // interface keeps working.
        bus.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not offered here")));
        return true;
    }

private:
    static QList<Shortcut> readShortcuts(const QVariant& value)
    {
        // A nested list arrives still packed as a QDBusArgument. Any other type, such as the
        // invalid value of an absent option, counts as an empty list.
        if (value.metaType() != QMetaType::fromType<QDBusArgument>())
            return {};
        return qdbus_cast<QList<Shortcut>>(value);
    }

    // A response's `shortcuts`: each one's id, description and a trigger description.
    static QVariantMap shortcutsResult(const QList<Shortcut>& bound)
    {
        QList<Shortcut> listed;
        // The requested trigger comes back under another key: a preferred_trigger of "F9" is
        // reported as a trigger_description of "F9".
        for (const Shortcut& shortcut : bound)
            listed << Shortcut { shortcut.id,
                { { QStringLiteral("description"), shortcut.properties.value("description") },
                    { QStringLiteral("trigger_description"), shortcut.properties.value("preferred_trigger") } } };
        return { { QStringLiteral("shortcuts"), QVariant::fromValue(listed) } };
    }

    static void activate(QDBusConnection& bus, const QString& session, const QString& shortcut)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        // The C++ types fix the signature osta{sv}: a plain QString for the session would go out
        // as s, not o, and a receiver expecting an object path would not match it.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1234) << QVariantMap();
        bus.send(signal);
    }

    static QString senderPart(const QDBusMessage& message)
    {
        QString sender = message.service();
        // Object paths allow neither colons nor dots, so ":1.42" loses its first character and
        // becomes "1_42".
        return sender.remove(0, 1).replace(u'.', u'_');
    }

    // The reply names the Request object; its Response comes after the reply, as from the portal.
    static void respond(QDBusConnection& bus, const QDBusMessage& message, const QVariantMap& options, uint response,
        const QVariantMap& results)
    {
        // The path follows from the caller's bus name and its handle_token, so a client can work
        // it out and subscribe before it makes the call, and then cannot miss the Response.
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(portalPath, senderPart(message), options.value("handle_token").toString());
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        bus.send(signal);
    }

    Behaviour m_behaviour;
    QString m_session;
    QStringList m_sessions;
    // One list for the whole process, not one per session.
    QList<Shortcut> m_bound;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // QtDBus needs the structure and the list registered separately, and before the first message,
    // to pack or unpack either.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    const QStringList arguments = QCoreApplication::arguments();
    StandIn::Behaviour behaviour;
    behaviour.withShortcuts = !arguments.contains(QStringLiteral("--without-shortcuts"));
    behaviour.refuseBind = arguments.contains(QStringLiteral("--refuse-bind"));
    behaviour.fromCreateSession = arguments.contains(QStringLiteral("--kde-5-27"));
    // Everything after the first equals sign is the ID, so "--bind-only=a=b" selects "a=b"; if the
    // switch is repeated, the last one wins.
    for (const QString& argument : arguments)
        if (argument.startsWith(QStringLiteral("--bind-only=")))
            behaviour.bindOnly = argument.section(u'=', 1);
    StandIn standIn(behaviour);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes first, so that whoever sees the name appear already finds something
    // answering at the path.
    if (!bus.registerVirtualObject(portalPath, &standIn)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "portal stand-in: cannot take the portal's name\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in blocks, so without the flush a parent waiting for this line
    // would get nothing while the event loop runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
