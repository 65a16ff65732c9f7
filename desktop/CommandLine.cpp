/*
 * Turns the arguments into either an exit status or permission to open the window. Help, version
 * and the device list are answered on the spot; a remote action goes over the session bus to the
 * running instance. Only when none of these ends the process are the display checked and the
 * capture device chosen, in that order. Errors go to stderr as one sentence after the program's
 * name, and a usage error adds the help text.
 */
#include "desktop/CommandLine.h"

#include "desktop/DesktopSession.h"
#include "desktop/RemoteClient.h"
#include "desktop/UserSettings.h"

#include "mci/SoundDevices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <cstdio>

namespace tonvale {

namespace {

    void print(std::FILE* stream, const QString& text)
    {
        // The text leaves in the locale's encoding, as the arguments came in, and is flushed at
        // once because the process may end right after.
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
        std::fflush(stream);
    }

    // Qt names the program by the path it was started with; the usage line names the command.
    QString helpText(const QCommandLineParser& parser)
    {
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // Replaces what stands between the prefix and the next space. In "Usage: ./build/tonvale
        // [options]" the prefix is 7 long and the space is at 22, so 15 characters give way to the
        // command's name. A text with another beginning is left as it is.
        if (text.startsWith(usage))
            text.replace(usage.size(), text.indexOf(u' ', usage.size()) - usage.size(), QStringLiteral("tonvale"));
        return text;
    }

    int usageError(const QCommandLineParser& parser, const QString& problem)
    {
        print(stderr, QStringLiteral("tonvale: %1\n\n%2").arg(problem, helpText(parser)));
        return CommandLine::exitUsage;
    }

    int fail(const QString& sentence)
    {
        print(stderr, QStringLiteral("tonvale: %1\n").arg(sentence));
        return CommandLine::exitFailure;
    }

    // Prints ALSA's capture PCMs as "name<TAB>first line of the description".
    int listDevices()
    {
        QString text;
        for (const auto& device : tv::mci::listCaptureDevices()) {
            // ALSA descriptions may span several lines; keeping the first holds the output to one
            // line a device.
            const QString description = QString::fromStdString(device.description).section(u'\n', 0, 0);
            text += QString::fromStdString(device.name) + u'\t' + description + u'\n';
        }
        print(stdout, text);
        return 0;
    }

    int callInstance(const RemoteClient& client, const QString& method)
    {
        // Status is the one method with an answer to print, for example "recording 75"; the others
        // only succeed or fail.
        if (method == QLatin1String("Status")) {
            const auto status = client.status();
            if (!status)
                return fail(QStringLiteral("the running Tonvale did not answer: %1").arg(status.error()));
            print(stdout, QStringLiteral("%1 %2\n").arg(status->state).arg(status->elapsedSeconds));
            return 0;
        }
        if (const auto called = client.call(method); !called)
            return fail(QStringLiteral("the running Tonvale did not answer: %1").arg(called.error()));
        return 0;
    }

} // namespace

std::optional<QString> CommandLine::missingDisplay()
{
    // A variable that is set but empty counts as missing. A Qt platform named explicitly is
    // enough, so an offscreen run needs no display.
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        if (!qEnvironmentVariableIsEmpty(variable))
            return std::nullopt;
    return QStringLiteral("there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).");
}

std::optional<int> CommandLine::handle(int& argc, char** argv)
{
    // No application object is made to read the arguments: the window's own QApplication follows
    // at once, and a first one would double Qt's start-up for nothing.
    QStringList arguments;
    // The program's name at index 0 stays in the list, because the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // These setters are static, so they work before any application object exists and still hold
    // for the one made later.
    QCoreApplication::setApplicationName(QStringLiteral("tonvale"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVALE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Records sound into WAV files, plays the last one back, converts WAV files to MP3 and records on a "
        "schedule. With --record, --stop, --toggle or --status it acts on the Tonvale that is already running."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    const QCommandLineOption record(QStringLiteral("record"),
        QStringLiteral("Start a recording in the running Tonvale (as Ctrl+Alt+R does); start one when none runs."));
    const QCommandLineOption stop(QStringLiteral("stop"),
        QStringLiteral("Stop the running Tonvale's recording and save it (as Ctrl+Alt+S does)."));
    const QCommandLineOption toggle(
        QStringLiteral("toggle"), QStringLiteral("Stop when recording, else start, as --stop and --record do."));
    const QCommandLineOption status(QStringLiteral("status"),
        QStringLiteral("Print the running Tonvale's state (idle or recording) and the elapsed seconds."));
    const QCommandLineOption device(QStringLiteral("device"),
        QStringLiteral("Record from the ALSA capture device PCM instead of the one in the settings file."),
        QStringLiteral("PCM"));
    const QCommandLineOption listDevicesOption(
        QStringLiteral("list-devices"), QStringLiteral("Print the ALSA capture devices, one a line, and exit."));
    parser.addOptions({ help, version, record, stop, toggle, status, device, listDevicesOption });

    // parse() reports an error back, whereas process() would print and exit by itself and needs an
    // application object.
    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            parser, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // Help and then version are looked at before the actions are counted, so --help wins even
    // beside options that exclude each other.
    if (parser.isSet(help)) {
        print(stdout, helpText(parser));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tonvale " TONVALE_VERSION "\n"));
        return 0;
    }

    // Pairs each option with the method name that is sent to the running instance.
    const std::pair<const QCommandLineOption*, QString> remoteActions[] = {
        { &record, QStringLiteral("Record") },
        { &stop, QStringLiteral("Stop") },
        { &toggle, QStringLiteral("Toggle") },
        { &status, QStringLiteral("Status") },
    };
    QString method;
    // The device list counts as an action but has no remote method. --record with --stop gives 2
    // and is refused, as is --list-devices with --status; the same option given twice still counts
    // once.
    int actions = parser.isSet(listDevicesOption) ? 1 : 0;
    for (const auto& [option, name] : remoteActions)
        if (parser.isSet(*option)) {
            method = name;
            ++actions;
        }
    if (actions > 1)
        return usageError(
            parser, QStringLiteral("use only one of --record, --stop, --toggle, --status, --list-devices."));
    if (parser.isSet(listDevicesOption))
        return listDevices();

    if (!method.isEmpty()) {
        const QString connectionName = QStringLiteral("tonvale-remote");
        // The bus connection wants an application object; it is gone before the window's.
        const QCoreApplication core(argc, argv);
        // Stays empty only when --record or --toggle finds no instance; then control falls through
        // to the window.
        std::optional<int> outcome;
        {
            // The inner block ends the client, and with it its hold on the connection, before the
            // connection is closed by name; the application object outlives both.
            const RemoteClient client(DesktopSession::sessionBus(connectionName));
            if (client.instanceRunning())
                outcome = callInstance(client, method);
            else if (method == QLatin1String("Stop") || method == QLatin1String("Status"))
                outcome = fail(QStringLiteral("no Tonvale is running."));
            else
                m_recordAtStart = true;
        }
        QDBusConnection::disconnectFromBus(connectionName);
        if (outcome)
            return outcome;
    }

    // Checked after the remote actions, so that those work from a session without a display. A
    // --record that found no instance needs the window and can still fail here.
    if (const auto sentence = missingDisplay())
        return fail(*sentence);

    // The option takes precedence over the settings file. When the chosen name is empty, no device
    // is set here.
    const QString pcm = parser.isSet(device) ? parser.value(device) : UserSettings::inputDevice();
    if (!pcm.isEmpty())
        tv::mci::setSoundDevice(pcm.toStdString());
    return std::nullopt;
}

} // namespace tonvale
