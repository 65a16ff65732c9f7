// The Tonvale program: the main window ShapedForm is loaded and shown; once its first frame is on
// the screen the record panel is made, the desktop session is joined and recordings that an
// earlier run left in the cache are offered. The program ends when the last form unloads, or on
// SIGTERM, SIGHUP or SIGINT with status 128 + the signal's number. What differs between the
// shipped program and the test-only one lives behind ProgramSeam.
#include "desktop/CommandLine.h"
#include "desktop/DesktopSession.h"
#include "desktop/UserSettings.h"
#include "mainwindow/FirstFrame.h"
#include "mainwindow/FontConfigurationPreload.h"
#include "mainwindow/LeftRecordingsOffer.h"
#include "mainwindow/ProgramSeam.h"
#include "mainwindow/ShapedForm.h"
#include "mainwindow/SignalPipe.h"

#include "forms/Runtime.h"
#include "mci/Mci.h"
#include "mci/SaveInterruption.h"

#include <QApplication>
#include <QThread>
#include <csignal>
#include <cstdlib>

namespace {

// Qt ends the process with exit() when the X server goes away (a logout, a killed server); the
// recording is then finished in place, so the next start finds a whole WAV in the cache.
void finishRecordingAtExit()
{
    char reply[128];
    tv::mci::mciSendString("stop capture", reply, sizeof reply);
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails like a full disk, instead of killing the program
    // with the recording.
    std::signal(SIGXFSZ, SIG_IGN);

    tonvale::CommandLine commandLine;
    if (const auto status = commandLine.handle(argc, argv))
        return *status;

    tonvale::FontConfigurationPreload fontConfiguration;
    tonvale::DesktopSession::refuseBusOfOurOwn();
    tv::forms::prepareApplication();
    QApplication application(argc, argv);
    fontConfiguration.wait();
    QApplication::setApplicationName(QStringLiteral("Tonvale"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<tonvale::ProgramSeam> seam = tonvale::makeProgramSeam();
    seam->prepare();
    // After the sound service exists, so that this runs before the service's own teardown.
    std::atexit(finishRecordingAtExit);

    tonvale::ShapedForm mainWindow;
    int endingSignal = 0;
    int mainLoopLevel = 0;
    const tonvale::SignalPipe terminations(
        { SIGTERM, SIGHUP, SIGINT },
        [&](int signalNumber) {
            if (endingSignal != 0)
                return;
            endingSignal = signalNumber;
            mainWindow.endKeepingRecording();
            // Inside a modal box or dialog the code that opened it must not go on (a save dialog
            // that returns "cancelled" would discard the kept recording): end here.
            if (QThread::currentThread()->loopLevel() > mainLoopLevel)
                std::exit(128 + signalNumber);
        },
        &tv::mci::interruptSaves);

    tonvale::DesktopSession desktop(tonvale::DesktopSession::sessionBus(), mainWindow.module, mainWindow.state.cycle,
        mainWindow.hotKeys, mainWindow.mp3Conversion);
    desktop.beforeLoad();
    mainWindow.inputMonitor.setWarningThresholds(tonvale::UserSettings::warningThresholds());
    mainWindow.Load();
    tonvale::FirstFrame firstFrame(mainWindow);
    mainWindow.Show();
    seam->shown(mainWindow);

    // Nothing of this shows in the first frame, so the window maps and paints first. The hot keys
    // are in place since the load step; the box for left recordings is drawn over the window.
    tonvale::LeftRecordingsOffer leftRecordings(
        mainWindow.state.cycle.sLastSaveFile, mainWindow.module, mainWindow.CommonDialog1, tonvale::cacheFolderStore());
    const bool recordNow = commandLine.recordAtStart();
    // The record panel is not seen before it is opened: it is made right after the first frame
    // (or at once, should anything ask for it earlier).
    firstFrame.then([&] { mainWindow.form2(); });
    firstFrame.then([&] { desktop.afterShow(recordNow); });
    firstFrame.then([&] { leftRecordings.offer(); });

    mainLoopLevel = 1;
    const int result = tv::forms::Form::runMessageLoop();
    return endingSignal != 0 ? 128 + endingSignal : result;
}
