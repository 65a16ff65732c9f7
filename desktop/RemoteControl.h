// The running instance's remote control on the session bus: service and interface
// io.github.tonvale.Recorder at /io/github/tonvale/Recorder. Record and Stop press the same hidden
// commands as the global hot keys; Toggle picks one by the recording state; Status tells the state
// ("idle" or "recording") and the elapsed seconds. Only the first instance owns the name.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/HotKeys.h"
#include "recorder/RecordingState.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>

namespace tonvale {

class RemoteControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.tonvale.Recorder")

public:
    static constexpr const char* serviceName = "io.github.tonvale.Recorder";
    static constexpr const char* objectPath = "/io/github/tonvale/Recorder";
    static constexpr const char* interfaceName = "io.github.tonvale.Recorder";

    RemoteControl(const RecordingState& state, AppModule& module, HotKeys& hotKeys);

    // Exports the object and asks for the name without queueing; false when there is no bus or
    // another instance holds the name.
    bool publish(QDBusConnection bus);

    // "recording" while a manual or scheduled recording runs, else "idle".
    QString stateText() const;
    // Whole seconds since the running recording started; 0 when idle.
    std::int32_t elapsedSeconds() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Record();
    Q_SCRIPTABLE void Stop();
    Q_SCRIPTABLE void Toggle();
    Q_SCRIPTABLE QString Status(int& elapsedSeconds);

private:
    // The press runs after the reply has gone: a stop opens the modal save dialog, and the caller
    // must not wait for the user.
    void pressLater(std::uint8_t identifier);

    const RecordingState& m_state;
    AppModule& m_module;
    HotKeys& m_hotKeys;
};

} // namespace tonvale
