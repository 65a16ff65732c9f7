// The five-blit colour replacement on a picture-box-sized image against a plain loop over the
// pixels; prints how many times slower the blits are. Each iteration swaps the two colours back
// and forth so that both versions always find pixels to replace.
#include "ColourReplacement.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <map>
#include <string>

using namespace tv::gdi;

namespace {

// Times three treatments of an 825 x 825 picture: replacing a colour by blits through a device
// context, replacing it by a scan-line loop, and building a region from a mask colour. Each
// benchmark makes its own testImage, so none sees pixels another has changed. RatioReporter keeps
// the times while the library prints them, and main divides the two replacement times once all
// runs are over.
constexpr int side = 825;
constexpr COLORREF first = RGB(190, 190, 190);
constexpr COLORREF second = RGB(255, 0, 128);

QImage testImage()
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(190, 190, 190));
    QPainter painter(&image);
    painter.setBrush(QColor(30, 90, 200));
    painter.drawEllipse(100, 100, 600, 600);
    return image;
}

void replaceByLoop(QImage& image, COLORREF from, COLORREF to)
{
    // A COLORREF holds red in its low byte and a QRgb holds it in bits 16 to 23, so the channels
    // are taken apart and put together again: second is 0x8000FF as a COLORREF and 0xFFFF0080 as a
    // QRgb.
    const QRgb fromRgb = qRgb(GetRValue(from), GetGValue(from), GetBValue(from));
    const QRgb toRgb = qRgb(GetRValue(to), GetGValue(to), GetBValue(to));
    for (int y = 0; y < image.height(); ++y) {
        // The cast holds for 32-bit formats only, such as the RGB32 of testImage.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The top byte of an RGB32 pixel carries no colour, so it is left out of the
            // comparison.
            if ((row[x] & 0xFFFFFF) == (fromRgb & 0xFFFFFF))
                row[x] = toRgb;
        }
    }
}

void FiveBlits(benchmark::State& state)
{
    QImage image = testImage();
    const HDC dc = CreateDCForImage(&image);
    bool forward = true;
    for (auto _ : state) {
        blits::maskReplaceColor(dc, side, side, forward ? first : second, forward ? second : first);
        forward = !forward;
    }
    // The DC was made from the address of image, so it goes while image still exists.
    DeleteDC(dc);
}

void PixelLoop(benchmark::State& state)
{
    QImage image = testImage();
    bool forward = true;
    for (auto _ : state) {
        replaceByLoop(image, forward ? first : second, forward ? second : first);
        benchmark::DoNotOptimize(image.constBits());
        forward = !forward;
    }
}

// The cut-out shape of a control of the same size, for comparison.
void MaskRegion(benchmark::State& state)
{
    const QImage image = testImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(regionFromMask(image, first));
}

BENCHMARK(FiveBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(PixelLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskRegion)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keyed by name: a later run with the same name replaces the earlier time.
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A command-line filter can leave either benchmark out. count comes first because operator[]
    // would insert a missing name with time 0. Both times are in milliseconds, so the quotient has
    // no unit.
    if (reporter.times.count("FiveBlits") && reporter.times.count("PixelLoop") && reporter.times["PixelLoop"] > 0)
        std::printf("five blits / pixel loop: %.2f\n", reporter.times["FiveBlits"] / reporter.times["PixelLoop"]);
    benchmark::Shutdown();
    return 0;
}
