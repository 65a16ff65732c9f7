#include "schedule/AutoRecordTriggers.h"

#include "playback/Playback.h"
#include "recorder/RecordStartFailure.h"
#include "recorder/RecordingCommands.h"
#include "recorder/RecordingCycle.h"
#include "schedule/EarlyStop.h"

#include "forms/App.h"
#include "forms/Files.h"
#include "forms/MsgBox.h"
#include "forms/Runtime.h"
#include "gdi/Font.h"
#include "mci/MciError.h"
#include "system/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace tonvale {

using namespace tv::forms;

AutoRecordTriggers::AutoRecordTriggers(RecordingState& state, MciReplies& replies, const PlaybackState& playback,
    AppModule& module, std::function<Form2&()> panel, ScheduleHost& host)
    : m_state(state)
    , m_replies(replies)
    , m_playback(playback)
    , m_module(module)
    , m_panel(std::move(panel))
    , m_host(host)
{
}

void AutoRecordTriggers::Timer2_Timer()
{
    m_module.glSecondsSinceSet = DateDiff(m_module.gdAlarmSet, Now());
    if (m_module.glSecondsSinceSet < m_module.glSecondsToAlarm)
        return;
    m_host.setAlarmTimerEnabled(false);

    // An automatic recording whose input has died is over: it is saved, and this one may start.
    if (m_state.iRecordState == RecordingState::Recording && m_state.bAutoRecording == True && captureInputStopped())
        finishAutomaticRecording();

    if (m_state.iRecordState == RecordingState::Recording) {
        MsgBox(QStringLiteral("AutoRecord not initiated, as already Recording"), vbExclamation, messageTitle);
        m_host.setScheduleLabels(QString(), QString());
        return;
    }

    m_host.showRecordButtonPicture(QStringLiteral("recordbuttonrecording"));
    if (const std::uint32_t error = startCapture(m_replies); error != 0) {
        // Told like a manual start that fails; the schedule is used up.
        m_host.showRecordButtonPicture(QStringLiteral("recordbuttonup"));
        m_host.setScheduleLabels(QString(), QString());
        reportRecordStartFailure(error);
        return;
    }
    m_state.iRecordState = RecordingState::Recording;
    m_state.bAutoRecording = True;
    m_module.gdAutoRecStart = Now();
    m_host.setStopTimerEnabled(true);
    m_host.clearPlaybackFigures();
    if (m_module.recordingStarted)
        m_module.recordingStarted();
}

void AutoRecordTriggers::Timer3_Timer()
{
    // Real seconds, not the wall clock's: a recording across a daylight-saving change still lasts
    // its duration.
    m_module.glAutoRecElapsed = tv::sys::Clock::elapsedSecondsBetween(m_module.gdAutoRecStart, Now());
    if (m_module.glAutoRecElapsed < m_module.glRecDuration)
        return;
    finishAutomaticRecording();
}

void AutoRecordTriggers::finishAutomaticRecording()
{
    m_host.setScheduleLabels(QString(), QString());
    m_host.setStopTimerEnabled(false);
    m_state.bAutoRecording = False;
    m_host.showRecordButtonPicture(QStringLiteral("recordbuttonup"));
    if (m_playback.sPlayMode == QLatin1String("playing")) {
        sendPlaybackCommand(m_replies, "stop voice1");
        sendPlaybackCommand(m_replies, "close voice1");
    }
    const std::optional<EarlyStop> early = stopCaptureNoticingEarlyStop(m_replies);
    m_module.gsAutoRecFile = m_panel().Text8.Text();
    QString rescued;
    if (!saveAutomaticRecording(rescued))
        return;
    const double milliseconds = capturedMilliseconds();
    sendRecordingCommandAside(
        m_replies, "close capture", m_module.workProgress, QStringLiteral("Removing the recording from the cache"));
    m_state.iRecordState = RecordingState::Idle;
    m_module.gbAutoRecLast = True;
    tellSaved(milliseconds, early);
    // Only now that the recording is over: a stop pressed while the box is up finds nothing left to
    // save, and the status says idle.
    if (!rescued.isEmpty())
        MsgBox(rescued, vbExclamation, messageTitle);
}

QString AutoRecordTriggers::savedText(const QString& name, const QString& length)
{
    return QStringLiteral("Saved %1 (%2)").arg(name, length);
}

QString AutoRecordTriggers::savedLengthLine(double milliseconds, const QFontMetrics& metrics, int width)
{
    const std::int64_t seconds = std::llround(milliseconds / 1000);
    const std::int64_t minutes = seconds / 60;
    const QString clock = minutes < 60 ? QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("%1:%2:%3")
                                             .arg(minutes / 60)
                                             .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString caption = Playback::lengthCaption(milliseconds);
    // A line that does not fit would wrap under the copyright line and be cut.
    for (const QString& line :
        { QLatin1Char('(') + caption + QLatin1Char(')'), caption, QStringLiteral("%1 sec").arg(seconds), clock })
        if (metrics.horizontalAdvance(line) <= width)
            return line;
    return clock;
}

void AutoRecordTriggers::tellSaved(double milliseconds, const std::optional<EarlyStop>& early)
{
    const QString file = m_module.gsAutoRecFile;
    const QString length = Playback::lengthCaption(milliseconds);
    // "Saved" above, the name cut to the label's width and the length below it.
    const QFontMetrics metrics(tv::gdi::Font {}.toQFont());
    const int width = std::max(m_host.scheduleLabelWidth(), 1);
    // The name's beginning says which file it is; the label draws a longer name smaller, and its
    // end is cut only when it would not fit even so.
    QFont smallest = tv::gdi::Font {}.toQFont();
    smallest.setPointSizeF(smallest.pointSizeF() * 0.75);
    const QString name = QFontMetrics(smallest).elidedText(QFileInfo(file).fileName(), Qt::ElideRight, width);
    m_host.setScheduleLabels(QString::fromLatin1(RecordingCycle::savedNote),
        name + QLatin1Char('\n') + savedLengthLine(milliseconds, metrics, width));
    QString body = savedText(file, length);
    if (early)
        body += QStringLiteral(". ") + earlyStopText(*early);
    if (m_module.notify)
        m_module.notify(QStringLiteral("Unattended recording saved"), body);
    if (early)
        MsgBox(earlyStopText(*early), vbExclamation, messageTitle);
}

QString AutoRecordTriggers::rescueFileName(const QString& folder, const QDateTime& stamp)
{
    const QString base
        = QDir(folder).filePath(QStringLiteral("AutoRec-") + stamp.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = base + QStringLiteral(".wav");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1.wav").arg(n);
    return name;
}

bool AutoRecordTriggers::saveAutomaticRecording(QString& rescued)
{
    const QString target = m_module.gsAutoRecFile;
    const std::uint32_t error = saveCaptureAs(m_replies, target, m_module.workProgress);
    if (error == 0)
        return true;

    // Nobody is there to pick another file: keep the sound where it can be written and say where.
    const QString failure = QStringLiteral("The scheduled recording could not be saved as  %1\n\n%2.\n\n")
                                .arg(target, recordingFailureReason(error));
    const QDateTime stamp = Now();
    const QStringList folders
        = m_rescueFolders.isEmpty() ? QStringList { App::HomeFolder(), QDir::tempPath() } : m_rescueFolders;
    for (const QString& folder : folders) {
        const QString rescue = rescueFileName(folder, stamp);
        if (saveCaptureAs(m_replies, rescue, m_module.workProgress) == 0) {
            m_module.gsAutoRecFile = rescue;
            rescued = failure + QStringLiteral("It was saved as  %1 instead.").arg(rescue);
            return true;
        }
    }

    // No folder takes it: the recording stays with the sound device and the stop button saves it
    // through the save dialog like a manual one.
    MsgBox(failure
            + QStringLiteral("No other folder could take it either; it is kept until you save it with the stop "
                             "button."),
        vbExclamation, messageTitle);
    return false;
}

} // namespace tonvale
