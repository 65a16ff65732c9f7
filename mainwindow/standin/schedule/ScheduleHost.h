// Stand-in until the schedule folder provides this interface: what the record panel and the
// automatic triggers ask of the main window.
#pragma once

#include <QString>

namespace tonvale {

class ScheduleHost {
public:
    virtual ~ScheduleHost() = default;
    virtual void setScheduleLabels(const QString& label5, const QString& label6) = 0;
    virtual void setAlarmTimerEnabled(bool enabled) = 0;
    virtual void setStopTimerEnabled(bool enabled) = 0;
    virtual void showRecordButtonPicture(const QString& resourceName) = 0;
    virtual void pressCommand3() = 0;
    virtual void pressCommand4() = 0;
};

} // namespace tonvale
