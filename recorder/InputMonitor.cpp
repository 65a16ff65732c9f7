#include "recorder/InputMonitor.h"

#include "recorder/RecordingCommands.h"

#include "forms/Label.h"

#include <cmath>
#include <limits>

namespace tonvale {

namespace {

    // The note takes two lines above the seconds, where the playback figures show when idle.
    constexpr int noteLeft = 150, noteTop = 525, noteWidth = 1575, noteHeight = 480;
    constexpr int lineTop = 765, lineHeight = 255;

    constexpr double silence = -std::numeric_limits<double>::infinity();

} // namespace

InputMonitor::InputMonitor(RecordingState& state, tv::forms::Label& note)
    : m_state(state)
    , m_note(note)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_clock.start();
}

void InputMonitor::setLevelView(LevelView view)
{
    m_view = std::move(view);
}

QString InputMonitor::levelText(double dbfs)
{
    if (!std::isfinite(dbfs))
        return QStringLiteral("-inf dBFS");
    // Adding 0 turns a -0.0 (a sample one step below full scale) into 0.0.
    return QStringLiteral("%1 dBFS").arg(std::round(dbfs * 10) / 10 + 0.0, 0, 'f', 1);
}

void InputMonitor::recordingStarted()
{
    m_scheduled = m_state.bAutoRecording == True;
    m_state.bInputStalled = false;
    m_state.dInputPeakDbfs = silence;
    m_state.bInputClipping = false;
    m_clipUntil = -1;
    m_lastLook = m_clock.elapsed();
    // Frames written before this start (a recording resumed after a save) are not this one's.
    sendQuery("status capture level", 32);
    sendQuery("status capture clipped", 32);
    look();
}

void InputMonitor::look()
{
    // A scheduled recording is over once the schedule lets it go, before it is saved: a command
    // to the device would wait for the save.
    if (m_state.iRecordState != RecordingState::Recording || (m_scheduled && m_state.bAutoRecording != True)) {
        m_timer.stop();
        showStall(false);
        m_state.dInputPeakDbfs = silence;
        m_state.bInputClipping = false;
        showLevel();
        return;
    }
    measure();
    showStall(sendQuery("status capture idle", 32).toULongLong() >= stallAfterMs);
    showLevel();
    const int interval = m_view.visible && m_view.visible() ? visibleIntervalMs : hiddenIntervalMs;
    if (!m_timer.isActive() || m_timer.interval() != interval)
        m_timer.start(interval);
}

void InputMonitor::measure()
{
    const std::int64_t now = m_clock.elapsed();
    const double seconds = double(now - m_lastLook) / 1000;
    m_lastLook = now;
    const double peak = sendQuery("status capture level", 32).toDouble();
    const double peakDb = peak > 0 ? 20 * std::log10(peak / 32768) : silence;
    double fallen = m_state.dInputPeakDbfs - fallDbPerSecond * seconds;
    if (fallen < silenceDb)
        fallen = silence;
    m_state.dInputPeakDbfs = std::max(peakDb, fallen);
    if (sendQuery("status capture clipped", 32).toULongLong() > 0)
        m_clipUntil = now + clipHoldMs;
    m_state.bInputClipping = now < m_clipUntil;
}

void InputMonitor::showLevel()
{
    if (m_view.show && (!m_view.visible || m_view.visible()))
        m_view.show(m_state.dInputPeakDbfs, m_state.bInputClipping);
}

void InputMonitor::showStall(bool stalled)
{
    if (stalled == m_state.bInputStalled)
        return;
    m_state.bInputStalled = stalled;
    if (stalled) {
        m_note.setBoundsTwips(noteLeft, noteTop, noteWidth, noteHeight);
        m_note.setCaption(QString::fromLatin1(stallText));
    } else if (m_note.Caption() == QLatin1String(stallText)) {
        m_note.setCaption(QString());
        m_note.setBoundsTwips(noteLeft, lineTop, noteWidth, lineHeight);
    }
}

} // namespace tonvale
