// A schedule host for tests that drive the record panel without a main window: every call it
// gets is let go.
#pragma once

#include "schedule/ScheduleHost.h"

#include <QString>

namespace tonvale::test {

class QuietScheduleHost : public ScheduleHost {
public:
    void setScheduleLabels(const QString&, const QString&) override { }
    void setAlarmTimerEnabled(bool) override { }
    void setStopTimerEnabled(bool) override { }
    void showRecordButtonPicture(const QString&) override { }
    void pressCommand3() override { }
    void pressCommand4() override { }
};

} // namespace tonvale::test
