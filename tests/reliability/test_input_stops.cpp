// The real program when its sound input stops in the middle of a recording: the sound server is
// killed, the cache's disk fills, the file size limit is reached. Each time the user is told at
// once why and after how long, and what was recorded until then is saved whole. A server that
// only stalls ends nothing: the window and --status say so while it lasts, and the file keeps
// what arrived before and after. What the input shows reaches --status: silence reads low and a
// tone high.
#include "support/OwnPulse.h"
#include "support/PrivateBus.h"
#include "support/SmallDisk.h"
#include "support/TestableProgram.h"
#include "support/WavFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tonvale::test {
namespace {

    // Each test works through one fixture, which owns a temporary folder, a PulseAudio daemon and
    // the program. SetUp starts the daemon and points the sound server variable at it, start()
    // launches the program, and startRecording() clicks record and waits for the recording state.
    // The disk and file size tests arrange their limit before start(), while the daemon test kills
    // its server once sound is being counted. Control then passes to awaitEarlyStop(), which polls
    // the state log for the two messages, and expectSavedWhole() compares their count with the WAV
    // file.
    constexpr int rate = 44100;

    struct EarlyStop {
        // -1 means the message was not seen; a parsed count is 0 or more.
        int seconds = -1;
        QString reason;
        QString confirmation;
    };

    class InputStopTest : public testing::Test {
    protected:
        void SetUp() override
        {
            if (testDisplay().isEmpty())
                GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)";
            ASSERT_TRUE(dir.isValid());
            // The source and sink the ALSA configuration names.
            pulse.emplace(dir.path(),
                QStringList { QStringLiteral("module-null-sink sink_name=testsink rate=44100 channels=2"),
                    QStringLiteral("module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20"),
                    QStringLiteral("module-sine-source source_name=testtone rate=44100 frequency=440") });
            if (!pulse->running())
                GTEST_SKIP() << "no PulseAudio daemon could be started";
            // The program reaches this daemon rather than the shared one.
            m_savedServer = qgetenv("TONVALE_TEST_PULSE_SERVER");
            qputenv("TONVALE_TEST_PULSE_SERVER", pulse->server().toUtf8());
            alsaConfig = writeAlsaConfig(dir.path());
        }
        void TearDown() override
        {
            program.reset();
            if (pulse)
                qputenv("TONVALE_TEST_PULSE_SERVER", m_savedServer);
        }

        QString inDir(const QString& name) const { return QDir(dir.path()).filePath(name); }

        // The count has shown `seconds` or more (whole seconds of the clock: a tick that comes
        // late can pass over one).
        bool counted(int seconds) const
        {
            return eventually([&] { return shownSeconds() >= seconds; });
        }
        int shownSeconds() const
        {
            static const QRegularExpression count(QStringLiteral("^Label1 (\\d+) sec$"));
            int most = -1;
            for (const QString& line : program->lines())
                if (const auto match = count.match(line); match.hasMatch())
                    most = std::max(most, match.captured(1).toInt());
            return most;
        }

        void start(const QString& cache, const ProgramPlace& place = {})
        {
            program = std::make_unique<TestableProgram>(dir.path(), alsaConfig, cache, target, place);
        }

        void startRecording()
        {
            ASSERT_FALSE(program->window().isEmpty());
            xdotool({ QStringLiteral("key"), QStringLiteral("shift") });
            program->click(recordBar);
            ASSERT_TRUE(program->waitFor(QStringLiteral("iRecordState 2")));
        }

        // The early-stop message and the confirmation that follows it in the state log, which
        // writes a message's line breaks as \n.
        EarlyStop awaitEarlyStop()
        {
            static const QRegularExpression told(
                QStringLiteral("^message Tonvale\\|48\\|The sound input stopped after (\\d+) sec: (.+?)(\\\\n.*)?$"));
            const QString saved
                = QStringLiteral("message Tonvale|64|Recording saved as  ") + target + QStringLiteral("\\n");
            EarlyStop stop;
            // Each poll reads the whole log again, so it does not matter which message an earlier
            // poll caught. The lazy reason group ends at the first written \n: "stopped after 3
            // sec: File too large\n..." gives 3 and "File too large". On a timeout the fields not
            // found keep their defaults, which is why callers check seconds first.
            eventually([&] {
                for (const QString& line : program->lines()) {
                    if (const auto match = told.match(line); match.hasMatch()) {
                        stop.seconds = match.captured(1).toInt();
                        stop.reason = match.captured(2);
                    }
                    if (line.startsWith(saved))
                        stop.confirmation = line.mid(saved.size());
                }
                return stop.seconds >= 0 && !stop.confirmation.isEmpty();
            });
            return stop;
        }

        // The file holds what the message said was recorded, within the one-second count.
        void expectSavedWhole(const EarlyStop& stop)
        {
            EXPECT_EQ(
                stop.confirmation, QStringLiteral("%1 sec recorded; the sound input stopped early.").arg(stop.seconds));
            const WavFacts wav = readWavFacts(target);
            ASSERT_TRUE(wav.valid) << "the header and the samples agree";
            EXPECT_EQ(wav.rate, rate);
            EXPECT_EQ(wav.channels, 2);
            const double seconds = double(wav.frames) / rate;
            // A message of 3 sec allows 132300 to 176399 frames at 44100 a second: the count is
            // rounded down, never up.
            EXPECT_GE(seconds, stop.seconds);
            EXPECT_LT(seconds, stop.seconds + 1);
            std::printf("early stop after %d sec (%s): %.3f s saved\n", stop.seconds, qPrintable(stop.reason), seconds);
        }

        QTemporaryDir dir;
        std::optional<OwnPulse> pulse;
        QString alsaConfig;
        // Built from dir, so it has to be declared after it. The same order makes the program and
        // the daemon go before the folder they use is removed.
        QString target = inDir(QStringLiteral("cut short.wav"));
        std::unique_ptr<TestableProgram> program;

    private:
        QByteArray m_savedServer;
    };

    TEST_F(InputStopTest, SoundServerKilledMidRecording)
    {
        start(inDir(QStringLiteral("cache")));
        startRecording();
        QElapsedTimer recording;
        recording.start();
        ASSERT_TRUE(counted(2)) << program->lines().join(u'\n').toStdString();
        pulse->kill();
        const double killedAfter = double(recording.elapsed()) / 1000;

        const EarlyStop stop = awaitEarlyStop();
        ASSERT_GE(stop.seconds, 0) << program->lines().join(u'\n').toStdString();
        EXPECT_FALSE(stop.reason.trimmed().isEmpty());
        EXPECT_TRUE(program->has(QStringLiteral("Label1 %1 sec").arg(stop.seconds)))
            << "the count shows what was recorded";
        expectSavedWhole(stop);
        EXPECT_NEAR(double(readWavFacts(target).frames) / rate, killedAfter, 1.0);
    }

    TEST_F(InputStopTest, StalledServerIsShownAndTheRecordingGoesOn)
    {
        PrivateBus bus;
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        QProcessEnvironment environment
            = soundProgramEnvironment(dir.path(), alsaConfig, inDir(QStringLiteral("cache")), target);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        program = std::make_unique<TestableProgram>(environment);
        const auto status = [&] { return runToEnd(programPath, { QStringLiteral("--status") }, environment).out; };
        // The daemon's null source sends silence.
        const QRegularExpression flowing(QStringLiteral("^recording \\d+ -inf dBFS\n$"));
        const QRegularExpression stalled(
            QStringLiteral("^recording \\d+ -inf dBFS, no sound is arriving from the input\n$"));
        const QString note = QStringLiteral("Label2 No sound is arriving from the input");
        startRecording();
        ASSERT_TRUE(counted(2)) << program->lines().join(u'\n').toStdString();
        EXPECT_TRUE(flowing.match(status()).hasMatch());

        pulse->signal(SIGSTOP);
        const bool shown = program->waitFor(note, 10000);
        QString during;
        eventually([&] { return stalled.match(during = status()).hasMatch(); }, 5000);
        pulse->signal(SIGCONT);
        ASSERT_TRUE(shown) << program->lines().join(u'\n').toStdString();
        EXPECT_TRUE(stalled.match(during).hasMatch()) << during.toStdString();

        EXPECT_TRUE(program->waitFor(QStringLiteral("Label2 "), 10000)) << "the note goes once sound arrives again";
        QString after;
        EXPECT_TRUE(eventually([&] { return flowing.match(after = status()).hasMatch(); }, 10000))
            << after.toStdString();
        const int resumedAt = shownSeconds();
        ASSERT_TRUE(counted(resumedAt + 2)) << "the recording goes on";
        EXPECT_TRUE(program->running());
        EXPECT_EQ(program->recordState(), 2);

        program->key(QStringLiteral("ctrl+alt+s"));
        ASSERT_TRUE(program->waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + target))
            << program->lines().join(u'\n').toStdString();
        const WavFacts wav = readWavFacts(target);
        ASSERT_TRUE(wav.valid);
        EXPECT_GE(double(wav.frames) / rate, resumedAt - 4) << "what arrived before and after the stall is kept";
    }

    // The sine source at PulseAudio's default latency delivers two seconds of sound at a time: the
    // level read between its blocks is still the tone's.
    TEST_F(InputStopTest, ToneReadsHighInTheStatusBetweenItsBlocksToo)
    {
        PrivateBus bus;
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        const QString tone = writeAlsaConfig(
            dir.path(), QStringLiteral("testtone"), QStringLiteral("testsink"), QStringLiteral("tone.conf"));
        ASSERT_FALSE(tone.isEmpty());
        QProcessEnvironment environment
            = soundProgramEnvironment(dir.path(), tone, inDir(QStringLiteral("cache")), target);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        program = std::make_unique<TestableProgram>(environment);
        startRecording();
        const QRegularExpression high(QStringLiteral("^recording \\d+ -[0-9]\\.[0-9] dBFS\n$"));
        QString status;
        EXPECT_TRUE(eventually(
            [&] {
                status = runToEnd(programPath, { QStringLiteral("--status") }, environment).out;
                return high.match(status).hasMatch();
            },
            10000))
            << status.toStdString();

        const QRegularExpression read(QStringLiteral("^recording (\\d+) (\\S+) dBFS(.*)\n$"));
        int first = -1;
        int low = 0;
        QStringList readings;
        EXPECT_TRUE(eventually(
            [&] {
                status = runToEnd(programPath, { QStringLiteral("--status") }, environment).out;
                const auto match = read.match(status);
                if (!match.hasMatch())
                    return false;
                readings << match.captured(1) + u':' + match.captured(2);
                // A loaded machine may pass a block's time without it: then the input is stalled.
                const QString db = match.captured(2);
                if (match.captured(3).isEmpty() && (db == QLatin1String("-inf") || db.toDouble() < -10))
                    ++low;
                const int seconds = match.captured(1).toInt();
                first = first < 0 ? seconds : first;
                return seconds >= first + 5;
            },
            30000))
            << status.toStdString();
        EXPECT_EQ(low, 0) << readings.join(u' ').toStdString();
    }

    TEST_F(InputStopTest, CacheDiskFills)
    {
        const QString cache = inDir(QStringLiteral("cache"));
        SmallDisk disk(cache, "size=2m");
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs (needs root and mount rights)";
        // Most of the disk is taken already, so that it fills after a few seconds of sound.
        QFile ballast(QDir(cache).filePath(QStringLiteral("ballast")));
        ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
        // 2 MiB less 1536 KiB leaves 512 KiB. At 176400 bytes a second for 16-bit stereo that is
        // just under 3 s of sound, inside the 1 to 4 s accepted below.
        ASSERT_EQ(ballast.write(QByteArray(1536 * 1024, '\0')), 1536 * 1024);
        ballast.close();

        start(cache);
        startRecording();
        const EarlyStop stop = awaitEarlyStop();
        ASSERT_GE(stop.seconds, 0) << program->lines().join(u'\n').toStdString();
        EXPECT_EQ(stop.reason, QStringLiteral("No space left on device"));
        EXPECT_GE(stop.seconds, 1);
        EXPECT_LE(stop.seconds, 4) << "about 500 KiB were free";
        expectSavedWhole(stop);
    }

    TEST_F(InputStopTest, FileSizeLimitReached)
    {
        // As `ulimit -f 512` gives it; past the limit a write fails with EFBIG.
        ProgramPlace limited;
        // Runs after fork, so it should do no more than plain system calls. The limit survives
        // exec and binds the program alone, not the test process; it applies to each file
        // separately, not to their sum.
        limited.inChild = [] {
            const rlimit bytes { 512 * 1024, 512 * 1024 };
            ::setrlimit(RLIMIT_FSIZE, &bytes);
        };
        start(inDir(QStringLiteral("cache")), limited);
        startRecording();
        const EarlyStop stop = awaitEarlyStop();
        ASSERT_GE(stop.seconds, 0) << program->lines().join(u'\n').toStdString();
        ASSERT_TRUE(program->running()) << "a write past the limit must not end the program (SIGXFSZ)";
        EXPECT_EQ(stop.reason, QStringLiteral("File too large"));
        EXPECT_GE(stop.seconds, 1);
        EXPECT_LE(stop.seconds, 3) << "512 KiB hold about 3 s";
        expectSavedWhole(stop);
    }

} // namespace
} // namespace tonvale::test
