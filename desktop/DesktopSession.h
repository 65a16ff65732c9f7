// Joins the main window to the desktop session: notifications for the recorder and the MP3
// conversion, the recording keys through the Wayland shortcut portal (or a note naming the
// commands where the portal has none), and the remote-control name on the session bus.
#pragma once

#include "desktop/DesktopNotifications.h"
#include "desktop/PortalShortcuts.h"
#include "desktop/RemoteControl.h"

#include <QDBusConnection>
#include <memory>

namespace tonvale {

class Mp3Conversion;

class DesktopSession {
public:
    DesktopSession(AppModule& module, MainWindowState& state, HotKeys& hotKeys, Mp3Conversion& mp3Conversion);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Before the main window loads, so that the hot-key registration knows where the keys go.
    void beforeLoad();
    // Once the window shows: takes the remote-control name (a second instance does not get it),
    // binds the portal's shortcuts and, when asked, starts a recording.
    void afterShow(bool recordNow);

private:
    AppModule& m_module;
    HotKeys& m_hotKeys;
    Mp3Conversion& m_mp3Conversion;
    QDBusConnection m_bus;
    DesktopNotifications m_notifications;
    RemoteControl m_remote;
    std::unique_ptr<PortalShortcuts> m_portal;
};

} // namespace tonvale
