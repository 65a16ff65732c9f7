// The program's command line run as a user runs it: which options end the process before any
// window, with which exit status and first line, with and without a display; and the capture
// devices listed from a private ALSA configuration. How each shape of arguments is read is
// test_command_line_action.cpp's table; these cases carry the printing and the display and bus
// checks out.
#include "support/TestableProgram.h"

#include "desktop/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using tonvale::test::Outcome;

namespace {

// The name becomes part of the test's own name, so it has to be unique in the table and made of
// letters and digits only. The arguments leave out the program's path.
struct CommandCase {
    const char* name;
    QStringList arguments;
    bool display;
    int exitCode;
    // The first line of standard output, or of standard error when nothing went to standard output.
    QString firstLine;
    // Set, it also claims that standard output stayed entirely empty.
    bool onStandardError;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure, not the bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineTable : public ::testing::TestWithParam<CommandCase> { };

TEST_P(CommandLineTable, EndsBeforeAnyWindow)
{
    const CommandCase& c = GetParam();
    QTemporaryDir home;
    // The rows that expect the no-display message need both DISPLAY and WAYLAND_DISPLAY to be
    // absent from this environment.
    QProcessEnvironment environment = tonvale::test::bareEnvironment(home.path());
    // The display is only named and no server is started for it here, so these rows have to end
    // before the program connects to one.
    if (c.display)
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1234"));

    const Outcome outcome = tonvale::test::runToEnd(tonvale::test::programPath, c.arguments, environment);

    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
    EXPECT_EQ(outcome.firstLine().toStdString(), c.firstLine.toStdString()) << outcome.err.toStdString();
    // Checked in both directions: a row for standard error fails if anything reached standard
    // output, and a row for standard output fails if nothing did.
    EXPECT_EQ(outcome.out.isEmpty(), c.onStandardError);
    // A usage error prints its own message first and the usage after it. The newline at the front
    // of the searched text makes the usage line start below that message rather than be the first
    // line.
    if (c.exitCode == 2) {
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("\nUsage: tonvale [options]\n"))) << outcome.err.toStdString();
    }
}

const QString usage = QStringLiteral("Usage: tonvale [options]");
const QString noDisplay = QStringLiteral(
    "tonvale: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).");
const QString notRunning = QStringLiteral("tonvale: no Tonvale is running.");

// Status 0 is for output that was asked for, 2 for arguments that cannot be accepted, and 1 for a
// valid request that cannot be met here. With no instance running, --record and --toggle go on to
// start one and so fail on the missing display, while --stop and --status report that nothing is
// running, whether a display is named or not.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTable,
    ::testing::Values(CommandCase { "helpShort", { "-h" }, true, 0, usage, false },
        CommandCase { "version", { "--version" }, false, 0, "tonvale 1.1.0", false },
        CommandCase { "unknownWithDisplay", { "--bogus" }, true, 2, "tonvale: Unknown option 'bogus'.", true },
        CommandCase { "stray", { "take.wav" }, false, 2, "tonvale: unexpected argument 'take.wav'.", true },
        CommandCase { "two", { "--record", "--stop" }, true, 2,
            "tonvale: use only one of --record, --stop, --toggle, --status, --list-devices.", true },
        CommandCase { "plain", {}, false, 1, noDisplay, true },
        CommandCase { "deviceOnly", { "--device", "hw:1" }, false, 1, noDisplay, true },
        CommandCase { "recordStartsOneButCannot", { "--record" }, false, 1, noDisplay, true },
        CommandCase { "toggleStartsOneButCannot", { "--toggle" }, false, 1, noDisplay, true },
        CommandCase { "stop", { "--stop" }, true, 1, notRunning, true },
        CommandCase { "status", { "--status" }, false, 1, notRunning, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListDevices, PrintsEachCapturePcmWithTheFirstLineOfItsDescription)
{
    QTemporaryDir home;
    const QString config = QDir(home.path()).filePath(QStringLiteral("asound.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The \n after "microphone" is a real line break inside the quoted description, which gives
    // studio a description of two lines.
    file.write("pcm.studio { type null hint { show on description \"Studio microphone\nthe left desk\" } }\n"
               "pcm.radio { type null hint { show on description \"Radio line in\" } }\n");
    // Closing flushes the text to disk before the child process reads it.
    file.close();
    QProcessEnvironment environment = tonvale::test::bareEnvironment(home.path());
    // This takes the place of ALSA's default configuration, so the machine's own devices stay out
    // of the list compared below.
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), config);

    const Outcome outcome
        = tonvale::test::runToEnd(tonvale::test::programPath, { QStringLiteral("--list-devices") }, environment);

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // The whole output is compared: name, tab, first line of the description, in the order of the
    // configuration. "the left desk" or one more device would fail it.
    EXPECT_EQ(outcome.out.toStdString(), "studio\tStudio microphone\nradio\tRadio line in\n");
}

TEST(UserSettings, TheInputDeviceComesFromTheConfigurationFolder)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // The settings are read inside the test process, so its own environment has to point at the
    // temporary folder before they are asked for.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_EQ(tonvale::UserSettings::filePath(), config.path() + QStringLiteral("/tonvale/tonvale.conf"));
    // No file exists yet, and that reads as an empty device.
    EXPECT_EQ(tonvale::UserSettings::inputDevice(), QString());

    // QFile::open does not create missing folders.
    QDir().mkpath(config.path() + QStringLiteral("/tonvale"));
    QFile file(tonvale::UserSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value itself holds equals signs and a comma. Only the first equals sign of the line ends
    // the key, and the rest has to come back whole.
    file.write("[input]\ndevice=hw:CARD=USB,DEV=0\n");
    file.close();
    // The same call gave an empty string before the file was written, so an earlier answer must
    // not be kept.
    EXPECT_EQ(tonvale::UserSettings::inputDevice(), QStringLiteral("hw:CARD=USB,DEV=0"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(UserSettings, TheSaveFormatNamesAKindOfFile)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Starts as true so that the check below proves the call clears it.
    bool unknown = true;
    EXPECT_EQ(tonvale::UserSettings::saveFormat(&unknown), QString());
    EXPECT_FALSE(unknown);
    QDir().mkpath(config.path() + QStringLiteral("/tonvale"));
    // Case and surrounding spaces are forgiven. An unusable name gives the same empty format as a
    // missing setting, and only the flag tells the two apart.
    for (const auto& [text, format, isUnknown] : { std::tuple { "FLAC", "flac", false },
             std::tuple { " opus ", "opus", false }, std::tuple { "aiff", "", true } }) {
        QFile file(tonvale::UserSettings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The quotes keep the spaces of " opus " inside the value.
        file.write(QByteArray("[input]\ndevice=default\n[save]\nformat=\"") + text + "\"\n");
        file.close();
        EXPECT_EQ(tonvale::UserSettings::saveFormat(&unknown), QLatin1String(format)) << text;
        EXPECT_EQ(unknown, isUnknown) << text;
    }
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(UserSettings, TheWarningThresholdsOrTheirDefaults)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The defaults come from the struct itself, so changing one there needs no change here.
    const tonvale::InputWarningThresholds defaults;
    EXPECT_EQ(tonvale::UserSettings::warningThresholds().silenceMs, defaults.silenceMs);
    QDir().mkpath(config.path() + QStringLiteral("/tonvale"));
    QFile file(tonvale::UserSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "two" is not a number: that threshold alone falls back to its default, while the lines
    // around it still count.
    file.write("[warnings]\nsilence_dbfs=-50\nsilence_seconds=12\nclipped_per_second=7\nstall_seconds=two\n"
               "low_room_minutes=2.5\n");
    file.close();
    const tonvale::InputWarningThresholds read = tonvale::UserSettings::warningThresholds();
    EXPECT_EQ(read.silenceDbfs, -50);
    // The file counts in seconds and the program in milliseconds: 12 * 1000 = 12000.
    EXPECT_EQ(read.silenceMs, 12000);
    EXPECT_EQ(read.clippedPerSecond, 7U);
    EXPECT_EQ(read.stallMs, defaults.stallMs);
    // The fraction counts: 2.5 minutes * 60 = 150 seconds, where a value cut to whole minutes
    // would give 120.
    EXPECT_EQ(read.lowRoomSeconds, 150);
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
