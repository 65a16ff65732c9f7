// Remote control of the running instance over a private session bus: tonvale --record, --stop,
// --toggle and --status press the same commands as the hot keys and report the state; --record
// with no instance starts one that records; a second instance leaves the name to the first, takes it
// over when the first ends, and --record reaches an instance that records wherever it queues; a
// start-up box does not keep the commands from being answered.
#include "support/TestableProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

using namespace tonvale::test;

namespace {

class RemoteControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        environment = offscreenProgramEnvironment(home.path(), bus.address());
    }

    // The shipped program as a user runs it against the instance.
    Outcome tonvale(const QString& option) const { return runToEnd(programPath, { option }, environment); }
    // The instance answers once it owns the name.
    bool answering() const
    {
        return eventually([&] { return tonvale(QStringLiteral("--status")).exitCode == 0; });
    }
    QString savedFile() const { return home.filePath(QStringLiteral("saved.wav")); }
    // The environment of another instance beside the first, with its own state file.
    QProcessEnvironment secondEnvironment(const QTemporaryDir& secondHome) const
    {
        QProcessEnvironment second = environment;
        second.insert(QStringLiteral("TONVALE_STATE_FILE"), secondHome.filePath(QStringLiteral("state.log")));
        return second;
    }
    // dbus-send on the private bus, as another program would call.
    Outcome busSend(const QStringList& arguments) const
    {
        return runToEnd(QStringLiteral("dbus-send"),
            QStringList { QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply") } + arguments,
            environment);
    }
    // The unique bus names of the instances owning or queueing for the remote-control name.
    QStringList queuedInstances() const
    {
        const Outcome listed = busSend({ QStringLiteral("--dest=org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.ListQueuedOwners"),
            QStringLiteral("string:io.github.tonvale.Recorder") });
        QStringList names;
        for (const auto& match : QRegularExpression(QStringLiteral("string \"(:[^\"]+)\"")).globalMatch(listed.out))
            names << match.captured(1);
        return names;
    }

    QTemporaryDir home;
    PrivateBus bus;
    QProcessEnvironment environment;
};

TEST_F(RemoteControl, RecordStatusStopActOnTheRunningInstance)
{
    TestableProgram instance(environment);
    ASSERT_TRUE(answering());
    EXPECT_EQ(tonvale(QStringLiteral("--status")).out, QStringLiteral("idle 0\n"));

    const Outcome record = tonvale(QStringLiteral("--record"));
    EXPECT_EQ(record.exitCode, 0) << record.err.toStdString();
    ASSERT_TRUE(instance.waitForRecordState(2));
    ASSERT_TRUE(
        eventually([&] { return !tonvale(QStringLiteral("--status")).out.startsWith(QStringLiteral("recording 0")); }));
    const Outcome status = tonvale(QStringLiteral("--status"));
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^recording [1-9][0-9]* -[0-9]+\\.[0-9] dBFS\n$"))
                    .match(status.out)
                    .hasMatch())
        << status.out.toStdString();

    EXPECT_EQ(tonvale(QStringLiteral("--stop")).exitCode, 0);
    ASSERT_TRUE(instance.waitForRecordState(1));
    // The stop ran the save dialog in the instance, which the test switch answered.
    EXPECT_TRUE(eventually([&] { return QFileInfo(savedFile()).size() > 44; }));
    EXPECT_EQ(tonvale(QStringLiteral("--status")).out, QStringLiteral("idle 0\n"));
    EXPECT_TRUE(instance.running());
}

TEST_F(RemoteControl, ToggleStartsAndThenStops)
{
    TestableProgram instance(environment);
    ASSERT_TRUE(answering());

    EXPECT_EQ(tonvale(QStringLiteral("--toggle")).exitCode, 0);
    ASSERT_TRUE(instance.waitForRecordState(2));
    EXPECT_EQ(tonvale(QStringLiteral("--toggle")).exitCode, 0);
    ASSERT_TRUE(instance.waitForRecordState(1));
    EXPECT_TRUE(eventually([&] { return QFileInfo::exists(savedFile()); }));
}

TEST_F(RemoteControl, RecordWithNoInstanceBecomesTheInstanceAndRecords)
{
    EXPECT_EQ(tonvale(QStringLiteral("--status")).exitCode, 1);

    TestableProgram instance(environment, { QStringLiteral("--record") });
    ASSERT_TRUE(instance.waitForRecordState(2));
    ASSERT_TRUE(answering());
    EXPECT_TRUE(tonvale(QStringLiteral("--status")).out.startsWith(QStringLiteral("recording ")));

    EXPECT_EQ(tonvale(QStringLiteral("--stop")).exitCode, 0);
    EXPECT_TRUE(instance.waitForRecordState(1));
}

TEST_F(RemoteControl, ASecondInstanceLeavesTheNameToTheFirst)
{
    TestableProgram first(environment);
    ASSERT_TRUE(answering());
    QProcessEnvironment secondEnvironment = environment;
    QTemporaryDir secondHome;
    secondEnvironment.insert(QStringLiteral("TONVALE_STATE_FILE"), secondHome.filePath(QStringLiteral("state.log")));
    TestableProgram second(secondEnvironment);
    ASSERT_TRUE(second.waitForRecordState(1));

    EXPECT_EQ(tonvale(QStringLiteral("--record")).exitCode, 0);
    ASSERT_TRUE(first.waitForRecordState(2));
    EXPECT_EQ(second.recordState(), 1);
    EXPECT_TRUE(second.running());
}

} // namespace

namespace {

TEST_F(RemoteControl, WhenTheFirstInstanceEndsTheSecondTakesTheNameOver)
{
    std::optional<TestableProgram> first(std::in_place, environment);
    ASSERT_TRUE(answering());
    QTemporaryDir secondHome;
    TestableProgram second(secondEnvironment(secondHome));
    ASSERT_TRUE(eventually([&] { return queuedInstances().size() == 2; }));

    first->signal(SIGKILL);
    ASSERT_TRUE(first->waitForEnd());
    first.reset();
    ASSERT_TRUE(answering());
    EXPECT_EQ(tonvale(QStringLiteral("--status")).out, QStringLiteral("idle 0\n"));
    EXPECT_EQ(tonvale(QStringLiteral("--record")).exitCode, 0);
    EXPECT_TRUE(second.waitForRecordState(2));
}

TEST_F(RemoteControl, RecordReachesTheInstanceThatRecordsInsteadOfStartingASecondRecording)
{
    TestableProgram first(environment);
    ASSERT_TRUE(answering());
    QTemporaryDir secondHome;
    TestableProgram second(secondEnvironment(secondHome));
    ASSERT_TRUE(second.waitForRecordState(1));
    QStringList instances;
    ASSERT_TRUE(eventually([&] { return (instances = queuedInstances()).size() == 2; }));
    // The queued instance records, pressed on its own bus name as its window would be.
    const Outcome pressed = busSend({ QStringLiteral("--dest=") + instances[1],
        QStringLiteral("/io/github/tonvale/Recorder"), QStringLiteral("io.github.tonvale.Recorder.Record") });
    ASSERT_EQ(pressed.exitCode, 0) << pressed.err.toStdString();
    ASSERT_TRUE(second.waitForRecordState(2));

    EXPECT_EQ(tonvale(QStringLiteral("--record")).exitCode, 0);
    EXPECT_TRUE(tonvale(QStringLiteral("--status")).out.startsWith(QStringLiteral("recording ")));
    EXPECT_EQ(tonvale(QStringLiteral("--stop")).exitCode, 0);
    ASSERT_TRUE(second.waitForRecordState(1));
    EXPECT_TRUE(second.has(QStringLiteral("iRecordState 1")));
    EXPECT_FALSE(first.has(QStringLiteral("iRecordState 2")));
    EXPECT_EQ(first.recordState(), 1);
}

TEST_F(RemoteControl, CommandsAreAnsweredWhileTheStartUpBoxIsUpAndPressWhenItCloses)
{
    const QString release = home.filePath(QStringLiteral("release"));
    environment.insert(QStringLiteral("TONVALE_HOLD_BOXES_UNTIL"), release);
    TestableProgram instance(environment);
    // Offscreen there are no X11 keys, so the hot-key box comes up during the load step.
    ASSERT_TRUE(eventually([&] {
        return instance.lines().filter(QRegularExpression(QStringLiteral("^message Hotkey Assign\\|"))).size() == 1;
    }));

    const Outcome status = tonvale(QStringLiteral("--status"));
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out, QStringLiteral("idle 0\n"));
    EXPECT_EQ(tonvale(QStringLiteral("--record")).exitCode, 0);
    ASSERT_EQ(queuedInstances().size(), 1) << "--record started no second instance";
    EXPECT_EQ(tonvale(QStringLiteral("--status")).out, QStringLiteral("idle 0\n")) << "held while the box is up";

    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(instance.waitForRecordState(2));
}

} // namespace
