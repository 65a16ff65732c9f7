// The seam of the test-only program tonvale-testable, which desktop tests and benchmarks start.
// Switches from the environment, each inactive unless set:
//   TONVALE_AUDIO=simulated   the simulated sound back end, its time following the real clock,
//                             instead of ALSA.
//   TONVALE_SAVE_AS=<path>    message boxes answer with their first button and every file dialog
//                             answers <path>; the value "cancel" cancels every dialog.
//   TONVALE_HOLD_BOXES_UNTIL=<path>  with TONVALE_SAVE_AS, each message box stays up until <path>
//                             exists.
//   TONVALE_CLOCK_START=<h:mm:ss>  the clock starts at that time of today and runs at the real
//                             clock's pace, so a schedule can be set to fire seconds later.
//   TONVALE_STATE_FILE=<path> appends one line per event: "window <X window id>" once shown,
//                             "iRecordState <n>" (after "started <ms since the epoch>" when it
//                             becomes 2), "Label1 <caption>" and "Label6 <caption>" on every change,
//                             and "message ..." / "dialog ..." for prompts answered by the above.
#pragma once

#include "mainwindow/AnsweringPrompts.h"
#include "mainwindow/ProgramSeam.h"
#include "mainwindow/StateLog.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <memory>

namespace tv::mci {
class SimulatedAudio;
}

namespace tonvale {

class TestSwitches : public ProgramSeam {
public:
    TestSwitches();
    ~TestSwitches() override;

    void prepare() override;
    void shown(ShapedForm& mainWindow) override;

private:
    void report(const QString& line);

    std::shared_ptr<tv::mci::SimulatedAudio> m_simulated;
    QTimer m_simulatedClock;
    QElapsedTimer m_simulatedSince;
    QElapsedTimer m_clockSince;
    std::unique_ptr<StateLog> m_log;
    std::unique_ptr<AnsweringPrompts> m_prompts;
    QMetaObject::Connection m_stateWatch;
};

} // namespace tonvale
