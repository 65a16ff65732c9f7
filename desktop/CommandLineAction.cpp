// The command line's options and the reading of the arguments into one action.
#include "desktop/CommandLineAction.h"

#include <QCommandLineParser>
#include <array>
#include <vector>

namespace tonvale {

namespace {

    using WithoutInstance = RemoteCommand::WithoutInstance;
    using Reply = RemoteCommand::Reply;

    // parseCommandLine makes one option per row in this order and uses the same index to find the
    // row again, so the table and its option list must stay in step. An action points into this
    // table, which lives as long as the program.
    constexpr std::array remoteCommandTable {
        RemoteCommand { "record",
            "Start a recording in the running Tonvale (as Ctrl+Alt+R does); start one when none runs.", "Record",
            WithoutInstance::StartRecording, Reply::None },
        RemoteCommand { "stop", "Stop the running Tonvale's recording and save it (as Ctrl+Alt+S does).", "Stop",
            WithoutInstance::Fail, Reply::None },
        RemoteCommand { "toggle", "Stop when recording, else start, as --stop and --record do.", "Toggle",
            WithoutInstance::StartRecording, Reply::None },
        RemoteCommand { "status",
            "Print the running Tonvale's state (idle or recording), the elapsed seconds and, while recording, the "
            "input's peak level in dBFS and whether it clips or has stalled.",
            "Status", WithoutInstance::Fail, Reply::Status },
    };

    QString optionName(const RemoteCommand& command)
    {
        return QStringLiteral("--") + QLatin1String(command.option);
    }

    // "--record, --stop, --toggle or --status"
    QString remoteOptionList(const QString& lastSeparator)
    {
        QString list;
        for (std::size_t i = 0; i < remoteCommandTable.size(); ++i) {
            // No separator goes before the first name, and lastSeparator goes before the last.
            // With " or " the fourth of the four rows gets that word; with ", " the list is plain,
            // as the conflict message wants it.
            if (i > 0)
                list += i + 1 == remoteCommandTable.size() ? lastSeparator : QStringLiteral(", ");
            list += optionName(remoteCommandTable[i]);
        }
        return list;
    }

    // Qt names the program by the path it was started with; the usage line names the command.
    QString helpText(const QCommandLineParser& parser)
    {
        // The text holds what the parser knows at this moment, so the options must be added before
        // this is called.
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // Swaps the word after the prefix for the command's name. In "Usage: ./build/tonvale
        // [options]" the word starts at 7 and the next space is at 22, so 15 characters are
        // replaced. Text with another beginning is left as it is.
        if (text.startsWith(usage))
            text.replace(usage.size(), text.indexOf(u' ', usage.size()) - usage.size(), QStringLiteral("tonvale"));
        return text;
    }

    CommandLineAction print(int exitStatus, QString text, bool toStandardError)
    {
        CommandLineAction action;
        // A new action has the kind OpenWindow, so without this line the text would be dropped and
        // the window would open.
        action.kind = CommandLineAction::Kind::Print;
        action.exitStatus = exitStatus;
        action.text = std::move(text);
        action.toStandardError = toStandardError;
        return action;
    }

    // Puts the problem first and the whole help after it, on standard error with status 2, so that
    // standard output stays free of it.
    CommandLineAction usageError(const QCommandLineParser& parser, const QString& problem)
    {
        return print(exitUsage, QStringLiteral("tonvale: %1\n\n%2").arg(problem, helpText(parser)), true);
    }

} // namespace

std::span<const RemoteCommand> remoteCommands()
{
    return remoteCommandTable;
}

CommandLineAction parseCommandLine(const QStringList& arguments)
{
    // parse() is used rather than process(), which would print and end the process itself; here
    // the outcome goes back to the caller as an action.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records sound into WAV files, plays the last one back, converts WAV files to MP3 and records "
                       "on a schedule. With %1 it acts on the Tonvale that is already running.")
            .arg(remoteOptionList(QStringLiteral(" or "))));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    std::vector<QCommandLineOption> remoteOptions;
    for (const RemoteCommand& command : remoteCommandTable)
        remoteOptions.emplace_back(QLatin1String(command.option), QString::fromUtf8(command.description));
    const QCommandLineOption device(QStringLiteral("device"),
        QStringLiteral("Record from the ALSA capture device PCM instead of the one in the settings file."),
        QStringLiteral("PCM"));
    const QCommandLineOption listDevices(
        QStringLiteral("list-devices"), QStringLiteral("Print the ALSA capture devices, one a line, and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QCommandLineOption& option : remoteOptions)
        parser.addOption(option);
    parser.addOption(device);
    parser.addOption(listDevices);

    // Errors are looked at before help and version, so --help beside an unknown option still ends
    // with status 2.
    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            parser, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // Help and version win over the conflict check below: --help --record --stop prints the help
    // with status 0.
    if (parser.isSet(help))
        return print(0, helpText(parser), false);
    if (parser.isSet(version))
        return print(0, QStringLiteral("tonvale " TONVALE_VERSION "\n"), false);

    CommandLineAction action;
    // Counts the options that exclude one another. --record --stop gives 2 and is refused, while
    // --record given twice counts once. --device is not counted, so it can go with any of them.
    int actions = parser.isSet(listDevices) ? 1 : 0;
    for (std::size_t i = 0; i < remoteOptions.size(); ++i)
        if (parser.isSet(remoteOptions[i])) {
            action.kind = CommandLineAction::Kind::CallInstance;
            action.command = &remoteCommandTable[i];
            ++actions;
        }
    if (actions > 1)
        return usageError(
            parser, QStringLiteral("use only one of %1, --list-devices.").arg(remoteOptionList(QStringLiteral(", "))));
    // Returns before --device is read, so a listing action carries no device.
    if (parser.isSet(listDevices)) {
        action.kind = CommandLineAction::Kind::ListDevices;
        return action;
    }
    // isSet() keeps a missing option apart from an empty value: without --device the optional
    // stays empty and the settings file decides.
    if (parser.isSet(device))
        action.device = parser.value(device);
    return action;
}

} // namespace tonvale
