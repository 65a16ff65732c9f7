// Joins the main window to the desktop session: notifications for the recorder and the MP3
// conversion, the recording keys through the Wayland shortcut portal (or a note naming the
// commands where the portal has none), and the remote-control name on the session bus.
#pragma once

#include "desktop/DesktopNotifications.h"
#include "desktop/PortalShortcuts.h"
#include "desktop/RemoteControl.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <memory>

namespace tonvale {

class Mp3Conversion;

class DesktopSession {
public:
    // `bus` is the session bus in the program, a private one in tests.
    DesktopSession(QDBusConnection bus, AppModule& module, const RecordingState& state, HotKeys& hotKeys,
        Mp3Conversion& mp3Conversion);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // The session bus when the session names one (DBUS_SESSION_BUS_ADDRESS, or the bus socket in
    // XDG_RUNTIME_DIR), else a connection that is not connected: the bus library's fallback of
    // starting a bus of its own would leave a daemon behind that nobody asked for. `name` is the
    // connection's name, "" for Qt's shared session connection.
    static QDBusConnection sessionBus(const QString& name = {});
    // Whether the session names a bus, as above.
    static bool sessionBusNamed();
    // Before the application object exists: where the session names no bus, the bus library is
    // told there is none, so that nothing in the process (Qt's accessibility bridge asks for the
    // bus as the first control is made) starts one; the window would wait for it, and the bus
    // would outlive the program.
    static void refuseBusOfOurOwn();

    // Before the main window loads: takes the remote-control name (a second instance queues for
    // it), so that commands are answered while a start-up box is up, and tells the hot-key
    // registration where the keys go.
    void beforeLoad();
    // Once the window's first frame shows, as nothing here is seen in it: finds the notification
    // server and follows it as it comes and goes, lets the remote commands press, binds the
    // portal's shortcuts and, when asked, starts a recording.
    void afterShow(bool recordNow);

    // The portal's shortcuts, when this desktop's portal has them.
    const PortalShortcuts* portalShortcuts() const { return m_portal.get(); }

private:
    void followNotificationServer();

    AppModule& m_module;
    HotKeys& m_hotKeys;
    Mp3Conversion& m_mp3Conversion;
    QDBusConnection m_bus;
    DesktopNotifications m_notifications;
    RemoteControl m_remote;
    std::unique_ptr<PortalShortcuts> m_portal;
    std::unique_ptr<QDBusServiceWatcher> m_notificationServer;
};

} // namespace tonvale
