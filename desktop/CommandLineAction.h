// What the program's arguments ask for, read without a display, a bus or the sound devices: text
// to print before ending, the capture devices to list, a command for the running instance, or the
// window. The remote commands are one table, so a new one is a row here and a slot in
// RemoteControl.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace tonvale {

struct RemoteCommand {
    enum class WithoutInstance {
        Fail, // "no Tonvale is running."
        StartRecording, // this process becomes the instance and records
    };
    enum class Reply {
        None,
        Status, // printed as "STATE SECONDS"
    };

    const char* option; // without the leading "--"
    const char* description;
    const char* method; // on the remote-control interface
    WithoutInstance withoutInstance;
    Reply reply;
};

std::span<const RemoteCommand> remoteCommands();

struct CommandLineAction {
    enum class Kind {
        Print, // text and exitStatus end the process
        ListDevices,
        CallInstance,
        OpenWindow,
    };

    Kind kind = Kind::OpenWindow;
    int exitStatus = 0;
    QString text;
    bool toStandardError = false;
    const RemoteCommand* command = nullptr;
    // --device's value; without it the settings file names the device.
    std::optional<QString> device;
};

inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// arguments[0] is the program's path.
CommandLineAction parseCommandLine(const QStringList& arguments);

} // namespace tonvale
