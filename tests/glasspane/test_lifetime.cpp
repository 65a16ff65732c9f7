// The control outliving its window: after the host's container (or the surface itself) is
// destroyed, every member still answers through dispatch (the getters with their defaults), the
// deferred refresh does not touch a dead widget, and nothing crashes.
#include "ControlHost.h"

#include "base/Result.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace glasspane::testing;
using tv::com::Variant;

namespace {

constexpr tv::com::DISPID kAppearance = 0x68030026;
constexpr tv::com::DISPID kScaleX = 0x6003003C;
constexpr tv::com::HResult kObjectRequired { 0x800A01A8u };

void processEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

tv::com::HResult codeOf(const tv::base::Result<Variant, tv::com::HResult>& result)
{
    return result ? tv::com::S_OK : result.error();
}

struct Teardown {
    const char* what;
    bool deleteSurface; // else the container goes, taking the surface with it unless it is rescued
    std::int16_t appearance; // what Appearance reads afterwards
    tv::com::HResult paint; // what PaintPicture gives afterwards
};

class AfterTeardown : public ::testing::TestWithParam<Teardown> { };

TEST_P(AfterTeardown, MembersAnswerAndTheDeferredRefreshIsHarmless)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    auto* container = new QWidget(&host.container);
    auto site = std::make_shared<TestSite>(container);
    site->surface = host.surface();
    ASSERT_EQ(host.control->SetSite(site), tv::com::S_OK);
    ASSERT_EQ(host.loadGreyKey(), tv::com::S_OK);
    ASSERT_EQ(host.let(kAppearance, Variant(std::int16_t(0))), tv::com::S_OK);
    ASSERT_TRUE(host.get(kCanvas)); // arms the 1 ms deferred refresh

    if (GetParam().deleteSurface)
        delete host.surface();
    else
        delete container;

    auto appearance = host.get(kAppearance);
    ASSERT_TRUE(appearance) << codeOf(appearance);
    EXPECT_EQ(appearance->toI2().value(), GetParam().appearance);
    processEventsFor(30);
    EXPECT_EQ(host.paint(greyPicture()), GetParam().paint);
    auto scaled = host.call(kScaleX, { Variant(15.0f), Variant(std::int16_t(1)), Variant(std::int16_t(1)) });
    EXPECT_EQ(codeOf(scaled), GetParam().paint);
    tv::com::PropertyBag bag;
    EXPECT_EQ(host.control->Save(bag), GetParam().paint);
    EXPECT_EQ(host.control->SetSite(nullptr), tv::com::S_OK);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, AfterTeardown,
    ::testing::Values(Teardown { "ContainerDestroyed", false, 0, tv::com::S_OK },
        Teardown { "SurfaceDestroyed", true, 1, kObjectRequired }),
    [](const auto& info) { return std::string(info.param.what); });

// Without the surface every property still reads: the surface's and Picture1's as their stored
// defaults, the control's own variables as they were.
TEST(Lifetime, WithoutTheSurfaceGettersGiveTheirDefaults)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    ASSERT_EQ(host.loadGreyKey(), tv::com::S_OK);
    ASSERT_EQ(host.let(kMoveStyle, Variant(std::int32_t(2))), tv::com::S_OK);
    ASSERT_EQ(host.let(kMoveable, Variant(true)), tv::com::S_OK);
    delete host.surface();

    const std::pair<tv::com::DISPID, Variant> expected[] {
        { kTransparentColor, Variant(std::int32_t(0x8000000F)) },
        { 0x6803001A, Variant(std::int32_t(0x80000012)) }, // ForeColor
        { 0x68030022, Variant(true) }, // ClipControls
        { 0x68030021, Variant(std::int16_t(13)) }, // DrawMode
        { 0x6803001C, Variant(std::int16_t(1)) }, // FillStyle
        { 0x68030014, Variant(9060.0f) }, // ScaleHeight
        { 0x68030010, Variant(8145.0f) }, // ScaleWidth
        { kScaleMode, Variant(std::int16_t(1)) },
        { 0x6803000B, Variant(std::int16_t(50)) }, // LinkTimeout
        { kMoveStyle, Variant(std::int32_t(2)) },
        { kMoveable, Variant(true) },
    };
    for (const auto& [id, value] : expected) {
        auto got = host.get(id);
        ASSERT_TRUE(got) << std::hex << id << ": " << codeOf(got);
        EXPECT_EQ(got->type(), value.type()) << std::hex << id;
        EXPECT_TRUE(got->sameValue(value)) << std::hex << id << ": " << *got;
    }
}

TEST(Lifetime, ARescuedSurfaceKeepsItsImageAndSitesAgain)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    auto* container = new QWidget(&host.container);
    ASSERT_EQ(host.control->SetSite(std::make_shared<TestSite>(container)), tv::com::S_OK);
    ASSERT_EQ(host.loadGreyKey(), tv::com::S_OK);
    ASSERT_EQ(host.paint(greyPicture()), tv::com::S_OK);
    delete container;
    ASSERT_NE(host.surface(), nullptr);
    EXPECT_EQ(host.surface()->parentWidget(), nullptr);
    EXPECT_TRUE(host.surface()->isHidden());
    auto image = host.get(kImage);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->toPicture().value()->image().pixel(15, 15), qRgb(255, 0, 0));

    auto site = std::make_shared<TestSite>(&host.container);
    ASSERT_EQ(host.control->SetSite(site), tv::com::S_OK);
    EXPECT_EQ(host.surface()->parentWidget(), &host.container);
}

} // namespace
