// The real program on the test X server, used by keys alone and by a screen reader (python3-pyatspi
// on a private accessibility bus): Tab reaches the record bar and Space records, a reader's press
// on Stop returns at once while the save dialog it opens stays up, and the record panel, typed
// into by keys alone, arms a schedule that fires (the program's clock starts where the test sets
// it). The program runs with its test switches (see mainwindow/TestSwitches.h).
#include "support/OwnProcess.h"
#include "support/RecordPanelKeys.h"
#include "support/TestableProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tonvale::test;

namespace {

// A session bus of the test's own with the accessibility bus launcher on it.
class KeysAndReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString missing = missingServices(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (!QFileInfo(launcher).isExecutable()
            || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "at-spi2-core or dbus-daemon is not installed";
        if (QProcess::execute(
                QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import pyatspi") })
            != 0)
            GTEST_SKIP() << "python3-pyatspi is not installed";

        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run")));
        QFile::setPermissions(
            path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), testDisplay());
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

        bus = std::make_unique<OwnProcess>(environment);
        bus->process.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:path=") + path(QStringLiteral("run/bus")) });
        ASSERT_TRUE(bus->process.waitForStarted());
        ASSERT_TRUE(eventually([&] { return bus->process.canReadLine() || bus->process.waitForReadyRead(100); }));
        const QString address = QString::fromUtf8(bus->process.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

        accessibility = std::make_unique<OwnProcess>(environment);
        accessibility->process.start(launcher, { QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1") });
        ASSERT_TRUE(accessibility->process.waitForStarted());

        reader.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        reader.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        reader.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Gives the program's window the keyboard, as a window manager would on a click.
    static void focus(const TestableProgram& tonvale)
    {
        xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), tonvale.window() });
    }

    // Runs a reader script with the bus; its output, once it has ended within the limit.
    QString read(const char* script, int limitMs = 60000)
    {
        OwnProcess python(environment);
        python.process.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromLatin1(script) });
        EXPECT_TRUE(python.process.waitForFinished(limitMs));
        EXPECT_EQ(python.process.exitCode(), 0) << python.process.readAllStandardError().toStdString();
        return QString::fromUtf8(python.process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    QProcessEnvironment reader;
    std::unique_ptr<OwnProcess> bus;
    std::unique_ptr<OwnProcess> accessibility;
};

// Presses Stop and says how long the call took; then waits for the save dialog and names it.
constexpr char pressStop[] = R"(
import sys, time, pyatspi
def find(root, test):
    return pyatspi.findDescendant(root, lambda n: n is not None and test(n))
def tonvale():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tonvale":
            return app
deadline = time.time() + 20
stop = None
while stop is None and time.time() < deadline:
    app = tonvale()
    stop = app and find(app, lambda n: n.name == "Stop Recording")
    if stop is None:
        time.sleep(0.1)
action = stop.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
began = time.monotonic()
action.doAction(names.index("Press"))
print("returned after %d ms" % ((time.monotonic() - began) * 1000), flush=True)
dialogs = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER)
while time.time() < deadline + 20:
    for window in tonvale():
        if window is not None and window.getRole() in dialogs:
            print("dialog " + window.name, flush=True)
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
)";

TEST_F(KeysAndReader, TabReachesRecordSpaceRecordsAndAReadersStopReturnsWhileTheSaveDialogIsUp)
{
    QProcessEnvironment program = simulatedProgramEnvironment(dir.path(), QString(), reader);
    program.remove(QStringLiteral("TONVALE_SAVE_AS")); // the real dialogs, which stay up
    TestableProgram tonvale(program);
    ASSERT_FALSE(tonvale.window().isEmpty());
    focus(tonvale);
    // Record has the focus first; seven steps go round Stop, Play, Convert, Schedule, Minimize and
    // Close back to it.
    keys(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab space"));
    ASSERT_TRUE(tonvale.waitForRecordState(2));

    const QStringList lines = read(pressStop).split(u'\n');
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    bool number = false;
    const int milliseconds = lines[0].section(u' ', 2, 2).toInt(&number);
    ASSERT_TRUE(number) << lines[0].toStdString();
    RecordProperty("pressReturnedAfterMs", milliseconds);
    // A press run inside the call would last as long as the dialog stays up, which here is until
    // the program ends; the bound is wide for a busy machine.
    EXPECT_LT(milliseconds, 5000);
    EXPECT_EQ(lines[1], QStringLiteral("dialog Save Recorded File"));
}

TEST_F(KeysAndReader, TheRecordPanelTypedIntoByKeysAloneArmsAScheduleThatFires)
{
    QProcessEnvironment extra = reader;
    // The schedule below starts at 1:38:52 PM, 22 seconds after the program's clock starts.
    extra.insert(QStringLiteral("TONVALE_CLOCK_START"), QStringLiteral("13:38:30"));
    TestableProgram tonvale(simulatedProgramEnvironment(dir.path(), QStringLiteral("cancel"), extra));
    ASSERT_FALSE(tonvale.window().isEmpty());
    focus(tonvale);
    ASSERT_TRUE(armRecordPanelByKeys(1, 38, 52, true, 0, 0, 3));

    EXPECT_TRUE(tonvale.waitFor(QStringLiteral("Label6 1:38:52 PM")));
    ASSERT_TRUE(tonvale.waitFor(QStringLiteral("iRecordState 2"), 60000)) << "the alarm rang";
    const QString target = path(QStringLiteral("AutoRec.wav"));
    EXPECT_TRUE(eventually([&] { return tonvale.recordState() == 1 && QFileInfo(target).size() > 44; }, 30000))
        << "three seconds recorded into the panel's file";
}

} // namespace
