// What the record panel and the automatic triggers ask of the main window: its schedule labels,
// its playback figures, its alarm and stop timers, the record button's picture and its hidden
// playback-stop buttons.
#pragma once

#include <QString>

namespace tonvale {

class ScheduleHost {
public:
    virtual ~ScheduleHost() = default;

    // The main window's Label5 and Label6.
    virtual void setScheduleLabels(const QString& label5, const QString& label6) = 0;
    // Width in pixels of Label6, where a saved file's name must fit.
    virtual int scheduleLabelWidth() const { return 49; }
    // Label1 and Label2, the last playback's length and size, which no longer describe what the
    // window is doing once an unattended recording starts.
    virtual void clearPlaybackFigures() { }
    // Timer2 (the alarm) and Timer3 (the stop of an automatic recording).
    virtual void setAlarmTimerEnabled(bool enabled) = 0;
    virtual void setStopTimerEnabled(bool enabled) = 0;
    // "recordbuttonup", "recordbuttondown" or "recordbuttonrecording".
    virtual void showRecordButtonPicture(const QString& resourceName) = 0;
    // Command3 stops whatever plays; Command4 stops the playback of the panel's file only.
    virtual void pressCommand3() = 0;
    virtual void pressCommand4() = 0;
};

} // namespace tonvale
