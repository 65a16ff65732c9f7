// The two timers that carry out an armed schedule: Timer2 starts the automatic recording once the
// wait has passed, Timer3 stops it after the duration and saves it into the panel's Text8. Both
// compare whole elapsed seconds of the clock, so a late or missed tick only delays the action: after
// a suspend past the start the first tick fires. The schedule lives only in this process, so one
// that falls due while the machine is off (or the program closed) never fires.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/MciReplies.h"
#include "recorder/PlaybackState.h"
#include "recorder/RecordingState.h"
#include "schedule/EarlyStop.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tonvale {

class AutoRecordTriggers {
public:
    // `panel` gives the record panel, made when first asked for.
    AutoRecordTriggers(RecordingState& state, MciReplies& replies, const PlaybackState& playback, AppModule& module,
        std::function<Form2&()> panel, ScheduleHost& host);

    void Timer2_Timer();
    void Timer3_Timer();

    // Where a recording goes when its target cannot be written: a new name in the first of these
    // folders that takes it. By default the home folder, then the temporary folder.
    void setRescueFolders(const QStringList& folders) { m_rescueFolders = folders; }
    static QString rescueFileName(const QString& folder, const QDateTime& stamp);
    // "Saved <name> (<length>)"
    static QString savedText(const QString& name, const QString& length);
    // The length under the saved name in the window's narrow label: "(20.0 sec)" where that fits
    // `width`, else the first shorter form that does ("20.0 sec", "20 sec", "0:20", "1:00:00").
    static QString savedLengthLine(double milliseconds, const QFontMetrics& metrics, int width);

private:
    // The stop of an automatic recording: saved into the panel's file, the window and the desktop
    // told, and an input that had stopped early told once.
    void finishAutomaticRecording();
    void tellSaved(double milliseconds, const std::optional<EarlyStop>& early);
    // Saves the stopped capture into gsAutoRecFile or, failing that, into a rescue file; then
    // `rescued` is the message that says why and where. False when no file could take it (said at
    // once); the capture then stays open.
    bool saveAutomaticRecording(QString& rescued);

    RecordingState& m_state;
    MciReplies& m_replies;
    const PlaybackState& m_playback;
    AppModule& m_module;
    std::function<Form2&()> m_panel;
    ScheduleHost& m_host;
    QStringList m_rescueFolders;
};

} // namespace tonvale
