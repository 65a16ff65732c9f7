// Desktop notifications against python3-dbusmock's notification server on a private session bus:
// nothing is set up without a server, a server that starts later is used and one that ends is
// left; with one the recorder's notices, the input's warnings (once per stretch) and the MP3 encoder's
// outcome (ready with name and size, or failed with lame's exit status and last error line) are
// sent, and the conversion never waits for the encoder. Stand-in encoders are shell scripts.
#include "SessionPieces.h"

#include "recorder/InputMonitor.h"

#include "forms/App.h"
#include "forms/Label.h"
#include "support/NotifyLog.h"
#include "support/WavFiles.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tonvale::test;

namespace {

// A python3 that has dbusmock, or empty.
QString pythonWithDbusmock()
{
    // The full path is tried first, so a different python3 earlier in PATH is used only if that
    // one lacks the module. Finding the program is not enough; the import has to end with status
    // 0.
    for (const QString& candidate : { QStringLiteral("/usr/bin/python3"), QStringLiteral("python3") }) {
        const QString program = QStandardPaths::findExecutable(candidate);
        if (!program.isEmpty()
            && runToEnd(program, { QStringLiteral("-c"), QStringLiteral("import dbusmock") },
                   QProcessEnvironment::systemEnvironment())
                    .exitCode
                == 0)
            return program;
    }
    return {};
}

// A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes
// on. An existing file is overwritten.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // setPermissions replaces the whole set, so the execute bit is added to the bits already
    // there.
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        python = pythonWithDbusmock();
        if (python.isEmpty())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        tv::forms::App::setPathForTesting(folder.path());
        savedPath = qgetenv("PATH");
        // Narrowed only after the Python search, which needs the full PATH. That search returned
        // an absolute path, so the interpreter can still be started.
        qputenv("PATH", "/usr/bin:/bin");
    }
    void TearDown() override
    {
        tv::forms::App::setPathForTesting({});
        // TearDown also runs after a skip in SetUp, when savedPath may not be filled yet; writing
        // it back then would empty PATH for later tests.
        if (!savedPath.isEmpty())
            qputenv("PATH", savedPath);
        stop(server);
    }

    void startServer()
    {
        ASSERT_TRUE(startOnBus(server, bus, python,
            { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                QStringLiteral("notification_daemon"), QStringLiteral("-l"), log() },
            false))
            << server.readAllStandardError().toStdString();
        ASSERT_TRUE(processUntil([&] {
            return client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
        }));
    }
    QString log() const { return QDir(folder.path()).filePath(QStringLiteral("server.log")); }
    // Once this returns, the server has logged every call sent it before, on this connection.
    void roundTrip()
    {
        QCoreApplication::processEvents();
        client.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("GetServerInformation")));
    }
    // The Notify calls the server logged, one line each.
    QStringList notices() const { return notifyCalls(log()); }
    // The encoder beside the program: a shell script body.
    void installEncoder(const QByteArray& body)
    {
        writeFile(QDir(folder.path()).filePath(QStringLiteral("lame")), "#!/bin/sh\n" + body, true);
    }
    QString convert(SessionPieces& pieces, const QString& name)
    {
        const QString wav = QDir(folder.path()).filePath(name);
        // The button refuses anything that does not open as a WAV file.
        writeFile(wav, tonvale::test::pcmWav(8000, 1, 16, QByteArray(1600, 0)));
        pieces.prompts.answerFileDialog(wav);
        pieces.buttons.iWavState = tonvale::Pressed;
        pieces.mp3Conversion.GlassWav_MouseUp(1, 0, 0, 0);
        return wav;
    }

    QTemporaryDir folder;
    PrivateBus bus;
    // Must stay below bus: members are built in the order of declaration, and this one connects
    // through it.
    QDBusConnection client = bus.connect(QStringLiteral("notifications-test"));
    QString python;
    QProcess server;
    QByteArray savedPath;
};

TEST_F(Notifications, WithoutAServerNothingIsSetUp)
{
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    pieces.session.afterShow(false);
    EXPECT_FALSE(bool(pieces.module.notify));
    installEncoder("exit 1\n");
    convert(pieces, QStringLiteral("take.wav"));
}

TEST_F(Notifications, TheRecorderNoticeReachesTheServer)
{
    startServer();
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    pieces.session.afterShow(false);
    ASSERT_TRUE(bool(pieces.module.notify));

    pieces.module.notify(QStringLiteral("Recording saved"), QStringLiteral("/home/u/AutoRec.wav"));

    ASSERT_TRUE(processUntil([&] { return !notices().isEmpty(); })) << log().toStdString();
    // The arguments in call order: application name, id to replace (0 for none), icon, summary,
    // body, actions, hints and timeout, where -1 leaves the time to the server.
    EXPECT_EQ(notices().first().toStdString(),
        "\"Tonvale\" 0 \"tonvale\" \"Recording saved\" \"/home/u/AutoRec.wav\" [] {\"desktop-entry\": \"tonvale\"} -1");
}

TEST_F(Notifications, AnInputWarningIsToldOncePerStretchAndShownUntilItClears)
{
    startServer();
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    pieces.session.afterShow(false);
    ASSERT_TRUE(bool(pieces.module.notify));
    tv::forms::Label note(&pieces.window);
    tonvale::InputMonitor monitor(pieces.state, note);
    monitor.setNotify([&](const QString& summary, const QString& body) { pieces.module.notify(summary, body); });

    tonvale::InputSample sample;
    sample.peakDbfs = -12;
    sample.bytesPerSecond = 176400;
    sample.freeBytes = 176400 * 60;
    for (std::int64_t now : { 0, 5000, 10000 }) {
        sample.nowMs = now;
        monitor.warn(sample);
    }
    const QString lowRoom = QString::fromStdString(monitor.warnings().text(tonvale::InputWarning::LowRoom));
    EXPECT_EQ(note.Caption(), lowRoom);
    sample.freeBytes = 176400 * 3600;
    sample.nowMs = 15000;
    monitor.warn(sample);
    EXPECT_EQ(note.Caption(), QString());
    // A second stretch is told again. The server logs the calls in the order they were sent, so a
    // repeat within the first stretch would come before the stall's.
    sample.freeBytes = 176400;
    sample.nowMs = 20000;
    monitor.warn(sample);
    sample.freeBytes = 176400 * 3600;
    sample.idleMs = 6000;
    sample.nowMs = 26000;
    monitor.warn(sample);
    const QString stall = QString::fromLatin1(tonvale::InputMonitor::stallText);
    EXPECT_EQ(note.Caption(), stall);

    ASSERT_TRUE(processUntil([&] { return notices().size() >= 3; })) << log().toStdString();
    const auto notice = [](const QString& body) {
        return QStringLiteral("\"Tonvale\" 0 \"tonvale\" \"%1\" \"%2\" [] {\"desktop-entry\": \"tonvale\"} -1")
            .arg(QLatin1String(tonvale::InputMonitor::warningSummary), body);
    };
    EXPECT_EQ(notices(), QStringList({ notice(lowRoom), notice(lowRoom), notice(stall) }));
}

TEST_F(Notifications, AServerThatStartsLaterIsUsedAndOneThatEndsIsLeft)
{
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    pieces.session.afterShow(false);
    ASSERT_FALSE(bool(pieces.module.notify));

    startServer();
    ASSERT_TRUE(processUntil([&] { return bool(pieces.module.notify); }));
    pieces.module.notify(QStringLiteral("Recording saved"), QStringLiteral("later.wav"));
    ASSERT_TRUE(processUntil([&] { return !notices().isEmpty(); })) << log().toStdString();
    EXPECT_TRUE(notices().first().contains(QStringLiteral("\"later.wav\"")));

    stop(server);
    EXPECT_TRUE(processUntil([&] { return !pieces.module.notify; }));
}

struct EncoderCase {
    const char* name;
    QByteArray script; // "$2" is the MP3 name handed to the encoder
    QString summary;
    QString body; // %1 stands for the MP3's file name
};

void PrintTo(const EncoderCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second Test base.
class EncoderOutcome : public Notifications, public ::testing::WithParamInterface<EncoderCase> { };

TEST_P(EncoderOutcome, IsToldOnceTheEncoderEnds)
{
    startServer();
    SessionPieces pieces(client);
    pieces.session.beforeLoad();
    pieces.session.afterShow(false);
    // The encoder waits for a line from the test, so the release must have returned while it still runs.
    const QString go = QDir(folder.path()).filePath(QStringLiteral("go"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    installEncoder("read -r _ < '" + go.toUtf8() + "'\n" + GetParam().script);

    const QString wav = convert(pieces, QStringLiteral("take one.wav"));
    // Without a reader, a non-blocking open for writing fails.
    int waiting = -1;
    ASSERT_TRUE(processUntil([&] {
        waiting = ::open(QFile::encodeName(go).constData(), O_WRONLY | O_NONBLOCK);
        return waiting >= 0;
    })) << "the encoder did not start";
    roundTrip();
    EXPECT_TRUE(notices().isEmpty()) << "told while the encoder runs";
    EXPECT_EQ(::write(waiting, "\n", 1), 1);
    ::close(waiting);

    ASSERT_TRUE(processUntil([&] { return !notices().isEmpty(); }));
    QString body = GetParam().body;
    body.replace(QStringLiteral("%1"), QStringLiteral("take one.wav.mp3"));
    const QString line = notices().first();
    EXPECT_TRUE(line.contains(QStringLiteral("\"%1\" \"%2\"").arg(GetParam().summary, body))) << line.toStdString();
    EXPECT_EQ(notices().size(), 1);
}

// 3000 bytes are 2.93 units of 1024, so "3 KB" fails if the size is cut off instead of rounded.
// The failing script ends its progress texts with carriage returns, and only the line after them
// may be quoted. Status 0 without an MP3 still counts as a failure. In the last script $$ is the
// shell's own process number, so it ends by a signal and has no exit status to report.
INSTANTIATE_TEST_SUITE_P(Encoders, EncoderOutcome,
    ::testing::Values(EncoderCase { "ready", "head -c 3000 /dev/zero > \"$2\"\n", "MP3 ready", "%1, 3 KB" },
        EncoderCase { "failed",
            "printf 'Encoding\\n  1/9 frames\\r  2/9 frames\\r' >&2\necho 'Could not read the WAV header.' >&2\nexit "
            "3\n",
            "MP3 conversion failed", "lame ended with exit status 3: Could not read the WAV header." },
        EncoderCase { "succeededWithoutOutput", "exit 0\n", "MP3 conversion failed", "lame ended with exit status 0" },
        EncoderCase { "killed", "kill -9 $$\n", "MP3 conversion failed", "lame stopped abnormally" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
