// What one mouse move over a held skin button costs in the real main window (offscreen): the
// move event through the control to the form's handler, a new "~rs" file written, decoded and
// deleted, PaintPicture, the new shape of the button, and the repaint. Each repetition is 1000
// moves; move_median_ms is the median single move (goal: under 1 ms, so that a drag never drops
// a frame).
#include "mainwindow/ShapedForm.h"

#include "forms/Screen.h"
#include "forms/ScriptedPrompts.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using tonvale::GlassPaneButton;

QWidget* target(const GlassPaneButton& button)
{
    QWidget* child = button.surface()->childAt(QPoint(27, 27));
    return child ? child : button.surface();
}

void send(const GlassPaneButton& button, QEvent::Type type, QPoint at, Qt::MouseButton changed, Qt::MouseButtons held)
{
    QWidget* widget = target(button);
    const QPoint local = widget->mapFrom(button.surface(), at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), changed, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

void PaintOnMove(benchmark::State& state)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
    auto audio = tv::mci::useSimulatedAudio();
    tv::forms::ScriptedPrompts prompts;
    tv::forms::Form::setLastFormUnloadedHandler([] {});
    {
        tonvale::ShapedForm form;
        form.Load();
        form.Show();
        QApplication::processEvents();
        GlassPaneButton& play = form.GlassPlay;

        send(play, QEvent::MouseButtonPress, { 27, 27 }, Qt::LeftButton, Qt::LeftButton);
        send(play, QEvent::MouseMove, { 80, 27 }, Qt::NoButton, Qt::LeftButton);
        const bool leaves = form.state.buttons.iPlayState == tonvale::Released;
        send(play, QEvent::MouseMove, { 27, 27 }, Qt::NoButton, Qt::LeftButton);
        if (!leaves || form.state.buttons.iPlayState != tonvale::Pressed) {
            state.SkipWithError("moves do not reach GlassPlay's handler");
        } else {
            std::vector<double> moves;
            moves.reserve(std::size_t(state.max_iterations));
            int step = 0;
            for (auto _ : state) {
                const auto begun = std::chrono::steady_clock::now();
                send(play, QEvent::MouseMove, { 20 + step++ % 15, 27 }, Qt::NoButton, Qt::LeftButton);
                QApplication::processEvents();
                moves.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
            }
            state.counters["move_median_ms"] = percentile(moves, 0.5);
            state.counters["move_p99_ms"] = percentile(moves, 0.99);
            if (!QDir(temp.path()).entryList({ QStringLiteral("~rs*") }, QDir::Files | QDir::Hidden).isEmpty())
                state.SkipWithError("a \"~rs\" file was left behind");
        }
        // Released off the button, so that the release plays nothing.
        send(play, QEvent::MouseMove, { 80, 27 }, Qt::NoButton, Qt::LeftButton);
        send(play, QEvent::MouseButtonRelease, { 80, 27 }, Qt::LeftButton, Qt::NoButton);
        for (tv::forms::Form* loaded : tv::forms::Forms())
            loaded->Unload();
    }
    tv::forms::Form::setLastFormUnloadedHandler(nullptr);
    tv::forms::Screen::setTwipsPerPixelForTesting(0, 0);
    qunsetenv("TMPDIR");
}
BENCHMARK(PaintOnMove)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
