// The command line read in-process: which action every shape of arguments asks for, with the text,
// exit status and stream of the ones that end the process at once, and the remote command and
// capture device of the others.
#include "desktop/CommandLineAction.h"

#include <gtest/gtest.h>

using tonvale::CommandLineAction;
using Kind = CommandLineAction::Kind;
using WithoutInstance = tonvale::RemoteCommand::WithoutInstance;
using Reply = tonvale::RemoteCommand::Reply;

namespace {

// Rows that print nothing leave the first line empty, and rows that call no instance leave the
// method null.
struct ActionCase {
    const char* name;
    QStringList arguments;
    Kind kind;
    int exitStatus;
    // The first line printed, for Print.
    QString firstLine;
    bool toStandardError;
    // The remote method, for CallInstance.
    const char* method;
    // No value means that --device was not given, which differs from an empty name: "--device="
    // has to arrive as an empty string that is present.
    std::optional<QString> device;
};

void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineActionTable : public ::testing::TestWithParam<ActionCase> { };

TEST_P(CommandLineActionTable, ReadsTheArgumentsIntoOneAction)
{
    const ActionCase& c = GetParam();
    // The program's path goes in front, as in QCoreApplication::arguments(), so a row lists only
    // what the user types.
    const CommandLineAction action
        = tonvale::parseCommandLine(QStringList { QStringLiteral("/usr/bin/tonvale") } + c.arguments);

    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.exitStatus, c.exitStatus);
    // section() takes the text before the first newline. An action without text gives an empty
    // string, which matches the rows that expect none.
    EXPECT_EQ(action.text.section(u'\n', 0, 0).toStdString(), c.firstLine.toStdString());
    EXPECT_EQ(action.toStandardError, c.toStandardError);
    if (c.exitStatus == tonvale::exitUsage) {
        EXPECT_TRUE(action.text.contains(QStringLiteral("\nUsage: tonvale [options]\n"))) << action.text.toStdString();
    }
    // Either both are null or neither is. This has to be an ASSERT, because the next check reads
    // through the command pointer.
    ASSERT_EQ(action.command != nullptr, c.method != nullptr);
    if (c.method) {
        // Compares the characters, since the two pointers come from different places.
        EXPECT_STREQ(action.command->method, c.method);
    }
    // Checked for every row, so an action that does not mention a device must leave it unset.
    EXPECT_EQ(action.device, c.device);
}

const QString usage = QStringLiteral("Usage: tonvale [options]");
// --list-devices is in this list although it calls no instance: it excludes the other actions just
// as they exclude each other, which the listAndStatus row checks.
const QString onlyOne
    = QStringLiteral("tonvale: use only one of --record, --stop, --toggle, --status, --list-devices.");

// --help wins over an action given with it. --device is not an action itself, so it can stand
// alone or beside --record. The record and toggle rows ask for a call whether or not an instance
// is running, as parsing does not look for one; what happens without one is a property of the
// command, tested below.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineActionTable,
    ::testing::Values(ActionCase { "help", { "--help" }, Kind::Print, 0, usage, false, nullptr, {} },
        ActionCase { "helpShort", { "-h" }, Kind::Print, 0, usage, false, nullptr, {} },
        ActionCase { "helpBeforeAnAction", { "--help", "--record" }, Kind::Print, 0, usage, false, nullptr, {} },
        ActionCase { "version", { "--version" }, Kind::Print, 0, "tonvale 1.1.0", false, nullptr, {} },
        ActionCase { "unknown", { "--bogus" }, Kind::Print, 2, "tonvale: Unknown option 'bogus'.", true, nullptr, {} },
        ActionCase { "deviceWithoutValue", { "--device" }, Kind::Print, 2, "tonvale: Missing value after '--device'.",
            true, nullptr, {} },
        ActionCase {
            "stray", { "take.wav" }, Kind::Print, 2, "tonvale: unexpected argument 'take.wav'.", true, nullptr, {} },
        ActionCase { "two", { "--record", "--stop" }, Kind::Print, 2, onlyOne, true, nullptr, {} },
        ActionCase { "listAndStatus", { "--list-devices", "--status" }, Kind::Print, 2, onlyOne, true, nullptr, {} },
        ActionCase { "plain", {}, Kind::OpenWindow, 0, {}, false, nullptr, {} },
        ActionCase { "deviceOnly", { "--device", "hw:1" }, Kind::OpenWindow, 0, {}, false, nullptr, "hw:1" },
        ActionCase { "emptyDevice", { "--device=" }, Kind::OpenWindow, 0, {}, false, nullptr, "" },
        ActionCase { "listDevices", { "--list-devices" }, Kind::ListDevices, 0, {}, false, nullptr, {} },
        ActionCase { "record", { "--record" }, Kind::CallInstance, 0, {}, false, "Record", {} },
        ActionCase { "recordFromDevice", { "--record", "--device", "hw:2" }, Kind::CallInstance, 0, {}, false, "Record",
            "hw:2" },
        ActionCase { "stop", { "--stop" }, Kind::CallInstance, 0, {}, false, "Stop", {} },
        ActionCase { "toggle", { "--toggle" }, Kind::CallInstance, 0, {}, false, "Toggle", {} },
        ActionCase { "status", { "--status" }, Kind::CallInstance, 0, {}, false, "Status", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteCommands, RecordAndToggleStartAnInstanceAndOnlyStatusPrintsItsReply)
{
    // Taken by reference because the address is compared at the end of the loop; a copy would have
    // an address of its own.
    for (const tonvale::RemoteCommand& command : tonvale::remoteCommands()) {
        const std::string method = command.method;
        const bool starts = method == "Record" || method == "Toggle";
        // Comparing two booleans checks both directions: Record and Toggle must start a recording
        // when no instance runs, and any other command must not.
        EXPECT_EQ(command.withoutInstance == WithoutInstance::StartRecording, starts) << method;
        EXPECT_EQ(command.reply == Reply::Status, method == "Status") << method;
        // The table holds the option without its dashes, so they are added here.
        const CommandLineAction action = tonvale::parseCommandLine(
            { QStringLiteral("tonvale"), QStringLiteral("--") + QLatin1String(command.option) });
        // The action has to point at the table's own entry, not at an equal copy.
        EXPECT_EQ(action.command, &command) << method;
    }
}

TEST(CommandLineHelp, ListsEveryRemoteCommandWithItsSentence)
{
    const QString help = tonvale::parseCommandLine({ QStringLiteral("tonvale"), QStringLiteral("--help") }).text;
    EXPECT_TRUE(help.contains(QStringLiteral("With --record, --stop, --toggle or --status it acts on the Tonvale")))
        << help.toStdString();
    // Driven by the table, so a command added there has to appear in the help without a change
    // here. The sentence checked above spells its options out and does not follow the table.
    for (const tonvale::RemoteCommand& command : tonvale::remoteCommands())
        EXPECT_TRUE(help.contains(QStringLiteral("--") + QLatin1String(command.option))) << command.option;
    // These options are not remote commands, so the loop above does not reach them. The first is
    // searched for with the name of its value.
    for (const char* option : { "--device <PCM>", "--list-devices", "--version", "-h, --help" })
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

} // namespace
