#include "recorder/InputMonitor.h"

#include "recorder/DiskRoom.h"
#include "recorder/RecordingCommands.h"

#include "forms/Label.h"
#include "mci/CacheFolder.h"
#include "mci/Mci.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tonvale {

namespace {

    // The note takes the room above the seconds, from below the title buttons across the top of
    // the label window and clear of the disc's buttons, on a plate of the label window's own
    // colour so that no line of the artwork runs through its letters. Cleared, the label is the
    // one line of the playback figures again, inside the label window.
    constexpr int noteLeft = 150, noteTop = 495, noteWidth = 1380, noteHeight = 510;
    constexpr int lineTop = 765, lineWidth = 705, lineHeight = 255;
    constexpr tv::forms::OleColor plateColour = tv::forms::RGB(245, 247, 245);

    constexpr double silence = -std::numeric_limits<double>::infinity();

    // What "status capture meter" replies: the peak, the full-scale samples and the idle time.
    struct MeterReading {
        std::uint64_t peak = 0;
        std::uint64_t clipped = 0;
        std::uint64_t idleMs = 0;
    };

    // One command and no conversions, as it runs with every block.
    MeterReading readMeter()
    {
        std::array<char, 64> reply {};
        MeterReading reading;
        if (tv::mci::mciSendString("status capture meter", reply.data(), reply.size()) != 0)
            return reading;
        const char* at = reply.data();
        const char* const end = at + std::char_traits<char>::length(at);
        for (std::uint64_t* field : { &reading.peak, &reading.clipped, &reading.idleMs }) {
            while (at < end && *at == ' ')
                ++at;
            at = std::from_chars(at, end, *field).ptr;
        }
        return reading;
    }

} // namespace

InputMonitor::InputMonitor(RecordingState& state, tv::forms::Label& note)
    : m_state(state)
    , m_note(note)
    , m_blocks(tv::mci::captureBlockDescriptor(), QSocketNotifier::Read)
{
    m_blocks.setEnabled(false);
    QObject::connect(&m_blocks, &QSocketNotifier::activated, [this] { blockArrived(); });
    for (QTimer* timer : { &m_watch, &m_animation }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::CoarseTimer);
    }
    QObject::connect(&m_watch, &QTimer::timeout, [this] { look(); });
    QObject::connect(&m_animation, &QTimer::timeout, [this] { animate(); });
    m_clock.start();
}

void InputMonitor::setLevelView(LevelView view)
{
    m_view = std::move(view);
    // The least sample magnitude whose level reaches the view's dark edge.
    const double magnitude = std::ceil(32768 * std::pow(10.0, m_view.darkBelowDbfs / 20));
    m_lightsFrom = static_cast<std::uint32_t>(std::clamp(magnitude, 0.0, 32768.0));
}

void InputMonitor::setWarningThresholds(InputWarningThresholds thresholds)
{
    m_warnings = InputWarnings(thresholds);
}

void InputMonitor::setNotify(std::function<void(const QString& summary, const QString& body)> notify)
{
    m_notify = std::move(notify);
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
    m_peakDbfs = silence;
    m_peakAt = m_clock.elapsed();
    m_warnings = InputWarnings(m_warnings.thresholds());
    m_roomCheckedAt = -1;
    m_looks = 0;
    m_framesAt = m_clock.elapsed();
    m_bytesPerSecond = sendQuery("status capture samplespersec", 32).toLongLong()
        * sendQuery("status capture channels", 32).toLongLong()
        * (sendQuery("status capture bitspersample", 32).toLongLong() / 8);
    // Frames written before this start (a recording resumed after a save) are not this one's.
    (void)tv::mci::takeCaptureBlock();
    (void)readMeter();
    look();
}

void InputMonitor::secondElapsed()
{
    if (m_watch.isActive())
        look();
}

void InputMonitor::blockArrived()
{
    // Rearmed before the level is read, so that a block written meanwhile wakes us again.
    (void)tv::mci::takeCaptureBlock();
    look();
}

void InputMonitor::look()
{
    // A scheduled recording is over once the schedule lets it go, before it is saved: a command
    // to the device would wait for the save.
    if (recordingOver()) {
        m_watch.stop();
        m_animation.stop();
        m_blocks.setEnabled(false);
        tv::mci::setCaptureBlockQuietBelow(0);
        m_warnings = InputWarnings(m_warnings.thresholds());
        showStall(false);
        m_state.dInputPeakDbfs = silence;
        m_state.bInputClipping = false;
        showLevel();
        return;
    }
    ++m_looks;
    InputSample sample = measure();
    sample.freeBytes = freeBytes(sample.nowMs);
    sample.bytesPerSecond = m_bytesPerSecond;
    m_state.bInputStalled = sample.idleMs >= stallAfterMs;
    warn(sample);
    showLevel();
    // Unseen, the blocks are left to gather in the meter's counters until the next look.
    const bool seen = levelSeen();
    m_blocks.setEnabled(seen);
    chooseBlocksTold(seen);
    std::uint64_t due = untickedIntervalMs;
    for (const std::uint64_t mark : { stallAfterMs, m_warnings.thresholds().stallMs })
        if (sample.idleMs < mark)
            due = std::min(due, mark - sample.idleMs);
    m_watch.start(static_cast<int>(due));
    if (seen)
        scheduleAnimation(sample.nowMs);
    else
        m_animation.stop();
}

void InputMonitor::animate()
{
    if (recordingOver())
        return look();
    const std::int64_t now = m_clock.elapsed();
    if (now - m_framesAt <= peakHoldMs)
        m_state.dInputPeakDbfs = fallen(now);
    m_state.bInputClipping = now < m_clipUntil;
    showLevel();
    const bool seen = levelSeen();
    chooseBlocksTold(seen);
    if (seen)
        scheduleAnimation(now);
}

bool InputMonitor::recordingOver() const
{
    return m_state.iRecordState != RecordingState::Recording || (m_scheduled && m_state.bAutoRecording != True);
}

bool InputMonitor::levelSeen() const
{
    return m_view.visible && m_view.visible();
}

bool InputMonitor::meterLit() const
{
    return std::isfinite(m_state.dInputPeakDbfs) && m_state.dInputPeakDbfs >= m_view.darkBelowDbfs;
}

void InputMonitor::chooseBlocksTold(bool seen)
{
    // A lit meter falls only as frames keep coming, and a stalled input's note clears with the
    // first frames, so each block is wanted then. A dark meter needs only the block that lights
    // it; the quiet ones wait in the counters for the next look.
    const bool everyBlock = seen && (meterLit() || m_state.bInputStalled);
    tv::mci::setCaptureBlockQuietBelow(everyBlock ? 0 : m_lightsFrom);
}

void InputMonitor::scheduleAnimation(std::int64_t now)
{
    std::int64_t next = -1;
    const auto sooner = [&](std::int64_t at) {
        if (at > now && (next < 0 || at < next))
            next = at;
    };
    if (meterLit()) {
        // The fall is drawn while frames keep coming; after that the level holds for the next.
        const std::int64_t holdEnds = m_peakAt + peakHoldMs;
        const std::int64_t step = now < holdEnds ? holdEnds : now + visibleIntervalMs;
        if (step <= m_framesAt + peakHoldMs)
            sooner(step);
    }
    if (m_state.bInputClipping)
        sooner(m_clipUntil);
    if (next < 0)
        m_animation.stop();
    else
        m_animation.start(static_cast<int>(next - now));
}

double InputMonitor::fallen(std::int64_t now) const
{
    const std::int64_t falling = std::max<std::int64_t>(0, now - m_peakAt - peakHoldMs);
    const double level = m_peakDbfs - fallDbPerSecond * double(falling) / 1000;
    return level < silenceDb ? silence : level;
}

InputSample InputMonitor::measure()
{
    const std::int64_t now = m_clock.elapsed();
    const MeterReading reading = readMeter();
    const double peakDb = reading.peak > 0 ? 20 * std::log10(double(reading.peak) / 32768) : silence;
    if (reading.idleMs >= stallAfterMs) {
        // Nothing is known of a stalled input's level.
        m_peakDbfs = silence;
        m_state.dInputPeakDbfs = silence;
    } else if (reading.idleMs <= std::uint64_t(peakHoldMs) || peakDb > m_state.dInputPeakDbfs) {
        // Between the blocks of a source that delivers seconds of sound at a time nothing new is
        // known of the input, so the level holds; the next frames bring the whole fall since.
        const double held = fallen(now);
        if (peakDb >= held) {
            m_peakDbfs = peakDb;
            m_peakAt = now;
        }
        m_state.dInputPeakDbfs = std::max(peakDb, held);
    }
    m_framesAt = now - static_cast<std::int64_t>(std::min<std::uint64_t>(reading.idleMs, stallAfterMs));
    const std::uint64_t clipped = reading.clipped;
    if (clipped > 0)
        m_clipUntil = now + clipHoldMs;
    m_state.bInputClipping = now < m_clipUntil;
    InputSample sample;
    sample.nowMs = now;
    sample.peakDbfs = peakDb;
    sample.clipped = clipped;
    sample.idleMs = reading.idleMs;
    return sample;
}

std::int64_t InputMonitor::freeBytes(std::int64_t now)
{
    if (m_roomCheckedAt >= 0 && now - m_roomCheckedAt < roomIntervalMs)
        return m_freeBytes;
    m_roomCheckedAt = now;
    const std::optional<DiskRoom> room = DiskRoom::of(tv::mci::CacheFolder::location());
    m_freeBytes = room ? room->freeBytes : -1;
    return m_freeBytes;
}

void InputMonitor::warn(const InputSample& sample)
{
    const InputWarningChanges changes = m_warnings.update(sample);
    if (m_notify)
        for (const InputWarning warning : changes.started)
            m_notify(QString::fromLatin1(warningSummary), QString::fromStdString(m_warnings.text(warning)));
    showNote();
}

void InputMonitor::showLevel()
{
    if (m_view.show && (!m_view.visible || m_view.visible()))
        m_view.show(m_state.dInputPeakDbfs, m_state.bInputClipping);
}

void InputMonitor::showStall(bool stalled)
{
    m_state.bInputStalled = stalled;
    showNote();
}

void InputMonitor::showNote()
{
    const QString text
        = m_state.bInputStalled ? QString::fromLatin1(stallText) : QString::fromStdString(m_warnings.text());
    if (text == m_shownNote)
        return;
    if (!text.isEmpty()) {
        m_note.setBoundsTwips(noteLeft, noteTop, noteWidth, noteHeight);
        m_note.setBackColor(plateColour);
        m_note.setBackStyle(1);
        m_note.setRewrapsToFit(true);
        m_note.setCaption(text);
    } else if (m_note.Caption() == m_shownNote) {
        m_note.setCaption(QString());
        m_note.setBackStyle(0);
        m_note.setRewrapsToFit(false);
        m_note.setBoundsTwips(noteLeft, lineTop, lineWidth, lineHeight);
    }
    m_shownNote = text;
}

} // namespace tonvale
