#include "recorder/InputMonitor.h"

#include "recorder/RecordingCommands.h"

#include "forms/Label.h"

namespace tonvale {

namespace {

    // The note takes two lines above the seconds, where the playback figures show when idle.
    constexpr int noteLeft = 150, noteTop = 525, noteWidth = 1575, noteHeight = 480;
    constexpr int lineTop = 765, lineHeight = 255;

} // namespace

InputMonitor::InputMonitor(RecordingState& state, tv::forms::Label& note)
    : m_state(state)
    , m_note(note)
{
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
}

void InputMonitor::recordingStarted()
{
    m_state.bInputStalled = false;
    m_timer.start();
}

void InputMonitor::look()
{
    if (m_state.iRecordState != RecordingState::Recording) {
        m_timer.stop();
        showStall(false);
        return;
    }
    showStall(sendQuery("status capture idle", 32).toULongLong() >= stallAfterMs);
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
