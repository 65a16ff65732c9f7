// The running instance's remote control on the session bus: service and interface
// io.github.tonvale.Recorder at /io/github/tonvale/Recorder. Record and Stop press the same hidden
// commands as the global hot keys; Toggle picks one by the recording state; Status tells the state
// ("idle" or "recording"), the elapsed seconds and what the input shows. The name is taken
// before anything modal can show; later instances queue for it and the next one takes it over
// when its owner ends.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/HotKeys.h"
#include "recorder/RecordingState.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tonvale {

class RemoteControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.tonvale.Recorder")

public:
    static constexpr const char* serviceName = "io.github.tonvale.Recorder";
    static constexpr const char* objectPath = "/io/github/tonvale/Recorder";
    static constexpr const char* interfaceName = "io.github.tonvale.Recorder";

    RemoteControl(const RecordingState& state, AppModule& module, HotKeys& hotKeys);

    // Exports the object and asks for the name, queueing behind an instance that holds it; false
    // when there is no bus.
    bool publish(QDBusConnection bus);
    // Record, Stop and Toggle calls that come before this are answered at once and pressed here,
    // in their order: until the window is loaded and shown, a start-up box may be open.
    void acceptPresses();

    // "recording" while a manual or scheduled recording runs, else "idle".
    QString stateText() const;
    // Whole seconds since the running recording started; 0 when idle.
    std::int32_t elapsedSeconds() const;
    // What the running recording's input shows: its peak level, then whether it clips and
    // whether sound has stopped arriving ("-12.3 dBFS, no sound is arriving from the input");
    // empty when idle.
    QString inputText() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Record();
    Q_SCRIPTABLE void Stop();
    Q_SCRIPTABLE void Toggle();
    Q_SCRIPTABLE QString Status(int& elapsedSeconds, QString& input);

private:
    // The press runs after the reply has gone: a stop opens the modal save dialog, and the caller
    // must not wait for the user.
    void pressLater(std::function<void()> press);

    const RecordingState& m_state;
    AppModule& m_module;
    HotKeys& m_hotKeys;
    bool m_accepting = false;
    std::vector<std::function<void()>> m_held;
};

} // namespace tonvale
