// What a skin button costs per paint: decoding a small GIF from its bytes and painting it at
// natural size into a hidden 55 x 55 picture box, as every press, move and release does.
#include "forms/Form.h"
#include "forms/PictureBox.h"
#include "forms/Resources.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QByteArray buttonGif()
{
    QImage image(50, 48, QImage::Format_Indexed8);
    image.setColorTable({ qRgba(190, 190, 190, 0), qRgb(0, 128, 0), qRgb(0, 64, 0) });
    image.fill(0);
    for (int y = 4; y < 44; ++y)
        for (int x = 5; x < 45; ++x)
            image.setPixel(x, y, (x - 25) * (x - 25) + (y - 24) * (y - 24) < 400 ? 1 + (x + y) % 2 : 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "GIF");
    if (bytes.isEmpty()) // a Qt built without GIF writing: PNG costs about the same to decode
        image.save(&buffer, "PNG");
    return bytes;
}

void DecodeAndPaint(benchmark::State& state)
{
    const QByteArray bytes = buttonGif();
    tv::forms::Form form;
    tv::forms::PictureBox box(&form);
    box.setBoundsTwips(0, 0, 825, 825);
    box.setBackColor(tv::forms::RGB(190, 190, 190));
    for (auto _ : state) {
        auto picture = tv::forms::pictureFromBytes(bytes);
        box.PaintPicture(*picture, 0, 0);
        benchmark::DoNotOptimize(box.image().constBits());
    }
}
BENCHMARK(DecodeAndPaint);

void PaintOnly(benchmark::State& state)
{
    const auto picture = *tv::forms::pictureFromBytes(buttonGif());
    tv::forms::Form form;
    tv::forms::PictureBox box(&form);
    box.setBoundsTwips(0, 0, 825, 825);
    for (auto _ : state) {
        box.PaintPicture(picture, 0, 0);
        benchmark::DoNotOptimize(box.image().constBits());
    }
}
BENCHMARK(PaintOnly);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
