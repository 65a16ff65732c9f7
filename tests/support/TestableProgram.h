// The program as a test starts it: tonvale-testable (see mainwindow/TestSwitches.h), its dialogs
// answered and its state written to a file, ended with the test. On an X server it is driven with
// xdotool and its window is found through the state file.
#pragma once

#include "Desktop.h"
#include "PrivateBus.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

namespace tonvale::test {

inline const QString programPath = QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale");
// The same program with the test switches (simulated sound, answered dialogs, a state file).
inline const QString testableProgramPath = QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale-testable");

// The environment of a program on the test run's X server that records from the private
// PulseAudio daemon through `alsaConfig`; `cache` is its XDG cache folder (two programs may share
// one), its state file lies in `folder`, which is also its home.
QProcessEnvironment soundProgramEnvironment(
    const QString& folder, const QString& alsaConfig, const QString& cache, const QString& saveAs);
// The environment of a program on the test run's X server on the simulated sound back end, with
// `extra` added last; it gets a session bus only when this process has one.
QProcessEnvironment simulatedProgramEnvironment(
    const QString& folder, const QString& saveAs, const QProcessEnvironment& extra = {});

// The environment of a program on Qt's offscreen platform on the simulated sound back end, in a
// bare session (bareEnvironment) whose bus is `busAddress`; a test hands it to the instance and
// to each `tonvale --...` it runs.
QProcessEnvironment offscreenProgramEnvironment(const QString& home, const QString& busAddress);

// An ALSA configuration `name` in `folder` whose pcm.default records from the daemon's `source`
// and plays into its `sink` (by default the null ones, which keep real-time pace); its path, or
// empty when it could not be written.
QString writeAlsaConfig(const QString& folder, const QString& source = QStringLiteral("testsrc"),
    const QString& sink = QStringLiteral("testsink"), const QString& name = QStringLiteral("asound.conf"));
// The daemon's first stream after it starts stalls for a while; take that before measuring.
void warmUpPulse(const QString& alsaConfig);

// Where and how a program runs besides its environment.
struct ProgramPlace {
    // The X server its windows are looked for on.
    QString display = testDisplay();
    // Runs in the child between fork and exec (limits, for instance).
    std::function<void()> inChild;
};

class TestableProgram {
public:
    TestableProgram(
        const QProcessEnvironment& environment, const QStringList& arguments = {}, const ProgramPlace& place = {});
    // The program recording from the private PulseAudio daemon (soundProgramEnvironment).
    TestableProgram(const QString& folder, const QString& alsaConfig, const QString& cache, const QString& saveAs,
        const ProgramPlace& place = {});
    ~TestableProgram();
    TestableProgram(const TestableProgram&) = delete;
    TestableProgram& operator=(const TestableProgram&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    void signal(int signalNumber) const;
    // True once the program has ended, within `limitMs`.
    bool waitForEnd(int limitMs = 20000);
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }

    // The lines of its state file so far.
    QStringList lines() const;
    bool has(const QString& line) const { return lines().contains(line); }
    bool waitFor(const QString& line, int limitMs = 20000) const;
    // The last recording state it wrote, 0 before the first.
    int recordState() const;
    bool waitForRecordState(int state) const;

    // Its main window on the X server, once it is mapped; empty if it never is.
    QString window() const;
    QPoint position() const;
    // The window's rectangle on the screen, in the X server's pixels.
    QRect geometry() const;
    // The bounding box of the window's shape, relative to the window.
    QRect shapeExtents() const;
    // Presses the left button at `from` (window coordinates), moves through `to` and releases.
    void pressMoveRelease(QPoint from, QPoint to, int steps = 6) const;
    void click(QPoint point) const { pressMoveRelease(point, point, 1); }
    // Keys on the program's X server, to whichever window has the focus or a grab.
    void key(const QString& keys) const;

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
