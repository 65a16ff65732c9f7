// Costs on the host's paint path: a late-bound call by DISPID, and reading and writing a skin
// button's stored property block.
#include "com/DispatchTable.h"
#include "com/PropertyBlock.h"

#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tv::com;

namespace {

// Times three things separately: a call by DISPID through Target's table, PropertyBlock::read and
// PropertyBlock::write. Target's one method only counts the call and returns an empty Variant, so
// the first benchmark measures argument building and dispatch, not painting. buttonBlock turns one
// property bag into bytes, which the read benchmark parses on each pass and the write benchmark
// parses once, before its loop, to get the bag it writes.
class Target : public TableDispatch<Target> {
public:
    int painted { 0 };

protected:
    const DispatchTable<Target>& dispatchTable() const override
    {
        using T = DispatchTable<Target>;
        // Built on the first call and shared by every Target, which is why the handler takes the
        // object as a parameter and captures nothing.
        static const T table { T::method(
            u"PaintPicture"_qs, 0x60030043, 3, 10, [](Target& t, std::span<Variant>) -> T::Result {
                ++t.painted;
                return Variant();
            }) };
        return table;
    }
};

QByteArray buttonBlock()
{
    QImage image(50, 48, QImage::Format_RGB32);
    image.fill(qRgb(190, 190, 190));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PropertyBag bag;
    bag.store(u"_extentx"_qs, Variant(1455));
    bag.store(u"_extenty"_qs, Variant(1455));
    // 190 is 0xBE, so this is the grey that fills the image above.
    bag.store(u"transparentcolor"_qs, Variant(0x00BEBEBEu));
    bag.store(u"font"_qs, Variant(tv::gdi::Font {}));
    bag.store(u"forecolor"_qs, Variant(0x80000008u));
    bag.store(u"picture"_qs,
        Variant(
            tv::gdi::PicturePtr(std::make_shared<const tv::gdi::Picture>(image, png, tv::gdi::Picture::Kind::Png))));
    bag.store(u"scaleheight"_qs, Variant(825.0f));
    bag.store(u"scalewidth"_qs, Variant(825.0f));
    return PropertyBlock::write(bag).value();
}

void InvokeByDispid(benchmark::State& state)
{
    auto target = std::make_shared<Target>();
    auto picture = std::make_shared<const tv::gdi::Picture>(
        QImage(50, 48, QImage::Format_RGB32), QByteArray(), tv::gdi::Picture::Kind::Gif);
    for (auto _ : state) {
        // Built anew for each call, so the cost of making the three Variants is part of the
        // measured time.
        Variant args[] = { Variant(tv::gdi::PicturePtr(picture)), Variant(0.0f), Variant(0.0f) };
        benchmark::DoNotOptimize(target->Invoke(0x60030043, DISPATCH_METHOD, args, nullptr, nullptr));
    }
}
BENCHMARK(InvokeByDispid);

void ReadButtonBlock(benchmark::State& state)
{
    // Prepared before the loop, so the PNG encoding is not timed.
    QByteArray block = buttonBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyBlock::read(block));
}
BENCHMARK(ReadButtonBlock);

void WriteButtonBlock(benchmark::State& state)
{
    PropertyBag bag = PropertyBlock::read(buttonBlock()).properties;
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyBlock::write(bag));
}
BENCHMARK(WriteButtonBlock);

} // namespace

BENCHMARK_MAIN();
