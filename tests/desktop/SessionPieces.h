// The main window's pieces that the desktop session joins (the hidden commands, the hot keys, the
// MP3 conversion), and helper processes on the test's private session bus.
#pragma once

#include "support/Desktop.h"
#include "support/PrivateBus.h"

#include "desktop/DesktopSession.h"
#include "playback/Mp3Conversion.h"
#include "playback/Mp3ConversionState.h"
#include "recorder/AppModule.h"
#include "recorder/HotKeys.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"

#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QWidget>
#include <functional>

namespace tonvale::test {

// A helper process on the private bus; with `waitForOutput` it is ready once it prints a line.
inline bool startOnBus(QProcess& process, const PrivateBus& bus, const QString& program, const QStringList& arguments,
    bool waitForOutput = true, const QProcessEnvironment& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTest(process);
    process.start(program, arguments);
    return process.waitForStarted() && (!waitForOutput || process.waitForReadyRead(20000));
}

inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

struct SessionPieces {
    explicit SessionPieces(QDBusConnection bus)
        : session(std::move(bus), module, state, hotKeys, mp3Conversion)
    {
        Command1.Click = [this] { ++starts; };
        Command2.Click = [this] { ++stops; };
    }

    QWidget window;
    tv::forms::CommandButton Command1 { &window };
    tv::forms::CommandButton Command2 { &window };
    tv::forms::CommonDialog CommonDialog2 { &window };
    tv::forms::ScriptedPrompts prompts;
    AppModule module;
    RecordingState state;
    Mp3ConversionState conversion;
    SkinButtonStates buttons;
    HotKeys hotKeys { module, Command1, Command2 };
    Mp3Conversion mp3Conversion { conversion, buttons.iWavState, CommonDialog2, [] { return tv::sys::HWND(0); } };
    DesktopSession session;
    int starts = 0;
    int stops = 0;
};

} // namespace tonvale::test
