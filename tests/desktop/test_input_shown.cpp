// The real program on the test X server recording from a PulseAudio daemon of the test's own,
// whose input is a null sink's monitor: silent until the test plays into the sink, at 100% volume
// and in the sink's own format so the samples arrive unchanged (a half-scale sine, a full-scale
// square). What it hears is read as a screen reader reads the level bar (python3-pyatspi on a
// private accessibility bus) and from --status. The input's warnings (silence, clipping, too
// little room on a small tmpfs cache, a stalled daemon) reach python3-dbusmock's notification
// server once per stretch and show in the window while they hold, an unattended recording's too.
#include "support/NotifyLog.h"
#include "support/OwnProcess.h"
#include "support/OwnPulse.h"
#include "support/PrivateBus.h"
#include "support/RecordPanelKeys.h"
#include "support/SmallDisk.h"
#include "support/TestableProgram.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace tonvale::test;

namespace {

// Writes one period of the named shape (100 frames, 441 Hz at 44100 Hz, both channels alike) to
// standard output for ever; the player's pace holds it back.
constexpr char generator[] = R"(
import math, struct, sys
if sys.argv[1] == "square":
    period = [32767] * 50 + [-32768] * 50
else:
    period = [round(16384 * math.sin(2 * math.pi * i / 100)) for i in range(100)]
block = b"".join(struct.pack("<hh", s, s) for s in period) * 441
out = sys.stdout.buffer
while True:
    out.write(block)
)";

// Prints the level bar's value and description once they are the wanted ones, or the last seen
// and fails after the limit.
constexpr char readLevel[] = R"(
import sys, time, pyatspi
want = (float(sys.argv[1]), sys.argv[2])
deadline = time.time() + 40
seen = "no level bar"
while time.time() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "Tonvale":
            continue
        bar = pyatspi.findDescendant(app, lambda n: n is not None and n.name == "Input level")
        if bar is not None:
            found = (bar.queryValue().currentValue, bar.description)
            seen = "%g|%s" % found
            if found == want:
                print(seen)
                sys.exit(0)
    time.sleep(0.1)
print(seen)
sys.exit(1)
)";

// A python3 that has dbusmock (the system's, whose packages the test needs), or empty.
QString pythonWithDbusmock()
{
    for (const QString& candidate : { QStringLiteral("/usr/bin/python3"), QStringLiteral("python3") }) {
        const QString python = QStandardPaths::findExecutable(candidate);
        if (!python.isEmpty()
            && QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import dbusmock") }) == 0)
            return python;
    }
    return {};
}

class InputShown : public ::testing::Test {
public:
    void SetUp() override
    {
        if (testDisplay().isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)";
        if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty())
            GTEST_SKIP() << "pacat (pulseaudio-utils) is not installed";
        python = pythonWithDbusmock();
        if (python.isEmpty())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        ASSERT_TRUE(dir.isValid());
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        // The sink whose monitor the program records.
        pulse.emplace(path(QStringLiteral("pulse")),
            QStringList { QStringLiteral("module-null-sink sink_name=feed format=s16le rate=44100 channels=2") });
        if (!pulse->running())
            GTEST_SKIP() << "no PulseAudio daemon could be started";

        const QString alsa = writeAlsaConfig(dir.path(), QStringLiteral("feed.monitor"), QStringLiteral("feed"));
        ASSERT_FALSE(alsa.isEmpty());
        environment = soundProgramEnvironment(dir.path(), alsa, path(QStringLiteral("cache")), target);
        environment.insert(QStringLiteral("PULSE_SERVER"), pulse->server());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));

        server = std::make_unique<OwnProcess>(environment);
        server->process.start(python,
            { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                QStringLiteral("notification_daemon"), QStringLiteral("-l"), log() });
        ASSERT_TRUE(server->process.waitForStarted());
        QDBusConnection client = bus.connect(QStringLiteral("input-shown-test"));
        ASSERT_TRUE(eventually([&] {
            return client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
        })) << server->process.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        program.reset();
        quiet();
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString log() const { return path(QStringLiteral("notifications.log")); }

    // The [warnings] section of the settings file the program reads at its start.
    void writeWarnings(const QByteArray& lines)
    {
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/tonvale"))));
        QFile settings(path(QStringLiteral("config/tonvale/tonvale.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[warnings]\n" + lines);
    }

    void startRecording()
    {
        program = std::make_unique<TestableProgram>(environment);
        ASSERT_FALSE(program->window().isEmpty());
        xdotool({ QStringLiteral("key"), QStringLiteral("shift") });
        program->click(recordBar);
        ASSERT_TRUE(program->waitFor(QStringLiteral("iRecordState 2"))) << program->lines().join(u'\n').toStdString();
    }

    // Plays the named shape into the sink until quiet().
    void feed(const char* shape)
    {
        quiet();
        player = std::make_unique<OwnProcess>(environment);
        player->process.setStandardOutputFile(QProcess::nullDevice());
        writer = std::make_unique<OwnProcess>(environment);
        writer->process.setStandardErrorFile(QProcess::nullDevice());
        writer->process.setStandardOutputProcess(&player->process);
        player->process.start(QStringLiteral("pacat"),
            { QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--device=feed"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                QStringLiteral("--volume=65536"), QStringLiteral("--latency-msec=40") });
        writer->process.start(
            python, { QStringLiteral("-c"), QString::fromLatin1(generator), QString::fromLatin1(shape) });
        ASSERT_TRUE(player->process.waitForStarted() && writer->process.waitForStarted());
    }
    void quiet()
    {
        writer.reset();
        player.reset();
    }

    QString status() const { return runToEnd(programPath, { QStringLiteral("--status") }, environment).out; }
    // The status once it matches, or the last one read.
    QString awaitStatus(const QRegularExpression& wanted, int limitMs = 30000) const
    {
        QString last;
        eventually([&] { return wanted.match(last = status()).hasMatch(); }, limitMs, 200);
        return last;
    }

    // The window's note as the state log last reported it.
    QString note() const
    {
        QString shown;
        for (const QString& line : program->lines())
            if (line.startsWith(QStringLiteral("Label2")))
                shown = line.mid(7);
        return shown;
    }

    // The Notify calls the server logged, one line each.
    QStringList notices() const { return notifyCalls(log()); }
    static QString notice(const QString& body)
    {
        return QStringLiteral(
            "\"Tonvale\" 0 \"tonvale\" \"Tonvale recording\" \"%1\" [] {\"desktop-entry\": \"tonvale\"} -1")
            .arg(body);
    }

    QTemporaryDir dir;
    std::optional<SmallDisk> disk;
    PrivateBus bus;
    QString python;
    std::optional<OwnPulse> pulse;
    QString target = path(QStringLiteral("take.wav"));
    QProcessEnvironment environment;
    std::unique_ptr<OwnProcess> server;
    std::unique_ptr<OwnProcess> writer;
    std::unique_ptr<OwnProcess> player;
    std::unique_ptr<TestableProgram> program;
};

struct LevelCase {
    const char* name;
    const char* shape; // nothing played when null
    // Played first until the status reads it, then stopped, so that silence is seen to read low
    // rather than to be the level before anything was heard; or null.
    const char* before;
    const char* status; // what --status prints after the seconds
    int value; // the level bar's value, whole dBFS
    const char* description;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << c.name;
}

class Level : public InputShown, public ::testing::WithParamInterface<LevelCase> { };

TEST_P(Level, IsReadFromTheLevelBarAndTheStatus)
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFileInfo(launcher).isExecutable())
        GTEST_SKIP() << "at-spi2-core is not installed";
    if (QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import pyatspi") }) != 0)
        GTEST_SKIP() << "python3-pyatspi is not installed";
    OwnProcess accessibility(environment);
    accessibility.process.start(launcher, { QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1") });
    ASSERT_TRUE(accessibility.process.waitForStarted());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const LevelCase& level = GetParam();

    startRecording();
    if (level.before) {
        feed(level.before);
        const QRegularExpression heard(QStringLiteral("^recording \\d+ -[0-9]+\\.[0-9] dBFS\n$"));
        const QString first = awaitStatus(heard);
        ASSERT_TRUE(heard.match(first).hasMatch()) << first.toStdString();
        quiet();
    }
    if (level.shape)
        feed(level.shape);
    const QRegularExpression wanted(
        QStringLiteral("^recording \\d+ %1\n$").arg(QRegularExpression::escape(QString::fromLatin1(level.status))));
    const QString shown = awaitStatus(wanted);
    EXPECT_TRUE(wanted.match(shown).hasMatch()) << shown.toStdString();

    OwnProcess reader(environment);
    reader.process.start(python,
        { QStringLiteral("-c"), QString::fromLatin1(readLevel), QString::number(level.value),
            QString::fromLatin1(level.description) });
    ASSERT_TRUE(reader.process.waitForFinished(60000));
    const QString read = QString::fromUtf8(reader.process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(reader.process.exitCode(), 0) << read.toStdString() << "\n"
                                            << reader.process.readAllStandardError().toStdString();
    EXPECT_EQ(read, QStringLiteral("%1|%2").arg(level.value).arg(QString::fromLatin1(level.description)));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Level,
    ::testing::Values(LevelCase { "silence", nullptr, "sine", "-inf dBFS", -60, "-60 dBFS" },
        LevelCase { "halfScaleSine", "sine", nullptr, "-6.0 dBFS", -6, "-6 dBFS" },
        LevelCase { "fullScaleSquare", "square", nullptr, "0.0 dBFS, clipping", 0, "0 dBFS, clipping" }),
    [](const auto& info) { return std::string(info.param.name); });

// Each case turns every other warning off, so that only its own can be told.
struct WarningCase {
    const char* name;
    QByteArray thresholds; // the [warnings] lines
    bool smallCache; // the cache on a 32 MiB tmpfs, room for about three minutes
    QString body; // the notification's text
    QString note; // the window's note while it holds, or empty when the note does not show it
    QString status; // what --status adds while it holds, or empty
    // What --status reads once it is over, or empty. The clipping warning outlasts the meter's
    // clipping mark by up to half a second; the level falling back to silence takes longer.
    QString over;
    // Makes the warning hold, and makes it stop holding.
    std::function<void(InputShown&)> begin;
    std::function<void(InputShown&)> end;
};

void PrintTo(const WarningCase& c, std::ostream* out)
{
    *out << c.name;
}

class Warning : public InputShown, public ::testing::WithParamInterface<WarningCase> {
protected:
    // Whether the window shows the warning now.
    bool shown()
    {
        const WarningCase& warning = GetParam();
        return (warning.note.isEmpty() || note() == warning.note)
            && (warning.status.isEmpty() || status().contains(warning.status));
    }
    bool cleared()
    {
        const WarningCase& warning = GetParam();
        return (warning.note.isEmpty() || note().isEmpty())
            && (warning.over.isEmpty() || QRegularExpression(warning.over).match(status()).hasMatch());
    }
};

TEST_P(Warning, IsToldOncePerStretchAndShownWhileItHolds)
{
    const WarningCase& warning = GetParam();
    if (warning.smallCache) {
        disk.emplace(path(QStringLiteral("cache")), "size=32m");
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs (needs root and mount rights)";
    }
    writeWarnings(warning.thresholds);
    startRecording();
    const auto log = [&] {
        return (program->lines() + QStringList { QStringLiteral("status: ") + status(), QStringLiteral("notices:") }
            + notices())
            .join(u'\n')
            .toStdString();
    };

    // A second stretch is told again; the server logs the calls in the order they were sent, so a
    // repeat within the first would come before the second's.
    for (int stretch = 1; stretch <= 2; ++stretch) {
        warning.begin(*this);
        ASSERT_TRUE(eventually([&] { return notices().size() >= stretch; }, 40000)) << "stretch " << stretch << "\n"
                                                                                    << log();
        EXPECT_TRUE(eventually([&] { return shown(); }, 30000, 200)) << "stretch " << stretch << "\n" << log();
        warning.end(*this);
        EXPECT_TRUE(eventually([&] { return cleared(); }, 30000, 200)) << "stretch " << stretch << "\n" << log();
    }
    EXPECT_EQ(notices(), QStringList({ notice(warning.body), notice(warning.body) })) << log();
    EXPECT_TRUE(program->running());
    EXPECT_EQ(program->recordState(), 2) << "no warning ends the recording";
}

const QString silent = QStringLiteral("^recording \\d+ -inf dBFS\n$");
const QByteArray othersOff = "silence_seconds=86400\nstall_seconds=86400\nlow_room_minutes=0\n";

INSTANTIATE_TEST_SUITE_P(Warnings, Warning,
    ::testing::Values(WarningCase { "silence", "silence_seconds=2\nstall_seconds=86400\nlow_room_minutes=0\n", false,
                          QStringLiteral("The input has been silent for 2 seconds"),
                          QStringLiteral("The input has been silent for 2 seconds"), {}, {},
                          [](InputShown& t) { t.quiet(); }, [](InputShown& t) { t.feed("sine"); } },
        WarningCase { "clipping", othersOff, false, QStringLiteral("The input is clipping"), {},
            QStringLiteral(", clipping"), silent, [](InputShown& t) { t.feed("square"); },
            [](InputShown& t) { t.quiet(); } },
        WarningCase { "lowRoom", "silence_seconds=86400\nstall_seconds=86400\n", true,
            QStringLiteral("The cache's disk has room for less than 10 minutes of recording"),
            QStringLiteral("The cache's disk has room for less than 10 minutes of recording"), {}, {},
            [](InputShown& t) { ASSERT_TRUE(t.disk->resize("size=32m")); },
            [](InputShown& t) { ASSERT_TRUE(t.disk->resize("size=1g")); } },
        WarningCase { "stall", "silence_seconds=86400\nlow_room_minutes=0\n", false,
            QStringLiteral("No sound is arriving from the input"),
            QStringLiteral("No sound is arriving from the input"),
            QStringLiteral(", no sound is arriving from the input"), silent,
            [](InputShown& t) { t.pulse->signal(SIGSTOP); }, [](InputShown& t) { t.pulse->signal(SIGCONT); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Where a warning matters most: nobody watches an unattended recording. The record panel is armed
// by keys alone, as a user of the keyboard would, for a take that starts on the program's clock
// 22 seconds after it starts and lasts 20 seconds.
TEST_F(InputShown, AnUnattendedRecordingsSilenceIsToldBeforeItIsSaved)
{
    writeWarnings("silence_seconds=2\nstall_seconds=86400\nlow_room_minutes=0\n");
    environment.insert(QStringLiteral("TONVALE_CLOCK_START"), QStringLiteral("13:38:30"));
    program = std::make_unique<TestableProgram>(environment);
    ASSERT_FALSE(program->window().isEmpty());
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), program->window() });
    ASSERT_TRUE(armRecordPanelByKeys(1, 38, 52, true, 0, 0, 20));
    ASSERT_TRUE(program->waitFor(QStringLiteral("Label6 1:38:52 PM"))) << program->lines().join(u'\n').toStdString();

    ASSERT_TRUE(program->waitFor(QStringLiteral("iRecordState 2"), 60000)) << "the alarm rang";
    const QString silence = notice(QStringLiteral("The input has been silent for 2 seconds"));
    EXPECT_TRUE(eventually([&] { return notices().contains(silence); }, 30000)) << notices().join(u'\n').toStdString();
    EXPECT_TRUE(program->waitFor(QStringLiteral("Label2 The input has been silent for 2 seconds")));
    ASSERT_TRUE(eventually([&] { return notices().size() >= 2; }, 60000)) << notices().join(u'\n').toStdString();
    const QStringList told = notices();
    EXPECT_EQ(told.first(), silence) << "told while it records, once";
    EXPECT_TRUE(told[1].contains(QStringLiteral("\"Unattended recording saved\""))) << told[1].toStdString();
    EXPECT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
    EXPECT_TRUE(eventually([&] { return note().isEmpty(); })) << "the note goes with the recording";
}

} // namespace
