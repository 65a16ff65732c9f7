// Time from starting `xdotool key --delay 0 ctrl+alt+r` to the WM_HOTKEY message in our window, median of
// 20, beside the median time xdotool needs to start and exit with no key at all. Needs an X
// server: TONVALE_TEST_DISPLAY or DISPLAY.
#include "system/HotKey.h"
#include "system/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tv::sys;

namespace {

bool delivered = false;

LRESULT procedure(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_HOTKEY)
        delivered = true;
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* display = std::getenv("TONVALE_TEST_DISPLAY"))
        qputenv("DISPLAY", display);
    if (qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "no X server: set TONVALE_TEST_DISPLAY or DISPLAY\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    HWND hwnd = hwndFor(&window);
    SetWindowLongA(hwnd, GWL_WNDPROC, &procedure);
    if (!RegisterHotKey(hwnd, 0, MOD_CONTROL | MOD_ALT, 'R')) {
        std::fprintf(stderr, "RegisterHotKey failed: %s\n", toString(lastHotKeyError()).c_str());
        return 1;
    }

    constexpr int rounds = 20;
    std::vector<double> toMessage;
    std::vector<double> startAndExit;
    for (int i = 0; i < rounds; ++i) {
        delivered = false;
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        // Without --delay 0 the figure would be mostly xdotool waiting between the chord's keys.
        process.start("xdotool", { "key", "--delay", "0", "ctrl+alt+r" });
        while (!delivered && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!delivered) {
            std::fprintf(stderr, "no WM_HOTKEY within 5 s\n");
            return 1;
        }
        toMessage.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        process.waitForFinished();

        QProcess baseline;
        clock.restart();
        baseline.start("xdotool", { "getmouselocation" });
        baseline.waitForFinished();
        startAndExit.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    UnregisterHotKey(hwnd, 0);
    std::printf("xdotool key to WM_HOTKEY: median %.2f ms of %d\n", median(toMessage), rounds);
    std::printf("xdotool start to exit, no key: median %.2f ms of %d\n", median(startAndExit), rounds);
    return 0;
}
