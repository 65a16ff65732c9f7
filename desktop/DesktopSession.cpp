/*
 * Connects the recorder, the hot keys and the MP3 conversion to the services on the session bus.
 * beforeLoad decides whether the portal delivers the keys, and afterShow then switches on
 * notifications, remote control and the portal's binding. The callbacks handed out point back into
 * this object, so the destructor takes them away.
 */
#include "desktop/DesktopSession.h"

#include "playback/Mp3Conversion.h"

#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace tonvale {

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
    // Qt returns an unconnected object for a name that was never connected, so callers get a
    // connection that simply fails.
    if (!sessionBusNamed())
        return QDBusConnection(QStringLiteral("tonvale-no-session-bus"));
    return name.isEmpty() ? QDBusConnection::sessionBus()
                          : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

DesktopSession::~DesktopSession()
{
    // Both callbacks capture this object and would dangle if the module or the conversion used
    // them later.
    m_module.notify = nullptr;
    m_mp3Conversion.setNotify(nullptr);
}

void DesktopSession::beforeLoad()
{
    // Without Wayland the portal is not asked, and the hot keys keep their defaults.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (PortalShortcuts::offered(m_bus)) {
        // Only created here; the shortcuts are bound in afterShow. The hot keys must know their
        // source before they register.
        m_portal = std::make_unique<PortalShortcuts>(
            m_bus, [this](std::uint8_t identifier) { m_hotKeys.HotkeyDispatch(identifier); });
        m_portal->failed
            = [](const QString& reason) { std::fprintf(stderr, "tonvale: %s\n", reason.toLocal8Bit().constData()); };
        m_hotKeys.keysFromPortal = true;
    } else {
        m_hotKeys.startupNote = QString::fromLatin1(PortalShortcuts::missingNote);
    }
}

void DesktopSession::afterShow(bool recordNow)
{
    if (m_notifications.available()) {
        // Without a server the callback is not set at all, and the conversion gets a copy only
        // when the module has one.
        m_module.notify
            = [this](const QString& summary, const QString& body) { m_notifications.notify(summary, body); };
        m_mp3Conversion.setNotify(m_module.notify);
    }
    m_remote.publish(m_bus);
    if (m_portal)
        m_portal->bind();
    // A zero timer delays the start until the event loop runs, after this function has returned.
    if (recordNow)
        QTimer::singleShot(0, [this] { m_hotKeys.HotkeyDispatch(HotKeys::recordId); });
}

} // namespace tonvale
