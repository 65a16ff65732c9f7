// A whole session by mouse only, as a new user would have it: the real program on the private X
// server under a window manager (the record panel is closed with its close box), recording from
// and playing to the private PulseAudio daemon through ALSA's pulse plug-in. The capture is a
// 440 Hz sine source loaded for this test; the sink's monitor is read back to hear the playback.
#include "mci/WavReader.h"
#include "support/Desktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <vector>

using namespace tonvale::test;

namespace {

// The session test drives the real program with xdotool and judges it from three sources: the
// state log the program writes, pictures of the screen, and the audio that parec reads from the
// sink's monitor. The fixture first loads the tone source and the null sink, then writes the ALSA
// configuration that names them, and starts the monitor reader and openbox before the test body
// starts the program. The steps build on each other, since playback needs the saved take and the
// log counts are cumulative. Program, WAV files, monitor and tone analysis share this one sample
// rate.
constexpr int rate = 44100;

QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    return output(program, arguments, servicesEnvironment(), exitCode, 10000);
}

// An empty result means failure, which callers test with isEmpty. On success load-module prints
// the module's index, which TearDown needs for unloading; trimming takes off the line end.
QString pactl(const QStringList& arguments)
{
    int code = 0;
    const QString out = QString::fromUtf8(run(QStringLiteral("pactl"), arguments, &code)).trimmed();
    return code == 0 ? out : QString();
}

// Visible top-level windows whose name matches the pattern.
QStringList visibleWindows(const QString& namePattern)
{
    // The name is a regular expression, so callers anchor it: "^Tonvale$" leaves out "Tonvale -
    // Record Panel". Skipping empty parts makes no match an empty list instead of a list with one
    // empty string.
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern })
        .split(u'\n', Qt::SkipEmptyParts);
}

// The window's client area on the screen, as xwininfo gives it (xdotool's own position counts a
// window manager's frame twice).
QPoint clientOrigin(const QString& window)
{
    // The sign is part of the pattern because a window can lie partly off the screen. If either
    // coordinate is missing the result is (-1, -1).
    const QString info = QString::fromUtf8(run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window }));
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return x.hasMatch() && y.hasMatch() ? QPoint(x.captured(1).toInt(), y.captured(1).toInt()) : QPoint(-1, -1);
}

// The height of the window manager's title bar above the client.
int titleBarHeight(const QString& window)
{
    const QString extents = QString::fromUtf8(
        run(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS") }));
    // The property lists left, right, top and bottom, so "= 1, 1, 20, 5" gives 20. Before a window
    // manager has framed the window there is no match and the result is 0, which the test uses to
    // wait for the frame.
    const auto match = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    return match.hasMatch() ? match.captured(3).toInt() : 0;
}

// Takes screen coordinates. Move and clicks go out in one xdotool call, so the pointer is in place
// before the first click; the 40 ms between repeats let a spinner take each click as its own step.
void click(QPoint at, int times = 1)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"), QStringLiteral("40"),
        QStringLiteral("1") });
}

// The picture is null when import gives no readable PNG, so a caller that compares pictures has to
// check for that first.
QImage screen()
{
    return QImage::fromData(
        run(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") }),
        "PNG");
}

// Tenths of a second of the samples that are mostly a loud 440 Hz tone (Goertzel per block).
int toneTenths(const std::vector<std::int16_t>& samples, int channels)
{
    // A block is 4410 samples, which holds exactly 44 periods of 440 Hz, so the tone falls on one
    // frequency of the block and does not leak into its neighbours.
    const std::size_t block = rate / 10;
    const double w = 2 * std::numbers::pi * 440 / rate;
    int tenths = 0;
    // Steps in whole blocks of interleaved frames and analyses the first channel. A remainder
    // shorter than a tenth of a second is not counted.
    for (std::size_t start = 0; start + block * channels <= samples.size(); start += block * channels) {
        double s1 = 0, s2 = 0, total = 0;
        for (std::size_t i = 0; i < block; ++i) {
            const double x = samples[start + i * channels];
            const double s0 = x + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
            total += x * x;
        }
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        // The scaling gives 1 for a pure tone: with amplitude A and N samples the power is
        // (A*N/2)^2 and the total A*A*N/2, so 2 * power / (N * total) is 1. Digital silence has a
        // total of 0 and would divide by zero without the test.
        const double share = total > 0 ? 2 * power / (double(block) * total) : 0;
        // The second condition asks for an RMS level above 1000, so that a faint trace of the tone
        // does not count however pure it is.
        if (share > 0.8 && total / double(block) > 1000.0 * 1000.0)
            ++tenths;
    }
    return tenths;
}

struct Wav {
    double seconds = 0;
    int toneTenths = 0;
};

// Gives no value when the file does not open, when fewer frames arrive than the header promises,
// or when the rate is not 44100, since the block length and the tone's frequency are worked out
// for that rate.
std::optional<Wav> readWav(const QString& path)
{
    auto reader = tv::mci::WavReader::open(path.toStdString());
    if (!reader)
        return std::nullopt;
    auto& wav = **reader;
    const int channels = int(wav.format().channels);
    std::vector<std::int16_t> samples(wav.frames() * std::size_t(channels));
    if (std::size_t(wav.read(samples.data(), wav.frames())) != wav.frames()
        || wav.format().sampleRate != unsigned(rate))
        return std::nullopt;
    return Wav { double(wav.frames()) / rate, toneTenths(samples, channels) };
}

class TonvaleSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testDisplay().isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)";
        if (testPulseServer().isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)";
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("home"));

        const QString suffix = QString::number(QCoreApplication::applicationPid());
        tone = QStringLiteral("tonvale_session_tone_") + suffix;
        sink = QStringLiteral("tonvale_session_sink_") + suffix;
        toneModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
            QStringLiteral("source_name=") + tone, QStringLiteral("rate=44100"), QStringLiteral("frequency=440") });
        sinkModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=") + sink, QStringLiteral("rate=44100"), QStringLiteral("channels=2") });
        ASSERT_FALSE(toneModule.isEmpty() || sinkModule.isEmpty()) << "the daemon did not take the test's modules";
        QFile config(path(QStringLiteral("asound.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("pcm.default { type asym capture.pcm \"source\" playback.pcm \"sink\" }\n"
                                    "pcm.source { type pulse device \"%1\" }\n"
                                    "pcm.sink { type pulse device \"%2\" }\n")
                         .arg(tone, sink)
                         .toUtf8());
        config.close();

        // Playback ends on time only while someone reads the sink's monitor; what it reads is
        // what the user hears.
        monitor.setProcessEnvironment(servicesEnvironment());
        monitor.setStandardOutputFile(path(QStringLiteral("heard.raw")));
        monitor.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                QStringLiteral("--latency-msec=20") });
        ASSERT_TRUE(monitor.waitForStarted());

        QProcessEnvironment wmEnvironment = servicesEnvironment();
        wmEnvironment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        windowManager.setProcessEnvironment(wmEnvironment);
        windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        ASSERT_TRUE(windowManager.waitForStarted());
        // The root's properties outlive the openbox of an earlier test; only this one's pid says
        // that it has taken the screen, so that the program's window is framed when it maps.
        const QString ours = QStringLiteral("_OPENBOX_PID(CARDINAL) = ") + QString::number(windowManager.processId());
        QString seen;
        ASSERT_TRUE(eventually([&] {
            seen = QString::fromUtf8(
                run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_OPENBOX_PID") }))
                       .trimmed();
            return windowManager.state() == QProcess::Running && seen == ours;
        })) << "openbox did not take the screen: "
            << seen.toStdString() << " " << windowManager.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        // The program goes first, while its sound devices and its window manager still exist. A
        // process that ignores the polite request for five seconds is killed. Those never started,
        // as after a skip, are passed over.
        for (QProcess* process : { &program, &monitor, &windowManager }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
        // Unloading waits until the processes that use the source and the sink have ended.
        for (const QString& module : { toneModule, sinkModule })
            if (!module.isEmpty())
                pactl({ QStringLiteral("unload-module"), module });
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // The program's clock reads 1:00:00 AM when it starts, so the panel's defaults (1:00:00 AM)
    // need only the minute and second spinners to name a moment a little ahead.
    void startProgram()
    {
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        // Seconds to add to UTC to reach 1:00:00. At 15:30:00 UTC this is 3600 - 55800 + 86400 =
        // 34200, or 9:30:00. Adding a day before the remainder keeps the value from going negative
        // after 1:00:00 UTC.
        utcToLocal = (3600 - utc.time().msecsSinceStartOfDay() / 1000 + 86400) % 86400;
        const QTime offset = QTime(0, 0).addSecs(utcToLocal);
        QProcessEnvironment environment = servicesEnvironment();
        // POSIX counts the offset westward, so the minus sign puts the zone ahead of UTC:
        // "TVT-09:30:00" makes 15:30 UTC read 1:00 on the next day.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("TVT-") + offset.toString(QStringLiteral("HH:mm:ss")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), path(QStringLiteral("asound.conf")));
        environment.insert(QStringLiteral("TONVALE_STATE_FILE"), path(QStringLiteral("state.log")));
        // Values inherited from the surrounding environment must not reach the program, which is
        // to run here as a user would start it.
        environment.remove(QStringLiteral("TONVALE_AUDIO"));
        environment.remove(QStringLiteral("TONVALE_SAVE_AS"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale-testable"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    // Uses the same offset as the program's TZ, so both clocks agree while the session runs on.
    QTime programClock() const { return QDateTime::currentDateTimeUtc().addSecs(utcToLocal).time(); }

    // Reads the whole log afresh on each call. A log that does not exist yet gives an empty list,
    // so callers can poll from the start.
    QStringList lines() const
    {
        QFile file(path(QStringLiteral("state.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Counts whole lines that are equal, over the entire session, so a test can wait for the
    // second or third time a state is reached.
    qsizetype count(const QString& line) const { return lines().count(line); }

    QString mainWindow() const
    {
        const QStringList found = lines().filter(QRegularExpression(QStringLiteral("^window \\d+$")));
        // Skips the seven characters of "window ". The rest is the decimal id in the form xdotool
        // prints, so the two can be compared as text.
        return found.isEmpty() ? QString() : found.first().mid(7);
    }

    int heardToneTenths() const
    {
        QFile file(path(QStringLiteral("heard.raw")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = file.readAll();
        // The file is read while parec still writes it, so it may end in the middle of a sample;
        // the integer division drops an odd last byte.
        std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return toneTenths(samples, 1);
    }

    // Declared ahead of the processes and so destroyed after them: the directory goes when nothing
    // writes into it any more.
    QTemporaryDir dir;
    QString tone, sink, toneModule, sinkModule;
    QProcess monitor, windowManager, program;
    int utcToLocal = 0;
};

} // namespace

TEST_F(TonvaleSession, RecordSavePlayScheduleAndCloseByMouse)
{
    startProgram();
    QString window;
    ASSERT_TRUE(eventually([&] {
        window = mainWindow();
        return !window.isEmpty() && visibleWindows(QStringLiteral("^Tonvale$")).contains(window);
    }));
    // The skin has no title bar, but openbox gives every window it has placed its frame extents.
    ASSERT_TRUE(eventually([&] {
        return run(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS") })
            .contains("= ");
    })) << "openbox did not take the window on";
    const QPoint at = clientOrigin(window);
    const auto onWindow = [&](int x, int y) { return at + QPoint(x, y); };

    // Record, and let it count at least two seconds, so that there is tone to hear.
    click(onWindow(60, 18));
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("iRecordState 2")) == 1; }));
    const QRegularExpression counting(QStringLiteral("^Label1 ([1-9][0-9]*) sec$"));
    ASSERT_TRUE(eventually([&] {
        for (const QString& line : lines())
            if (const auto match = counting.match(line); match.hasMatch() && match.captured(1).toInt() >= 2)
                return true;
        return false;
    }));

    // GlassCut (the scissors, 50 x 48 at 104, 64) shows its pressed picture while it is held.
    const QRect cut(onWindow(104, 64), QSize(50, 48));
    const QImage normal = screen().copy(cut);
    ASSERT_FALSE(normal.isNull());
    xdotool({ QStringLiteral("mousemove"), QString::number(cut.center().x()), QString::number(cut.center().y()),
        QStringLiteral("mousedown"), QStringLiteral("1") });
    EXPECT_TRUE(eventually([&] { return screen().copy(cut) != normal; })) << "no pressed picture on GlassCut";
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });

    // The save dialog: type the name where the dialog puts the cursor, and confirm the message.
    QStringList dialog;
    ASSERT_TRUE(
        eventually([&] { return !(dialog = visibleWindows(QStringLiteral("^Save Recorded File$"))).isEmpty(); }, 60000))
        << "no save dialog; the window's client is at " << clientOrigin(window).x() << ", " << clientOrigin(window).y()
        << " (was " << at.x() << ", " << at.y() << "), the state log ends with "
        << lines().mid(std::max<qsizetype>(0, lines().size() - 5)).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(eventually([&] { return xdotool({ QStringLiteral("getwindowfocus") }).trimmed() == dialog.first(); }));
    const QString take = path(QStringLiteral("home/first take.wav"));
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), take });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QStringList message;
    ASSERT_TRUE(eventually([&] {
        message = visibleWindows(QStringLiteral("^Tonvale$"));
        message.removeAll(window);
        return !message.isEmpty();
    })) << "no message after saving";
    ASSERT_TRUE(eventually([&] { return xdotool({ QStringLiteral("getwindowfocus") }).trimmed() == message.first(); }));
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(eventually([&] { return !visibleWindows(QStringLiteral("^Tonvale$")).contains(message.first()); }));
    ASSERT_EQ(count(QStringLiteral("iRecordState 1")), 2);
    const auto recorded = readWav(take);
    ASSERT_TRUE(recorded.has_value()) << "the take is not a readable WAV file";
    EXPECT_GE(recorded->seconds, 1.5);
    EXPECT_GE(recorded->toneTenths, int(recorded->seconds * 10) - 5) << "the take does not hold the captured tone";

    // GlassPlay: the whole take reaches the sink.
    ASSERT_EQ(heardToneTenths(), 0);
    click(onWindow(169, 134));
    EXPECT_TRUE(eventually([&] { return heardToneTenths() >= int(recorded->seconds * 10) - 5; }))
        << "heard " << heardToneTenths() / 10.0 << " s of the " << recorded->seconds << " s take";

    // GlassTime opens the panel; the spinners set a 2 s recording a little ahead, then Activate
    // and the close box.
    click(onWindow(129, 179));
    QStringList panel;
    ASSERT_TRUE(
        eventually([&] { return !(panel = visibleWindows(QStringLiteral("^Tonvale - Record Panel$"))).isEmpty(); }));
    QPoint panelAt;
    ASSERT_TRUE(eventually([&] {
        panelAt = clientOrigin(panel.first());
        return titleBarHeight(panel.first()) > 0;
    }));
    const auto onPanel = [&](int x, int y) { return panelAt + QPoint(x, y); };
    click(onPanel(264, 96)); // duration minutes down: 00
    click(onPanel(304, 69), 2); // duration seconds up: 02
    // Up to 118 spinner clicks lie between now and the arming.
    const QTime start = programClock().addSecs(20);
    ASSERT_EQ(start.hour(), 1) << "the session took an hour to get here";
    if (start.minute() > 0)
        click(onPanel(72, 69), start.minute());
    click(onPanel(112, 69), start.second());
    click(onPanel(214, 146)); // Activate
    click(onPanel(345 - 11, -titleBarHeight(panel.first()) / 2));
    const QString armed = QStringLiteral("Label6 1:%1:%2 AM")
                              .arg(start.minute(), 2, 10, QLatin1Char('0'))
                              .arg(start.second(), 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(eventually([&] { return count(armed) == 1; })) << "not armed for " << armed.toStdString();
    ASSERT_TRUE(eventually([&] { return visibleWindows(QStringLiteral("^Tonvale - Record Panel$")).isEmpty(); }));
    ASSERT_LT(programClock(), start) << "the arming came too late for the time set";

    // The automatic recording starts and stops by itself and leaves its file.
    const QString automatic = path(QStringLiteral("home/AutoRec.wav"));
    EXPECT_FALSE(QFileInfo::exists(automatic));
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("iRecordState 2")) == 2; }, 60000));
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("iRecordState 1")) == 3; }, 30000));
    ASSERT_TRUE(eventually([&] { return QFileInfo(automatic).size() > 44; }));
    const auto scheduled = readWav(automatic);
    ASSERT_TRUE(scheduled.has_value()) << "the automatic file is not a readable WAV file";
    EXPECT_GE(scheduled->seconds, 1.0);
    EXPECT_LE(scheduled->seconds, 6.0);
    EXPECT_GE(scheduled->toneTenths, int(scheduled->seconds * 10) - 5);

    // GlassClose (the cross, 18 x 20 at 136, 8) ends the program.
    click(onWindow(145, 18));
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program is still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
