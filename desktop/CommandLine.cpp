// The command line's executor: what a CommandLineAction asks for, done with the bus, the sound
// devices and the user's settings.
#include "desktop/CommandLine.h"

#include "desktop/DesktopSession.h"
#include "desktop/RemoteClient.h"
#include "desktop/UserSettings.h"

#include "mci/SavedFormat.h"
#include "mci/SoundDevices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <cstdio>

namespace tonvale {

namespace {

    void print(std::FILE* stream, const QString& text)
    {
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
        // Flushed at once, so the text is out before the caller returns its status or goes on to
        // open the window.
        std::fflush(stream);
    }

    // Returns the exit status as well as printing, so that a caller can end with "return
    // fail(...)".
    int fail(const QString& sentence)
    {
        print(stderr, QStringLiteral("tonvale: %1\n").arg(sentence));
        return exitFailure;
    }

    // Prints ALSA's capture PCMs as "name<TAB>first line of the description".
    int listDevices()
    {
        QString text;
        for (const auto& device : tv::mci::listCaptureDevices()) {
            // Only the text before the first line break is kept, so that each device stays on one
            // output line: "Card A\nFront speakers" prints as "Card A".
            const QString description = QString::fromStdString(device.description).section(u'\n', 0, 0);
            text += QString::fromStdString(device.name) + u'\t' + description + u'\n';
        }
        print(stdout, text);
        return 0;
    }

    // Returns the exit status. A Status command is answered in full inside the switch, through
    // status(); a command with no reply leaves the switch and is sent by name below.
    int callRunning(const RemoteClient& client, const RemoteCommand& command)
    {
        const QString method = QLatin1String(command.method);
        const QString noAnswer = QStringLiteral("the running Tonvale did not answer: %1");
        switch (command.reply) {
        case RemoteCommand::Reply::Status: {
            const auto status = client.status();
            if (!status)
                return fail(noAnswer.arg(status.error()));
            // State, seconds and input are separated by spaces, and the input is left out when
            // empty: state "x", 12 seconds and input "hw:1" give "x 12 hw:1", without an input "x
            // 12".
            QString line = QStringLiteral("%1 %2").arg(status->state).arg(status->elapsedSeconds);
            if (!status->input.isEmpty())
                line += QLatin1Char(' ') + status->input;
            print(stdout, line + QLatin1Char('\n'));
            return 0;
        }
        case RemoteCommand::Reply::None:
            break;
        }
        if (const auto called = client.call(method); !called)
            return fail(noAnswer.arg(called.error()));
        return 0;
    }

} // namespace

// Returns nothing when a window can be tried, otherwise the sentence to print. One non-empty
// variable is enough; a variable that is set but empty counts as missing.
std::optional<QString> CommandLine::missingDisplay()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        if (!qEnvironmentVariableIsEmpty(variable))
            return std::nullopt;
    return QStringLiteral("there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).");
}

// Returns an exit status when the command ends here, whether it worked or failed. An empty result
// means that no instance runs and the command may start one: m_recordAtStart is then set and the
// caller goes on to the window.
std::optional<int> CommandLine::callInstance(int& argc, char** argv, const RemoteCommand& command)
{
    const QString connectionName = QStringLiteral("tonvale-remote");
    // The bus connection wants an application object; it is gone before the window's.
    const QCoreApplication core(argc, argv);
    std::optional<int> outcome;
    {
        // The client lives only in this block, so it is destroyed before its connection is dropped
        // by name below.
        const RemoteClient client(DesktopSession::sessionBus(connectionName));
        if (client.instanceRunning())
            outcome = callRunning(client, command);
        else if (command.withoutInstance == RemoteCommand::WithoutInstance::Fail)
            outcome = fail(QStringLiteral("no Tonvale is running."));
        else
            m_recordAtStart = true;
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return outcome;
}

// A returned value is the exit status to end with; an empty result means the window should open,
// with the sound device and default format already set.
std::optional<int> CommandLine::handle(int& argc, char** argv)
{
    // No application object is made to read the arguments: the window's own QApplication follows
    // at once, and a first one would double Qt's start-up for nothing.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Both setters are static, so they work before an application object exists.
    QCoreApplication::setApplicationName(QStringLiteral("tonvale"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVALE_VERSION));

    const CommandLineAction action = parseCommandLine(arguments);
    switch (action.kind) {
    case CommandLineAction::Kind::Print:
        print(action.toStandardError ? stderr : stdout, action.text);
        return action.exitStatus;
    case CommandLineAction::Kind::ListDevices:
        return listDevices();
    case CommandLineAction::Kind::CallInstance:
        // An empty outcome leaves the switch and takes the same path as OpenWindow.
        if (const auto outcome = callInstance(argc, argv, *action.command))
            return outcome;
        break;
    case CommandLineAction::Kind::OpenWindow:
        break;
    }

    // Checked only now, so that printing, listing devices and calling a running instance also work
    // without a display.
    if (const auto sentence = missingDisplay())
        return fail(*sentence);

    // A device given on the command line wins over the saved one. If the result is empty,
    // setSoundDevice is not called.
    const QString pcm = action.device ? *action.device : UserSettings::inputDevice();
    if (!pcm.isEmpty())
        tv::mci::setSoundDevice(pcm.toStdString());
    bool unknownFormat = false;
    if (const QString format = UserSettings::saveFormat(&unknownFormat); !format.isEmpty())
        tv::mci::setDefaultFormat(*tv::mci::formatNamed(format.toStdString()));
    // Only a warning: an unknown format name does not stop the window from opening.
    if (unknownFormat)
        print(stderr,
            QStringLiteral("tonvale: %1 in %2 names no kind of file (wav, flac, opus, vorbis, mp3); names without "
                           "a known ending are saved as WAV\n")
                .arg(QLatin1String(UserSettings::saveFormatKey), UserSettings::filePath()));
    return std::nullopt;
}

} // namespace tonvale
