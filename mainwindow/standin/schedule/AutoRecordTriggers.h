// Stand-in until the schedule folder provides the automatic triggers.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/MainWindowState.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"

namespace tonvale {

class AutoRecordTriggers {
public:
    AutoRecordTriggers(MainWindowState&, AppModule&, Form2&, ScheduleHost&) { }
    void Timer2_Timer() { }
    void Timer3_Timer() { }
};

} // namespace tonvale
