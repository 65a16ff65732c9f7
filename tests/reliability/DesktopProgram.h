// The real program on the private X server of the test run, recording through the private
// PulseAudio daemon, driven with xdotool and watched through its state file (see
// mainwindow/TestSwitches.h for the switches it runs with).
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace tonvale::test {

inline QString testDisplay()
{
    return qEnvironmentVariable("TONVALE_TEST_DISPLAY");
}

inline QString testPulseServer()
{
    return qEnvironmentVariable("TONVALE_TEST_PULSE_SERVER");
}

// Why a desktop-and-sound test cannot run here, or empty when it can.
inline QString missingServices()
{
    if (testDisplay().isEmpty())
        return QStringLiteral("TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)");
    if (testPulseServer().isEmpty())
        return QStringLiteral("TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)");
    return {};
}

inline QProcessEnvironment soundEnvironment(const QString& alsaConfig)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), testDisplay());
    environment.insert(QStringLiteral("PULSE_SERVER"), testPulseServer());
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), alsaConfig);
    return environment;
}

// pcm.default reaches the daemon's null source (and null sink), which keep real-time pace.
inline QString writeAlsaConfig(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("asound.conf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pcm.default { type asym capture.pcm \"source\" playback.pcm \"sink\" }\n"
               "pcm.source { type pulse device \"testsrc\" }\n"
               "pcm.sink { type pulse device \"testsink\" }\n");
    return path;
}

inline QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString xdotool(const QStringList& arguments, const QString& display = testDisplay())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return run(QStringLiteral("xdotool"), arguments, environment);
}

inline QStringList at(QPoint point)
{
    return { QString::number(point.x()), QString::number(point.y()) };
}

// A hang guard, not a speed goal.
inline bool eventually(const std::function<bool()>& condition, int limitMs = 20000, int pollMs = 25)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        if (condition())
            return true;
        QThread::msleep(std::uint32_t(pollMs));
    }
    return condition();
}

// The daemon's first stream after it starts stalls for a while; take that before measuring.
inline void warmUpPulse(const QString& alsaConfig)
{
    run(QStringLiteral("arecord"),
        { QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("default"), QStringLiteral("-f"),
            QStringLiteral("S16_LE"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
            QStringLiteral("2"), QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("/dev/null") },
        soundEnvironment(alsaConfig));
}

struct WavFacts {
    bool valid = false;
    int rate = 0;
    int channels = 0;
    sf_count_t frames = 0;
};

inline WavFacts readWav(const QString& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // Count what is really readable, not only what the header claims.
    std::vector<short> block(4096 * std::size_t(info.channels));
    sf_count_t frames = 0;
    while (const sf_count_t got = sf_readf_short(file, block.data(), 4096))
        frames += got;
    sf_close(file);
    return { frames == info.frames, info.samplerate, info.channels, frames };
}

// Where and how a program runs besides its folder, sound and answers.
struct ProgramPlace {
    QString display = testDisplay();
    // Runs in the child between fork and exec (limits, for instance).
    std::function<void()> inChild;
};

class DesktopProgram {
public:
    // `cache` is the XDG cache folder; two programs may share one.
    DesktopProgram(const QString& folder, const QString& alsaConfig, const QString& cache, const QString& saveAs,
        const ProgramPlace& place = {})
        : m_stateFile(QDir(folder).filePath(QStringLiteral("state.log")))
        , m_display(place.display)
    {
        QProcessEnvironment environment = soundEnvironment(alsaConfig);
        environment.insert(QStringLiteral("DISPLAY"), place.display);
        if (place.inChild)
            m_process.setChildProcessModifier(place.inChild);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("TONVALE_SAVE_AS"), saveAs);
        environment.insert(QStringLiteral("TONVALE_STATE_FILE"), m_stateFile);
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        environment.remove(QStringLiteral("TONVALE_AUDIO"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale-testable"), {});
        m_process.waitForStarted();
    }
    ~DesktopProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    void signal(int signalNumber) const { ::kill(pid_t(m_process.processId()), signalNumber); }
    // True once the program has ended, within `limitMs`.
    bool waitForEnd(int limitMs = 20000) { return m_process.waitForFinished(limitMs) || !running(); }
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }

    QStringList lines() const
    {
        QFile file(m_stateFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool has(const QString& line) const { return lines().contains(line); }
    bool waitFor(const QString& line, int limitMs = 20000) const
    {
        return eventually([&] { return has(line); }, limitMs);
    }
    QString window() const
    {
        if (m_window.isEmpty())
            eventually([&] {
                for (const QString& line : lines())
                    if (line.startsWith(QStringLiteral("window ")))
                        m_window = line.mid(7);
                return !m_window.isEmpty()
                    && xdotool({ QStringLiteral("getwindowgeometry"), m_window }, m_display)
                           .contains(QStringLiteral("Position"));
            });
        return m_window;
    }
    QPoint position() const
    {
        const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), window() }, m_display);
        const auto match = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(geometry);
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
    }
    // Presses the left button at `from` (window coordinates), moves through `to` and releases.
    void pressMoveRelease(QPoint from, QPoint to, int steps = 6) const
    {
        const QPoint origin = position();
        xdotool(QStringList { QStringLiteral("mousemove") } + at(origin + from)
                + QStringList { QStringLiteral("mousedown"), QStringLiteral("1") },
            m_display);
        for (int step = 1; step <= steps; ++step)
            xdotool(QStringList { QStringLiteral("mousemove") } + at(origin + from + (to - from) * step / steps),
                m_display);
        xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }, m_display);
    }
    void click(QPoint point) const { pressMoveRelease(point, point, 1); }
    // Keys on the program's X server, to whichever window has the focus or a grab.
    void key(const QString& keys) const { xdotool({ QStringLiteral("key"), keys }, m_display); }

private:
    QString m_stateFile;
    QString m_display;
    QProcess m_process;
    mutable QString m_window;
};

// Where the window's controls are, in window pixels.
inline const QPoint recordBar { 60, 18 };
inline const QPoint bareSkin { 30, 205 };
inline const QPoint glassCut { 131, 91 };
inline const QPoint glassPlay { 171, 137 };
inline const QPoint glassWav { 91, 137 };

} // namespace tonvale::test
