// PaintPicture(picture, 0, 0) on a hosted control with AutoRedraw True: the paint on Picture1,
// ApplyPicture and the new window shape, as the recorder does for every button change.
#include "ControlHost.h"

#include <benchmark/benchmark.h>

namespace {

void PaintPicture50x48(benchmark::State& state)
{
    glasspane::testing::ControlHost host;
    if (!host.loaded() || host.loadGreyKey().failed()) {
        state.SkipWithError("GlassPane.ocx did not load");
        return;
    }
    const tv::gdi::PicturePtr picture = glasspane::testing::greyPicture(50, 48);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.paint(picture));
}
BENCHMARK(PaintPicture50x48)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
