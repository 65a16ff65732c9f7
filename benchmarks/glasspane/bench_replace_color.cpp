// ReplaceColor's five blits on an 825 x 825 inner image against the plain loop over every pixel
// that they replace; the last benchmark times both in one run and reports their ratio.
#include "glasspane/InnerPictureBox.h"
#include "glasspane/Module1.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Compares MaskReplaceColor on a picture box with a per-pixel loop on a bare QImage, both starting
// from sampleImage. Every iteration turns grey into blue and back again; the sample holds no blue
// of its own, so the next iteration finds the same grey pixels to replace. Since that makes two
// replacements per iteration, the item counts and averages use twice the iteration count.
constexpr int kSide = 825;
constexpr std::int32_t kGrey = 0xBEBEBE;
// Red is in the low byte here, so 0xFF0000 is the blue that the loop writes as qRgb(0, 0, 255).
constexpr std::int32_t kBlue = 0xFF0000;

QImage sampleImage()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(QColor(190, 190, 190));
    QPainter painter(&image);
    painter.fillRect(100, 100, 400, 300, Qt::red);
    painter.drawEllipse(200, 300, 500, 400);
    return image;
}

// The control the blits work on, sized kSide x kSide; the constructor ends with reset, so a new
// Box already shows the sample image.
struct Box {
    Box()
        : box(nullptr)
    {
        box.setScaleMode(tv::forms::vbPixels);
        box.fitTo(QRect(0, 0, kSide, kSide));
        reset();
    }
    void reset()
    {
        const QImage image = sampleImage();
        auto picture = std::make_shared<tv::gdi::Picture>(image, QByteArray(), tv::gdi::Picture::Kind::Bitmap);
        box.PaintPicture(picture, 0, 0);
    }
    glasspane::InnerPictureBox box;
};

// The obvious alternative: test and write every pixel.
void replaceByLoop(QImage& image, QRgb from, QRgb to)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Only the low 24 bits are compared, because the top byte of an RGB32 pixel is not part of
        // its colour.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (from & 0xFFFFFF))
                line[x] = to;
    }
}

void FiveBlits(benchmark::State& state)
{
    Box box;
    for (auto _ : state) {
        glasspane::MaskReplaceColor(box.box, kGrey, kBlue);
        glasspane::MaskReplaceColor(box.box, kBlue, kGrey);
    }
    // Items per second thus count single replacements, while the time per iteration is for the
    // pair.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(FiveBlits)->Unit(benchmark::kMillisecond);

void PixelLoop(benchmark::State& state)
{
    QImage image = sampleImage();
    for (auto _ : state) {
        replaceByLoop(image, qRgb(190, 190, 190), qRgb(0, 0, 255));
        replaceByLoop(image, qRgb(0, 0, 255), qRgb(190, 190, 190));
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(PixelLoop)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, so that the ratio sees the same machine state.
void BlitsOverLoopRatio(benchmark::State& state)
{
    Box box;
    QImage image = sampleImage();
    // Summed apart, because the library's own time covers both halves of an iteration together.
    std::chrono::nanoseconds blits {}, loop {};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        glasspane::MaskReplaceColor(box.box, kGrey, kBlue);
        glasspane::MaskReplaceColor(box.box, kBlue, kGrey);
        auto middle = std::chrono::steady_clock::now();
        replaceByLoop(image, qRgb(190, 190, 190), qRgb(0, 0, 255));
        replaceByLoop(image, qRgb(0, 0, 255), qRgb(190, 190, 190));
        auto end = std::chrono::steady_clock::now();
        blits += middle - start;
        loop += end - middle;
    }
    // The mean for one replacement: 60 ms over 10 iterations gives 60 / 20 = 3 ms.
    state.counters["blits_ms"]
        = std::chrono::duration<double, std::milli>(blits).count() / double(2 * state.iterations());
    state.counters["loop_ms"]
        = std::chrono::duration<double, std::milli>(loop).count() / double(2 * state.iterations());
    // A ratio of the totals, not a mean of ratios per iteration, so slow iterations weigh more.
    // The factor of two cancels out.
    state.counters["blits_over_loop"] = double(blits.count()) / double(loop.count());
}
BENCHMARK(BlitsOverLoopRatio)->Unit(benchmark::kMillisecond);

} // namespace
