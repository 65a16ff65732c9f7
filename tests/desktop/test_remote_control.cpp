// Remote control of the running instance over a private session bus: tonvale --record, --stop,
// --toggle and --status press the same commands as the hot keys and report the state; --record
// with no instance starts one that records; a second instance leaves the name to the first.
#include "support/TestableProgram.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(eventually([&] { return tonvale(QStringLiteral("--status")).out != QStringLiteral("recording 0\n"); }));
    const Outcome status = tonvale(QStringLiteral("--status"));
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^recording [1-9][0-9]*\n$")).match(status.out).hasMatch())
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
