// Every way a session with the real program can end, each against the test-only program under
// its own X server (so that killing it hurts nobody else) recording from the private PulseAudio
// daemon: the X server killed, SIGTERM, SIGHUP, SIGINT, SIGKILL followed by a new start, the
// window manager's close, a file-size limit, and two programs of which one is killed. Each case
// checks the recording's frames against the time recorded (from the start the program logs), what
// the user was told, and that no process is left.
#include "support/TestableProgram.h"
#include "support/WavFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <xcb/xcb.h>

namespace tonvale::test {
namespace {

    // Each test brings up a PrivateDisplay, runs a TestableProgram on it, starts a recording, ends
    // the session in some way and then reads back the log, the exit and the WAV files. Lengths are
    // judged by wall clock: the start comes from the program's log, the end from the moment just
    // before the fault or just after the stop key. The cache folder is the state that outlives a
    // program, and a later start on the same folder is how a left recording gets offered. In each
    // test the display is declared before the programs on it, so it is destroyed after them and a
    // program does not lose its server while being cleaned up.
    constexpr int rate = 44100;
    // One capture period.
    constexpr qint64 periodFrames = rate / 8;

    // A private X server, and optionally openbox on it; both stopped by their pids.
    class PrivateDisplay {
    public:
        // Starts Xvfb and learns which display it took. With -displayfd 1 the server picks a free
        // number itself and writes it as a line to its standard output, so parallel runs do not
        // collide: a line of "99" becomes the name ":99". If the server does not start, or says
        // nothing within the time limit, the name stays empty, which the tests check before they
        // go on.
        explicit PrivateDisplay(const QString& home)
            : m_home(home)
        {
            m_server.start(QStringLiteral("Xvfb"),
                { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24") });
            // waitForReadyRead is called for its side effect of waiting and filling the buffer.
            // Its result is forced to false because data may be half a line; canReadLine alone
            // decides, so the number is not cut short.
            if (m_server.waitForStarted()
                && eventually(
                    [&] { return m_server.canReadLine() || (m_server.waitForReadyRead(50) && false); }, 10000, 0))
                m_display = u':' + QString::fromLatin1(m_server.readLine()).trimmed();
        }
        // The window manager goes first, being a client of the server. Each process gets five
        // seconds to act on the polite request before it is killed, and a process already stopped,
        // such as a server ended by kill(), is passed over.
        ~PrivateDisplay()
        {
            for (QProcess* process : { &m_windowManager, &m_server })
                if (process->state() != QProcess::NotRunning) {
                    process->terminate();
                    if (!process->waitForFinished(5000)) {
                        process->kill();
                        process->waitForFinished();
                    }
                }
        }
        PrivateDisplay(const PrivateDisplay&) = delete;
        PrivateDisplay& operator=(const PrivateDisplay&) = delete;

        const QString& name() const { return m_display; }
        // A started openbox process does not yet manage windows. It is ready once the root window
        // carries _NET_SUPPORTING_WM_CHECK, which xprop then prints with a "window id"; a close
        // request sent earlier would have nobody to act on it.
        bool startWindowManager()
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_display);
            // HOME points into the test's folder, so settings that openbox looks up through it are
            // not those of the user running the tests.
            environment.insert(QStringLiteral("HOME"), m_home);
            m_windowManager.setProcessEnvironment(environment);
            m_windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
            return m_windowManager.waitForStarted() && eventually([&] {
                return run(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") }, environment)
                    .contains(QStringLiteral("window id"));
            });
        }
        // Ends the server without giving it a chance to say goodbye to its clients. Waiting for
        // the end means the server is really gone when this returns, and the destructor then finds
        // nothing left to stop.
        void kill()
        {
            m_server.kill();
            m_server.waitForFinished();
        }

    private:
        QString m_home;
        QString m_display;
        QProcess m_server;
        QProcess m_windowManager;
    };

    // What a taskbar's Close sends: _NET_CLOSE_WINDOW to the root, for the window manager.
    void askWindowManagerToClose(const QString& display, const QString& window)
    {
        xcb_connection_t* x = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        constexpr char name[] = "_NET_CLOSE_WINDOW";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr);
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window.toULong());
        event.type = atom->atom;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2; // from a pager or taskbar
        const xcb_void_cookie_t sent = xcb_send_event_checked(x, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        // The round trip makes sure the server has taken the message before the connection goes.
        xcb_generic_error_t* error = xcb_request_check(x, sent);
        EXPECT_EQ(error, nullptr) << "the X server refused the close message: error "
                                  << (error ? int(error->error_code) : 0);
        std::free(error);
        std::free(atom);
        xcb_disconnect(x);
    }

    // Full paths of the WAV files directly in the cache's "tonvale" folder, in no promised order.
    // A folder that does not exist gives an empty list, so this can be asked before anything was
    // recorded.
    QStringList cacheRecordings(const QString& cache)
    {
        QStringList files;
        QDirIterator it(QDir(cache).filePath(QStringLiteral("tonvale")), { QStringLiteral("*.wav") }, QDir::Files);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // SIGKILL just after the capture wrote to `file`, so that the kill takes no frames with it that
    // were captured but not yet written (up to one period otherwise). Returns when it was sent.
    qint64 killAfterAWrite(const TestableProgram& program, const QString& file)
    {
        // A new QFileInfo is made on each poll because one object may keep the size it first read.
        // If the file does not change within the limit the program is killed all the same, and the
        // frame comparison in the caller has to show it.
        const qint64 before = QFileInfo(file).size();
        eventually([&] { return QFileInfo(file).size() != before; }, 2000, 1);
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        program.signal(SIGKILL);
        return at;
    }

    // Milliseconds since the epoch from the first "started " line, whose prefix is 8 characters
    // long. Without such a line the result is 0. A second recording in the same program would
    // still give the first one's start.
    qint64 startedAt(const TestableProgram& program)
    {
        for (const QString& line : program.lines())
            if (line.startsWith(QStringLiteral("started ")))
                return line.mid(8).toLongLong();
        return 0;
    }

    // Message boxes in the order logged. Those whose text begins with "Hotkey" are left out,
    // because a program started while another holds the hot keys may show one, and the tests count
    // the rest exactly.
    QStringList messages(const TestableProgram& program)
    {
        QStringList told;
        for (const QString& line : program.lines())
            if (line.startsWith(QStringLiteral("message ")) && !line.startsWith(QStringLiteral("message Hotkey")))
                told << line;
        return told;
    }

    // Multiplies before dividing, in 64 bits, so no part of a second is lost early: 1200 ms give
    // 1200 * 44100 / 1000 = 52920 frames.
    qint64 expectedFrames(qint64 startMs, qint64 endMs)
    {
        return (endMs - startMs) * rate / 1000;
    }

    class SessionEnd : public ::testing::Test {
    protected:
        // Runs once for each suite built on this fixture. The configuration used for warming up
        // lives in a folder of its own that goes at once; without a daemon nothing is done here
        // and SetUp skips each test.
        static void SetUpTestSuite()
        {
            if (!testPulseServer().isEmpty()) {
                QTemporaryDir warm;
                warmUpPulse(writeAlsaConfig(warm.path()));
            }
        }
        void SetUp() override
        {
            if (testPulseServer().isEmpty())
                GTEST_SKIP() << "TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)";
            ASSERT_TRUE(dir.isValid());
            alsaConfig = writeAlsaConfig(dir.path());
        }
        // Creates the folder if needed, so asking twice for the same name gives the same place.
        QString folder(const QString& name) const
        {
            QDir(dir.path()).mkpath(name);
            return QDir(dir.path()).filePath(name);
        }
        // One path for all programs of a test, which is what lets a later start find what an
        // earlier one left. Unlike folder(), it does not create anything.
        QString cache() const { return QDir(dir.path()).filePath(QStringLiteral("cache")); }

        // Starts a recording by the hot key and lets it run until its cache file holds at least
        // `milliseconds` of sound; returns the logged start.
        qint64 record(TestableProgram& program, int milliseconds) const
        {
            EXPECT_FALSE(program.window().isEmpty());
            const QStringList before = cacheRecordings(cache());
            program.key(QStringLiteral("ctrl+alt+r"));
            EXPECT_TRUE(program.waitFor(QStringLiteral("iRecordState 2")));
            const qint64 start = startedAt(program);
            if (milliseconds > 0) {
                EXPECT_TRUE(holdsSound(before, milliseconds))
                    << "the recording did not reach " << milliseconds << " ms";
            }
            return start;
        }

        // True once a cache recording not in `before` holds `milliseconds` of 16-bit stereo sound.
        bool holdsSound(const QStringList& before, int milliseconds) const
        {
            const qint64 bytes = qint64(milliseconds) * rate * 4 / 1000;
            return eventually([&] {
                for (const QString& file : cacheRecordings(cache()))
                    if (!before.contains(file) && QFileInfo(file).size() >= bytes)
                        return true;
                return false;
            });
        }

        QTemporaryDir dir;
        QString alsaConfig;
    };

    // One way to end a session and what must be seen afterwards. The fault takes its time just
    // before it strikes, so the returned value is the end of the recording on the same clock as
    // the logged start.
    struct FaultCase {
        const char* name;
        // Ends the session and returns when the recording should end.
        std::function<qint64(TestableProgram&, PrivateDisplay&, const QString& cache)> fault;
        // True when the process exits by itself, even with a code above 128; false when a signal
        // ends it.
        bool endsNormally;
        int exitCode; // -1: any
        // True runs the second half of the test, a new start on the same cache; false ends the
        // test after the checks on the cache file.
        bool offeredAtNextStart;
    };

    // GoogleTest finds this by its name and argument type; without it a failure would show the
    // parameter as raw bytes.
    void PrintTo(const FaultCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    // WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
    // beside the one SessionEnd has.
    class RecordingSurvives : public SessionEnd, public ::testing::WithParamInterface<FaultCase> { };

    TEST_P(RecordingSurvives, AsAWholeWavOfTheTimeRecordedAndNothingIsAskedOnTheWayOut)
    {
        const FaultCase& c = GetParam();
        qint64 recordedFrames = 0;
        {
            PrivateDisplay display(folder(QStringLiteral("x")));
            ASSERT_FALSE(display.name().isEmpty());
            TestableProgram program(folder(QStringLiteral("first")), alsaConfig, cache(),
                folder(QStringLiteral("out")) + QStringLiteral("/never.wav"), { display.name(), {} });
            const qint64 start = record(program, 1200);
            ASSERT_GT(start, 0);
            const qint64 end = c.fault(program, display, cache());
            ASSERT_TRUE(program.waitForEnd(10000)) << "the program did not end";
            EXPECT_EQ(program.endedNormally(), c.endsNormally);
            // A code of -1 skips this check, for rows where the code says nothing or does not
            // matter.
            if (c.exitCode >= 0) {
                EXPECT_EQ(program.exitCode(), c.exitCode);
            }
            EXPECT_TRUE(messages(program).isEmpty()) << messages(program).join(u'\n').toStdString();

            const QStringList left = cacheRecordings(cache());
            ASSERT_EQ(left.size(), 1) << "the recording did not stay in the cache";
            const WavFacts wav = readWavFacts(left.first());
            EXPECT_TRUE(wav.valid);
            EXPECT_EQ(wav.rate, rate);
            EXPECT_EQ(wav.channels, 2);
            // The tolerance is one period, 44100 / 8 = 5512 frames. A recording of 1300 ms should
            // have 57330 frames, and anything from 51818 to 62842 passes.
            EXPECT_NEAR(double(wav.frames), double(expectedFrames(start, end)), double(periodFrames));
            recordedFrames = wav.frames;
        }
        // The scope above has closed, so the first program and its display are gone and no running
        // program writes to the cache. The second half needs a display of its own, as the fault
        // may have killed the first.
        if (!c.offeredAtNextStart)
            return;

        // A new start offers it; "Save..." puts it through the save dialog, whole.
        PrivateDisplay display(folder(QStringLiteral("x2")));
        const QString target = folder(QStringLiteral("out")) + QStringLiteral("/kept.wav");
        TestableProgram next(folder(QStringLiteral("next")), alsaConfig, cache(), target, { display.name(), {} });
        // This is the last message of the offer, so once it is logged the question and the dialog
        // before it are in the log too.
        ASSERT_TRUE(next.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + target));
        const QStringList told = messages(next);
        // Exactly the offer and the confirmation. The assertion also guards the index below.
        ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
        // The box's first line; the recordings follow on lines of their own.
        EXPECT_TRUE(
            told[0].startsWith(QStringLiteral("message Tonvale|35|A recording was not saved when Tonvale last ended:")))
            << told[0].toStdString();
        EXPECT_TRUE(next.has(QStringLiteral("dialog Save Recorded File")));
        const WavFacts saved = readWavFacts(target);
        EXPECT_TRUE(saved.valid);
        // Compared exactly, since both counts come from files and no clock is involved: saving
        // must neither drop nor add a frame.
        EXPECT_EQ(saved.frames, recordedFrames);
        EXPECT_TRUE(cacheRecordings(cache()).isEmpty());
        next.signal(SIGTERM);
        EXPECT_TRUE(next.waitForEnd());
    }

    qint64 now()
    {
        return QDateTime::currentMSecsSinceEpoch();
    }

    // The signal number is a template argument so that each signal yields a plain function with
    // the signature FaultCase::fault wants. The time is taken before sending, because the program
    // may stop recording at once.
    template<int number> qint64 signalProgram(TestableProgram& program, PrivateDisplay&, const QString&)
    {
        const qint64 at = now();
        program.signal(number);
        return at;
    }

    // The three catchable signals must lead to an orderly exit with 128 plus the number: 143 for
    // SIGTERM, 129 for SIGHUP, 130 for SIGINT. SIGKILL cannot be caught, so its row is the one
    // that expects an abnormal end. The names become part of the test names and must be unique and
    // made of letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(Faults, RecordingSurvives,
        ::testing::Values(FaultCase { "XServerKilled",
                              [](TestableProgram&, PrivateDisplay& display, const QString&) {
                                  const qint64 at = now();
                                  display.kill();
                                  return at;
                              },
                              true, -1, true },
            FaultCase { "Sigterm", signalProgram<SIGTERM>, true, 128 + SIGTERM, false },
            FaultCase { "Sighup", signalProgram<SIGHUP>, true, 128 + SIGHUP, false },
            FaultCase { "Sigint", signalProgram<SIGINT>, true, 128 + SIGINT, false },
            FaultCase { "SigkillThenANewStart",
                [](TestableProgram& program, PrivateDisplay&, const QString& cache) {
                    // value(0) copes with an empty list by returning an empty string; the wait
                    // then runs out and the check for one cache file fails in the test.
                    return killAfterAWrite(program, cacheRecordings(cache).value(0));
                },
                false, -1, true }),
        [](const auto& info) { return std::string(info.param.name); });

    // Alt+F4 and a taskbar's Close both reach the program as WM_DELETE_WINDOW, which must act as
    // the close button: the recording is discarded without a question and the program ends.
    struct CloseCase {
        const char* name;
        // Returns no time, unlike a fault, since a discarded recording has no length to compare.
        std::function<void(TestableProgram&, const QString& display)> close;
    };

    void PrintTo(const CloseCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    class WindowManagerClose : public SessionEnd, public ::testing::WithParamInterface<CloseCase> { };

    // Needs a window manager, because both ways of closing are requests that it turns into a
    // message to the window. Exit code 0, no message and an empty cache together show a plain
    // close with the recording dropped.
    TEST_P(WindowManagerClose, EndsTheProgramAsTheCloseButtonDoes)
    {
        PrivateDisplay display(folder(QStringLiteral("x")));
        ASSERT_FALSE(display.name().isEmpty());
        ASSERT_TRUE(display.startWindowManager());
        TestableProgram program(folder(QStringLiteral("first")), alsaConfig, cache(),
            folder(QStringLiteral("out")) + QStringLiteral("/never.wav"), { display.name(), {} });
        record(program, 500);
        // The window manager ignores a close of a window it has not taken on yet.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        // xprop prints window ids in hexadecimal while the program's id is decimal, so 4194307 has
        // to be looked for as 0x400003.
        const QString id = QStringLiteral("0x") + QString::number(program.window().toULongLong(), 16);
        ASSERT_TRUE(eventually([&] {
            return run(
                QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST") }, environment)
                .contains(id);
        }));
        GetParam().close(program, display.name());
        ASSERT_TRUE(program.waitForEnd(10000)) << "the window went, the program stayed";
        EXPECT_TRUE(program.endedNormally());
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(messages(program).isEmpty()) << messages(program).join(u'\n').toStdString();
        EXPECT_TRUE(cacheRecordings(cache()).isEmpty());
    }

    INSTANTIATE_TEST_SUITE_P(Ways, WindowManagerClose,
        ::testing::Values(
            CloseCase { "AltF4",
                [](TestableProgram& program, const QString& display) {
                    // The key goes to whichever window has the focus, so --sync waits until this
                    // one is active; otherwise Alt+F4 could arrive before there is a window to
                    // close.
                    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), program.window() }, display);
                    program.key(QStringLiteral("alt+F4"));
                } },
            CloseCase { "TaskbarClose",
                [](TestableProgram& program, const QString& display) {
                    // No activation is needed, as the message itself names the window.
                    askWindowManagerToClose(display, program.window());
                } }),
        [](const auto& info) { return std::string(info.param.name); });

    // Past a file-size limit the kernel sends SIGXFSZ; the program must live on with its window.
    constexpr rlim_t fileSizeLimit = 64 * 1024;
    TEST_F(SessionEnd, AFileSizeLimitDoesNotKillTheProgram)
    {
        PrivateDisplay display(folder(QStringLiteral("x")));
        ASSERT_FALSE(display.name().isEmpty());
        TestableProgram program(folder(QStringLiteral("first")), alsaConfig, cache(),
            folder(QStringLiteral("out")) + QStringLiteral("/never.wav"),
            { display.name(), [] {
                 const rlimit limit { fileSizeLimit, fileSizeLimit };
                 ::setrlimit(RLIMIT_FSIZE, &limit);
             } });
        const QStringList before = cacheRecordings(cache());
        record(program, 0);
        // Writes stop at the limit; the next one past it brings the signal.
        const qint64 limitMs = qint64(fileSizeLimit) * 1000 / (rate * 4);
        ASSERT_TRUE(holdsSound(before, int(limitMs))) << "the recording never reached the limit";
        EXPECT_TRUE(holdsFor([&] { return program.running(); }, 1000)) << "the program ended past the limit";
        program.signal(SIGTERM);
        ASSERT_TRUE(program.waitForEnd(10000));
        EXPECT_TRUE(program.endedNormally());
        EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    }

    // A recording that another running program still writes is never offered; one left by a
    // killed program is, once.
    TEST_F(SessionEnd, ALiveRecordingOfAnotherProgramIsNeverOffered)
    {
        PrivateDisplay display(folder(QStringLiteral("x")));
        ASSERT_FALSE(display.name().isEmpty());
        const QString liveTarget = folder(QStringLiteral("out")) + QStringLiteral("/live.wav");
        const QString keptTarget = folder(QStringLiteral("out")) + QStringLiteral("/kept.wav");
        TestableProgram live(folder(QStringLiteral("live")), alsaConfig, cache(), liveTarget, { display.name(), {} });
        const qint64 liveStart = record(live, 0);

        qint64 killedFrames = 0;
        {
            TestableProgram killed(folder(QStringLiteral("killed")), alsaConfig, cache(),
                folder(QStringLiteral("out")) + QStringLiteral("/never.wav"), { display.name(), {} });
            // On top of the first, without the hot keys: its record bar is clicked.
            ASSERT_FALSE(killed.window().isEmpty());
            const QStringList before = cacheRecordings(cache());
            killed.click(recordBar);
            ASSERT_TRUE(killed.waitFor(QStringLiteral("iRecordState 2")));
            const qint64 start = startedAt(killed);
            ASSERT_TRUE(holdsSound(before, 800));
            QStringList mine = cacheRecordings(cache());
            for (const QString& other : before)
                mine.removeAll(other);
            ASSERT_EQ(mine.size(), 1);
            const qint64 end = killAfterAWrite(killed, mine.first());
            ASSERT_TRUE(killed.waitForEnd());
            killedFrames = expectedFrames(start, end);
        }

        TestableProgram next(folder(QStringLiteral("next")), alsaConfig, cache(), keptTarget, { display.name(), {} });
        ASSERT_TRUE(next.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + keptTarget));
        const QStringList told = messages(next);
        ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("A recording was not saved"))) << told[0].toStdString();
        EXPECT_NEAR(double(readWavFacts(keptTarget).frames), double(killedFrames), double(periodFrames));
        EXPECT_TRUE(live.running());
        EXPECT_EQ(cacheRecordings(cache()).size(), 1) << "the live recording's file must stay";

        // The live program still holds the hot keys; its recording is whole and of its own length.
        live.key(QStringLiteral("ctrl+alt+s"));
        const qint64 liveEnd = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(live.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + liveTarget));
        const WavFacts saved = readWavFacts(liveTarget);
        EXPECT_TRUE(saved.valid);
        EXPECT_NEAR(double(saved.frames), double(expectedFrames(liveStart, liveEnd)), double(periodFrames));
        for (TestableProgram* program : { &live, &next }) {
            program->signal(SIGTERM);
            EXPECT_TRUE(program->waitForEnd());
        }
    }

} // namespace
} // namespace tonvale::test
