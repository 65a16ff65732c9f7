/*
 * Reads environment variables and, as they ask, puts simulated audio, a shifted clock and
 * self-answering prompts in place of the usual ones. prepare installs these, and shown then starts
 * logging changes in the main window; the constructor makes the log first, so that both can report
 * to it. The clock source, the state watch and the prompts call back into this object, so the
 * destructor detaches them.
 */
#include "mainwindow/TestSwitches.h"

#include "mainwindow/ShapedForm.h"

#include "forms/PromptService.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"
#include "system/Clock.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>

namespace tonvale {

// ShippedProgram.cpp defines the same function, so a program links one of the two, and that choice
// decides whether the switches exist.
std::unique_ptr<ProgramSeam> makeProgramSeam()
{
    return std::make_unique<TestSwitches>();
}

TestSwitches::TestSwitches()
{
    if (const QString path = qEnvironmentVariable("TONVALE_STATE_FILE"); !path.isEmpty())
        m_log = std::make_unique<StateLog>(path);
}

TestSwitches::~TestSwitches()
{
    // A valid timer means that prepare set the clock source, whose lambda reads this object.
    if (m_clockSince.isValid())
        tv::sys::Clock::setSource({});
    QObject::disconnect(m_stateWatch);
    if (m_prompts)
        tv::forms::PromptService::setCurrent(nullptr);
}

void TestSwitches::report(const QString& line)
{
    if (m_log)
        m_log->write(line);
}

void TestSwitches::prepare()
{
    if (qEnvironmentVariable("TONVALE_AUDIO") == QLatin1String("simulated")) {
        m_simulated = tv::mci::useSimulatedAudio();
        m_simulatedSince.start();
        QObject::connect(&m_simulatedClock, &QTimer::timeout, [this] {
            // Catches up with real time instead of adding a fixed 20 ms: with the simulation at 40
            // ms and a tick arriving at 75, it advances by 35.
            const auto target = std::chrono::milliseconds(m_simulatedSince.elapsed());
            if (target > m_simulated->now())
                m_simulated->advance(target - m_simulated->now());
        });
        m_simulatedClock.start(20);
    } else {
        tv::mci::useRealAudio();
    }

    // An unset or malformed value gives an invalid QTime and leaves the clock alone. With 7:59:55,
    // the clock reads 8:00:00 five seconds later.
    if (const QTime start = QTime::fromString(qEnvironmentVariable("TONVALE_CLOCK_START"), QStringLiteral("H:mm:ss"));
        start.isValid()) {
        const QDateTime startedAt(QDate::currentDate(), start);
        m_clockSince.start();
        tv::sys::Clock::setSource([this, startedAt] { return startedAt.addMSecs(m_clockSince.elapsed()); });
    }

    if (qEnvironmentVariableIsSet("TONVALE_SAVE_AS")) {
        const QString answer = qEnvironmentVariable("TONVALE_SAVE_AS");
        m_prompts = std::make_unique<AnsweringPrompts>(
            answer == QLatin1String("cancel") ? QString() : answer, [this](const QString& line) { report(line); },
            qEnvironmentVariable("TONVALE_HOLD_BOXES_UNTIL"));
        tv::forms::PromptService::setCurrent(m_prompts.get());
    }
}

void TestSwitches::shown(ShapedForm& mainWindow)
{
    if (!m_log)
        return;
    report(QStringLiteral("window %1").arg(mainWindow.winId()));
    // Every change the log reports is made by the GUI thread while it handles an event, so a
    // look each time its loop is about to sleep sees all of them at once and costs no wake-up
    // of its own; a poll would add its own wake-ups to every benchmark of this program.
    m_stateWatch
        = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &mainWindow,
            [this, &mainWindow, recordState = std::int16_t(0), label1 = QString(), label2 = QString(),
                label6 = QString()]() mutable {
                // The captured copies hold what was last reported. They start at 0 and empty, so a
                // caption that is already set is written at the first look.
                if (mainWindow.state.cycle.iRecordState != recordState) {
                    recordState = mainWindow.state.cycle.iRecordState;
                    // The time goes out before the state line, so a reader that sees the new state
                    // already has it.
                    if (recordState == RecordingState::Recording)
                        report(QStringLiteral("started %1").arg(QDateTime::currentMSecsSinceEpoch()));
                    report(QStringLiteral("iRecordState %1").arg(recordState));
                }
                if (mainWindow.Label1.Caption() != label1) {
                    label1 = mainWindow.Label1.Caption();
                    report(QStringLiteral("Label1 %1").arg(label1));
                }
                if (mainWindow.Label2.Caption() != label2) {
                    label2 = mainWindow.Label2.Caption();
                    report(QStringLiteral("Label2 %1").arg(label2));
                }
                if (mainWindow.Label6.Caption() != label6) {
                    label6 = mainWindow.Label6.Caption();
                    report(QStringLiteral("Label6 %1").arg(label6));
                }
            });
}

} // namespace tonvale
