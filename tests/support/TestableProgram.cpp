// Starting the test-only program and watching and driving it.
#include "TestableProgram.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace tonvale::test {

// Prepares environments for the program, starts it as a child process, and then follows and drives
// it from outside. The constructor takes the state file's path out of the same environment it
// hands to the child, so both sides agree on the file. Queries read that file afresh, and the
// waiting methods poll it until the wanted line or value turns up. Window methods take the
// window's id from the file too, then ask the X server about it or send it input through command
// line tools.
QProcessEnvironment soundProgramEnvironment(
    const QString& folder, const QString& alsaConfig, const QString& cache, const QString& saveAs)
{
    QProcessEnvironment environment = servicesEnvironment();
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), alsaConfig);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TONVALE_SAVE_AS"), saveAs);
    environment.insert(QStringLiteral("TONVALE_STATE_FILE"), QDir(folder).filePath(QStringLiteral("state.log")));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    // A value carried in from servicesEnvironment must not choose the sound back end here: this
    // program has to record through the ALSA configuration set above, not the simulated sound.
    environment.remove(QStringLiteral("TONVALE_AUDIO"));
    return environment;
}

QProcessEnvironment simulatedProgramEnvironment(
    const QString& folder, const QString& saveAs, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a session bus of its own the program's bus library would start one for the
    // display and leave it running after the test.
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // `extra` can replace the system's values and the bus address set above, but not the entries
    // below: those are inserted after it and win.
    environment.insert(extra);
    environment.insert(QStringLiteral("DISPLAY"), testDisplay());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TONVALE_AUDIO"), QStringLiteral("simulated"));
    environment.insert(QStringLiteral("TONVALE_SAVE_AS"), saveAs);
    environment.insert(QStringLiteral("TONVALE_STATE_FILE"), QDir(folder).filePath(QStringLiteral("state.log")));
    environment.insert(QStringLiteral("HOME"), folder);
    return environment;
}

QProcessEnvironment offscreenProgramEnvironment(const QString& home, const QString& busAddress)
{
    QProcessEnvironment environment = bareEnvironment(home);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TONVALE_AUDIO"), QStringLiteral("simulated"));
    environment.insert(QStringLiteral("TONVALE_SAVE_AS"), QDir(home).filePath(QStringLiteral("saved.wav")));
    environment.insert(QStringLiteral("TONVALE_STATE_FILE"), QDir(home).filePath(QStringLiteral("state.log")));
    return environment;
}

QString writeAlsaConfig(const QString& folder, const QString& source, const QString& sink, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // EXPECT_TRUE records the failure without leaving the function, so the empty path has to be
    // returned separately.
    const bool opened = file.open(QIODevice::WriteOnly);
    EXPECT_TRUE(opened) << path.toStdString();
    if (!opened)
        return {};
    // The asym type joins two one-way devices under the default name. With the default arguments
    // pcm.source becomes the pulse device "testsrc" and pcm.sink "testsink". The file is flushed
    // and closed when `file` goes out of scope, before the caller can use the path.
    file.write(QStringLiteral("pcm.default { type asym capture.pcm \"source\" playback.pcm \"sink\" }\n"
                              "pcm.source { type pulse device \"%1\" }\n"
                              "pcm.sink { type pulse device \"%2\" }\n")
                   .arg(source, sink)
                   .toUtf8());
    return path;
}

void warmUpPulse(const QString& alsaConfig)
{
    QProcessEnvironment environment = servicesEnvironment();
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), alsaConfig);
    // Records one second of 16-bit stereo through the default device and throws it away; only the
    // opening of a stream matters, so the result is not looked at.
    run(QStringLiteral("arecord"),
        { QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("default"), QStringLiteral("-f"),
            QStringLiteral("S16_LE"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
            QStringLiteral("2"), QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("/dev/null") },
        environment);
}

TestableProgram::TestableProgram(
    const QProcessEnvironment& environment, const QStringList& arguments, const ProgramPlace& place)
    : m_stateFile(environment.value(QStringLiteral("TONVALE_STATE_FILE")))
    , m_display(place.display)
{
    QProcessEnvironment placed = environment;
    // Only an environment that already names an X server is pointed at the chosen one; one without
    // DISPLAY stays without it.
    if (environment.contains(QStringLiteral("DISPLAY")))
        placed.insert(QStringLiteral("DISPLAY"), place.display);
    m_process.setProcessEnvironment(placed);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child before exec. The death signal setting survives the exec, so the program
    // gets SIGTERM even when the test process dies without reaching the destructor. `inChild` is
    // captured by value because `place` may be a temporary.
    m_process.setChildProcessModifier([inChild = place.inChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (inChild)
            inChild();
    });
    m_process.start(testableProgramPath, arguments);
    m_process.waitForStarted();
}

TestableProgram::TestableProgram(const QString& folder, const QString& alsaConfig, const QString& cache,
    const QString& saveAs, const ProgramPlace& place)
    : TestableProgram(soundProgramEnvironment(folder, alsaConfig, cache, saveAs), {}, place)
{
}

TestableProgram::~TestableProgram()
{
    // Kills without asking, so a hanging program cannot hold up the test, then waits so that the
    // child is reaped before m_process is destroyed.
    m_process.kill();
    m_process.waitForFinished();
}

void TestableProgram::signal(int signalNumber) const
{
    ::kill(pid_t(m_process.processId()), signalNumber);
}

bool TestableProgram::waitForEnd(int limitMs)
{
    // waitForFinished also returns false when the process had ended before the call, so the state
    // decides in that case.
    return m_process.waitForFinished(limitMs) || !running();
}

QStringList TestableProgram::lines() const
{
    // Until the program has created the file it cannot be opened, which reads as no lines yet
    // rather than as an error.
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool TestableProgram::waitFor(const QString& line, int limitMs) const
{
    return eventually([&] { return has(line); }, limitMs);
}

int TestableProgram::recordState() const
{
    int state = 0;
    // Runs through to the end so that the latest entry wins: "iRecordState 1" followed by
    // "iRecordState 2" gives 2. The prefix with its space is 13 characters long.
    for (const QString& line : lines())
        if (line.startsWith(QStringLiteral("iRecordState ")))
            state = line.mid(13).toInt();
    return state;
}

bool TestableProgram::waitForRecordState(int state) const
{
    return eventually([&] { return recordState() == state; });
}

QString TestableProgram::window() const
{
    // The id is kept in m_window after the first search, so later calls return it without polling
    // again.
    if (m_window.isEmpty())
        eventually([&] {
            for (const QString& line : lines())
                if (line.startsWith(QStringLiteral("window ")))
                    m_window = line.mid(7);
            // An id in the file is not enough: polling goes on until xdotool can report a position
            // for that window.
            return !m_window.isEmpty()
                && xdotool({ QStringLiteral("getwindowgeometry"), m_window }, m_display)
                       .contains(QStringLiteral("Position"));
        });
    return m_window;
}

QPoint TestableProgram::position() const
{
    const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), window() }, m_display);
    const auto match = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(geometry);
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
}

QRect TestableProgram::geometry() const
{
    const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), window() }, m_display);
    const auto match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
    // The size comes from the output above, the corner from a further xdotool call in position(),
    // so the two belong together only while the window is at rest.
    return match.hasMatch() ? QRect(position(), QSize(match.captured(1).toInt(), match.captured(2).toInt())) : QRect();
}

QRect TestableProgram::shapeExtents() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    const QString shape
        = run(QStringLiteral("xwininfo"), { QStringLiteral("-shape"), QStringLiteral("-id"), window() }, environment);
    const auto match
        = QRegularExpression(QStringLiteral("Window shape extents:\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"))
              .match(shape);
    // The tool prints size before offset, QRect takes them the other way round: "200x150+10+5"
    // becomes QRect(10, 5, 200, 150).
    return match.hasMatch() ? QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
               match.captured(2).toInt())
                            : QRect();
}

void TestableProgram::pressMoveRelease(QPoint from, QPoint to, int steps) const
{
    // Read once, before the press: if the window follows the pointer, the later points must still
    // be counted from where it stood at the start.
    const QPoint origin = position();
    xdotool(QStringList { QStringLiteral("mousemove") } + at(origin + from)
            + QStringList { QStringLiteral("mousedown"), QStringLiteral("1") },
        m_display);
    // Multiplying before dividing makes the last step land exactly on `to`. For a drag of 60
    // pixels in 6 steps the offsets are 10, 20 and so on up to 60.
    for (int step = 1; step <= steps; ++step)
        xdotool(
            QStringList { QStringLiteral("mousemove") } + at(origin + from + (to - from) * step / steps), m_display);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }, m_display);
}

void TestableProgram::key(const QString& keys) const
{
    xdotool({ QStringLiteral("key"), keys }, m_display);
}

} // namespace tonvale::test
