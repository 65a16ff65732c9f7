// The Tonvale program: the main window ShapedForm is loaded and shown; the program ends when the
// last form unloads.
//
// Switches for driving the real program in tests, never active unless set:
//   TONVALE_AUDIO=simulated   the simulated sound back end, its time following the real clock,
//                             instead of ALSA.
//   TONVALE_SAVE_AS=<path>    message boxes confirm themselves and every file dialog answers
//                             <path>; the value "cancel" cancels every dialog.
//   TONVALE_STATE_FILE=<path> appends one line per event: "window <X window id>" once shown,
//                             "iRecordState <n>", "Label1 <caption>" and "Label6 <caption>"
//                             (the armed start time) on every change, and
//                             "message ..." / "dialog ..." for prompts answered by the above.
#include "desktop/CommandLine.h"
#include "desktop/DesktopSession.h"
#include "mainwindow/AnsweringPrompts.h"
#include "mainwindow/ShapedForm.h"

#include "forms/PromptService.h"
#include "forms/Runtime.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <memory>

namespace {

class StateLog {
public:
    explicit StateLog(const QString& path)
        : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
    }
    void write(const QString& line)
    {
        if (m_file.isOpen())
            m_file.write((line + u'\n').toUtf8());
    }

private:
    QFile m_file;
};

} // namespace

int main(int argc, char** argv)
{
    tonvale::CommandLine commandLine;
    if (const auto status = commandLine.handle(argc, argv))
        return *status;

    tv::forms::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonvale"));
    QApplication::setQuitOnLastWindowClosed(false);

    std::shared_ptr<tv::mci::SimulatedAudio> simulated;
    QTimer simulatedClock;
    QElapsedTimer simulatedSince;
    if (qEnvironmentVariable("TONVALE_AUDIO") == QLatin1String("simulated")) {
        simulated = tv::mci::useSimulatedAudio();
        simulatedSince.start();
        QObject::connect(&simulatedClock, &QTimer::timeout, [&] {
            const auto target = std::chrono::milliseconds(simulatedSince.elapsed());
            if (target > simulated->now())
                simulated->advance(target - simulated->now());
        });
        simulatedClock.start(20);
    } else {
        tv::mci::useRealAudio();
    }

    std::unique_ptr<StateLog> log;
    if (const QString path = qEnvironmentVariable("TONVALE_STATE_FILE"); !path.isEmpty())
        log = std::make_unique<StateLog>(path);
    const auto report = [&](const QString& line) {
        if (log)
            log->write(line);
    };

    std::unique_ptr<tonvale::AnsweringPrompts> prompts;
    if (qEnvironmentVariableIsSet("TONVALE_SAVE_AS")) {
        const QString answer = qEnvironmentVariable("TONVALE_SAVE_AS");
        prompts = std::make_unique<tonvale::AnsweringPrompts>(
            answer == QLatin1String("cancel") ? QString() : answer, report);
        tv::forms::PromptService::setCurrent(prompts.get());
    }

    tonvale::ShapedForm mainWindow;
    tonvale::DesktopSession desktop(QDBusConnection::sessionBus(), mainWindow.module, mainWindow.state,
        mainWindow.hotKeys, mainWindow.mp3Conversion);
    desktop.beforeLoad();
    mainWindow.Load();
    mainWindow.Show();
    desktop.afterShow(commandLine.recordAtStart());

    QTimer stateWatch;
    if (log) {
        report(QStringLiteral("window %1").arg(mainWindow.winId()));
        QObject::connect(
            &stateWatch, &QTimer::timeout,
            [&, recordState = std::int16_t(0), label1 = QString(), label6 = QString()]() mutable {
                if (mainWindow.state.iRecordState != recordState) {
                    recordState = mainWindow.state.iRecordState;
                    report(QStringLiteral("iRecordState %1").arg(recordState));
                }
                if (mainWindow.Label1.Caption() != label1) {
                    label1 = mainWindow.Label1.Caption();
                    report(QStringLiteral("Label1 %1").arg(label1));
                }
                if (mainWindow.Label6.Caption() != label6) {
                    label6 = mainWindow.Label6.Caption();
                    report(QStringLiteral("Label6 %1").arg(label6));
                }
            });
        stateWatch.start(20);
    }

    const int result = QApplication::exec();
    tv::forms::PromptService::setCurrent(nullptr);
    return result;
}
