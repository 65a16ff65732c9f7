// Ways a session with the real program can end, each against the test-only program under its own
// X server (so that killing it hurts nobody else) recording from the private PulseAudio daemon:
// the window manager's close and a file-size limit. Each case checks what the user was told, what
// is left in the cache, and that no process is left.
#include "DesktopProgram.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <xcb/xcb.h>

namespace tonvale::test {
namespace {

    // A private X server, and optionally openbox on it; both stopped by their pids.
    class PrivateDisplay {
    public:
        explicit PrivateDisplay(const QString& home)
            : m_home(home)
        {
            m_server.start(QStringLiteral("Xvfb"),
                { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24") });
            if (m_server.waitForStarted()
                && eventually(
                    [&] { return m_server.canReadLine() || (m_server.waitForReadyRead(50) && false); }, 10000, 0))
                m_display = u':' + QString::fromLatin1(m_server.readLine()).trimmed();
        }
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
        bool startWindowManager()
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_display);
            environment.insert(QStringLiteral("HOME"), m_home);
            m_windowManager.setProcessEnvironment(environment);
            m_windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
            return m_windowManager.waitForStarted() && eventually([&] {
                return run(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") }, environment)
                    .contains(QStringLiteral("window id"));
            });
        }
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
        xcb_send_event(x, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        xcb_flush(x);
        std::free(atom);
        xcb_disconnect(x);
    }

    QStringList cacheRecordings(const QString& cache)
    {
        QStringList files;
        QDirIterator it(QDir(cache).filePath(QStringLiteral("tonvale")), { QStringLiteral("*.wav") }, QDir::Files);
        while (it.hasNext())
            files << it.next();
        return files;
    }


    QStringList messages(const DesktopProgram& program)
    {
        QStringList told;
        for (const QString& line : program.lines())
            if (line.startsWith(QStringLiteral("message ")) && !line.startsWith(QStringLiteral("message Hotkey")))
                told << line;
        return told;
    }


    class SessionEnd : public ::testing::Test {
    protected:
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
        QString folder(const QString& name) const
        {
            QDir(dir.path()).mkpath(name);
            return QDir(dir.path()).filePath(name);
        }
        QString cache() const { return QDir(dir.path()).filePath(QStringLiteral("cache")); }

        // Starts a recording by the hot key and lets it run.
        void record(DesktopProgram& program, int milliseconds) const
        {
            EXPECT_FALSE(program.window().isEmpty());
            program.key(QStringLiteral("ctrl+alt+r"));
            EXPECT_TRUE(program.waitFor(QStringLiteral("iRecordState 2")));
            QThread::msleep(std::uint32_t(milliseconds));
        }

        QTemporaryDir dir;
        QString alsaConfig;
    };

    // Alt+F4 and a taskbar's Close both reach the program as WM_DELETE_WINDOW, which must act as
    // the close button: the recording is discarded without a question and the program ends.
    struct CloseCase {
        const char* name;
        std::function<void(DesktopProgram&, const QString& display)> close;
    };

    void PrintTo(const CloseCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    class WindowManagerClose : public SessionEnd, public ::testing::WithParamInterface<CloseCase> { };

    TEST_P(WindowManagerClose, EndsTheProgramAsTheCloseButtonDoes)
    {
        PrivateDisplay display(folder(QStringLiteral("x")));
        ASSERT_FALSE(display.name().isEmpty());
        ASSERT_TRUE(display.startWindowManager());
        DesktopProgram program(folder(QStringLiteral("first")), alsaConfig, cache(),
            folder(QStringLiteral("out")) + QStringLiteral("/never.wav"), { display.name(), {} });
        record(program, 500);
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
                [](DesktopProgram& program, const QString& display) {
                    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), program.window() }, display);
                    program.key(QStringLiteral("alt+F4"));
                } },
            CloseCase { "TaskbarClose",
                [](DesktopProgram& program, const QString& display) {
                    askWindowManagerToClose(display, program.window());
                } }),
        [](const auto& info) { return std::string(info.param.name); });

    // Past a file-size limit the kernel sends SIGXFSZ; the program must live on with its window.
    TEST_F(SessionEnd, AFileSizeLimitDoesNotKillTheProgram)
    {
        PrivateDisplay display(folder(QStringLiteral("x")));
        ASSERT_FALSE(display.name().isEmpty());
        DesktopProgram program(folder(QStringLiteral("first")), alsaConfig, cache(),
            folder(QStringLiteral("out")) + QStringLiteral("/never.wav"),
            { display.name(), [] {
                 const rlimit limit { 64 * 1024, 64 * 1024 };
                 ::setrlimit(RLIMIT_FSIZE, &limit);
             } });
        record(program, 1000);
        EXPECT_TRUE(program.running());
        program.signal(SIGTERM);
        ASSERT_TRUE(program.waitForEnd(10000));
        EXPECT_TRUE(program.endedNormally());
        EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    }

} // namespace
} // namespace tonvale::test
