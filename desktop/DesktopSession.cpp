/*
 * Connects the recorder, the hot keys and the MP3 conversion to services on one bus connection.
 * The work is split in two around the loading of the main window: beforeLoad publishes the remote
 * control and decides where the keys come from, and afterShow starts what needs the window shown.
 * Notifications reach the module and the conversion through function objects that point back here,
 * which the destructor takes away again.
 */
#include "desktop/DesktopSession.h"

#include "playback/Mp3Conversion.h"

#include "forms/MsgBox.h"

#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

namespace tonvale {

// m_notifications is built from m_bus, not from the moved parameter, so m_bus must stay declared
// before it in the class.
DesktopSession::DesktopSession(
    QDBusConnection bus, AppModule& module, const RecordingState& state, HotKeys& hotKeys, Mp3Conversion& mp3Conversion)
    : m_module(module)
    , m_hotKeys(hotKeys)
    , m_mp3Conversion(mp3Conversion)
    , m_bus(std::move(bus))
    , m_notifications(m_bus)
    , m_remote(state, module, hotKeys)
{
}

bool DesktopSession::sessionBusNamed()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
}

void DesktopSession::refuseBusOfOurOwn()
{
    // An address of no known kind: every connection fails at once.
    if (!sessionBusNamed())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

QDBusConnection DesktopSession::sessionBus(const QString& name)
{
    // This name was not connected before, so Qt returns a disconnected object and callers can test
    // isConnected() instead of handling a special case.
    if (!sessionBusNamed())
        return QDBusConnection(QStringLiteral("tonvale-no-session-bus"));
    return name.isEmpty() ? QDBusConnection::sessionBus()
                          : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

DesktopSession::~DesktopSession()
{
    // Both functions may hold this object's address, so they are cleared while the module and the
    // conversion, held by reference, still exist. Both must outlive the session.
    m_module.notify = nullptr;
    m_mp3Conversion.setNotify(nullptr);
}

void DesktopSession::beforeLoad()
{
    // Before the load step, whose hot-key box is modal: commands are answered while it is up.
    m_remote.publish(m_bus);
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // A window on the compositor itself has no X server to grab keys on.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        m_hotKeys.x11Keys = false;
    // Reached under XWayland too: there x11Keys is left alone and the portal is used as well.
    if (PortalShortcuts::offered(m_bus)) {
        // The object is made now so that the key settings are known before the load step, but the
        // portal is asked for the shortcuts in afterShow.
        m_portal = std::make_unique<PortalShortcuts>(
            m_bus, [this](std::uint8_t identifier) { m_hotKeys.HotkeyDispatch(identifier); });
        m_portal->failed
            = [](const QString& reason) { std::fprintf(stderr, "tonvale: %s\n", reason.toLocal8Bit().constData()); };
        m_portal->unbound = [](const QString& text) {
            // Out of the bus's signal delivery: the box runs a modal loop.
            QTimer::singleShot(0, [text] {
                tv::forms::MsgBox(
                    text, tv::forms::vbExclamation | tv::forms::vbOKOnly, QStringLiteral("Hotkey Assign"));
            });
        };
        m_hotKeys.keysFromPortal = true;
    } else {
        m_hotKeys.startupNote = QString::fromLatin1(PortalShortcuts::missingNote);
    }
}

// Runs once at the start and again on each change of the server's owner, so a server that goes
// away also takes the functions with it.
void DesktopSession::followNotificationServer()
{
    if (m_notifications.available()) {
        m_module.notify
            = [this](const QString& summary, const QString& body) { m_notifications.notify(summary, body); };
        m_mp3Conversion.setNotify(m_module.notify);
    } else {
        m_module.notify = nullptr;
        m_mp3Conversion.setNotify(nullptr);
    }
}

void DesktopSession::afterShow(bool recordNow)
{
    followNotificationServer();
    // Without a bus no owner can change, so there is nothing to watch.
    if (m_bus.isConnected()) {
        m_notificationServer = std::make_unique<QDBusServiceWatcher>(
            QString::fromLatin1(DesktopNotifications::serviceName), m_bus, QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(m_notificationServer.get(), &QDBusServiceWatcher::serviceOwnerChanged,
            [this] { followNotificationServer(); });
    }
    m_remote.acceptPresses();
    if (m_portal)
        m_portal->bind();
    // Waits for the event loop, so the recording starts after this method has returned, through
    // the same dispatch as a key press.
    if (recordNow)
        QTimer::singleShot(0, [this] { m_hotKeys.HotkeyDispatch(HotKeys::recordId); });
}

} // namespace tonvale
