// Stored properties through the host's property bag: every row survives a save and a load, an
// empty bag gives every default, and a load that fails stops where it failed.
#include "ControlHost.h"

#include "com/PropertyBlock.h"

#include <gtest/gtest.h>

using namespace glasspane::testing;
using tv::com::Variant;

namespace {

struct RowCase {
    const char* name;
    tv::com::DISPID id;
    Variant value;
    bool byReference = false;
};

tv::gdi::PicturePtr g_picture = greyPicture(8, 8);

class RoundTrip : public ::testing::TestWithParam<RowCase> { };

TEST_P(RoundTrip, SaveAndLoadKeepTheValue)
{
    const RowCase& row = GetParam();
    ControlHost first;
    ASSERT_TRUE(first.loaded()) << first.failure.toStdString();
    ASSERT_EQ(first.control->InitNew(), tv::com::S_OK);
    ASSERT_EQ(row.byReference ? first.setRef(row.id, row.value) : first.let(row.id, row.value), tv::com::S_OK);
    tv::com::PropertyBag bag;
    ASSERT_EQ(first.control->Save(bag), tv::com::S_OK);
    EXPECT_TRUE(bag.contains(QString::fromLatin1(row.name))) << row.name << " was not stored";

    ControlHost second;
    ASSERT_EQ(second.load(bag), tv::com::S_OK);
    auto loaded = second.get(row.id);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_TRUE(loaded->sameValue(row.value)) << row.name << ": " << *loaded;
}

Variant i2(int v)
{
    return Variant(std::int16_t(v));
}
Variant i4(std::int64_t v)
{
    return Variant(std::int32_t(v));
}

INSTANTIATE_TEST_SUITE_P(EveryRow, RoundTrip,
    ::testing::Values(RowCase { "Appearance", 0x68030026, i2(0) },
        RowCase { "TransparentColor", 0x68030025, i4(0xBEBEBE) }, RowCase { "BackStyle", 0x68030024, i2(1) },
        RowCase { "BorderStyle", 0x68030023, i2(1) }, RowCase { "ClipControls", 0x68030022, Variant(false) },
        RowCase { "DrawMode", 0x68030021, i2(7) }, RowCase { "DrawStyle", 0x68030020, i2(2) },
        RowCase { "DrawWidth", 0x6803001F, i2(3) }, RowCase { "Enabled", 0x6803001E, Variant(false) },
        RowCase { "FillColor", 0x6803001D, i4(0x123456) }, RowCase { "FillStyle", 0x6803001C, i2(0) },
        RowCase {
            "Font", std::int32_t(0xFFFFFE00), Variant(tv::gdi::Font { QStringLiteral("DejaVu Sans"), 12, 700 }), true },
        RowCase { "FontTransparent", 0x6803001B, Variant(false) }, RowCase { "ForeColor", 0x6803001A, i4(0x80000008) },
        RowCase { "MouseIcon", 0x68030017, Variant(g_picture), true }, RowCase { "MousePointer", 0x68030016, i2(11) },
        RowCase { "Picture", 0x68030015, Variant(g_picture), true },
        RowCase { "ScaleHeight", 0x68030014, Variant(500.0f) }, RowCase { "ScaleLeft", 0x68030013, Variant(10.0f) },
        RowCase { "ScaleMode", 0x68030012, i2(3) }, RowCase { "ScaleTop", 0x68030011, Variant(20.0f) },
        RowCase { "ScaleWidth", 0x68030010, Variant(1000.0f) }, RowCase { "ToolTipText", 0x6803000F, Variant(u"tip") },
        RowCase { "RightToLeft", 0x6803000E, Variant(true) }, RowCase { "WhatsThisHelpID", 0x6803000D, i4(77) },
        RowCase { "OLEDragMode", 0x6803000C, i2(1) }, RowCase { "OLEDropMode", 0x68030004, i2(1) },
        RowCase { "LinkTimeout", 0x6803000B, i2(99) }, RowCase { "LinkTopic", 0x6803000A, Variant(u"topic") },
        RowCase { "LinkItem", 0x68030009, Variant(u"item") }, RowCase { "LinkMode", 0x68030008, i2(3) },
        RowCase { "CurrentX", 0x68030006, Variant(12.5f) }, RowCase { "CurrentY", 0x68030005, Variant(7.25f) },
        RowCase { "AutoRedraw", 0x68030003, Variant(false) }, RowCase { "Moveable", 0x68030001, Variant(true) },
        RowCase { "MoveStyle", 0x68030000, i4(5) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Persistence, WritePropertiesComesFirstAndDefaultsAreNotStored)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    ASSERT_EQ(host.control->InitNew(), tv::com::S_OK);
    // A new instance differs from the stored defaults only where its objects start otherwise.
    tv::com::PropertyBag bag;
    host.site->events.clear();
    ASSERT_EQ(host.control->Save(bag), tv::com::S_OK);
    ASSERT_FALSE(host.site->events.empty());
    EXPECT_EQ(host.site->events.front(), 10);
    for (const auto& entry : bag.entries())
        EXPECT_TRUE(entry.name == u"ForeColor" || entry.name.startsWith(u"Scale")) << entry.name.toStdString();
}

TEST(Persistence, EmptyBagLoadsEveryDefault)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag empty;
    host.site->events.clear();
    ASSERT_EQ(host.load(empty), tv::com::S_OK);
    EXPECT_EQ(host.site->events.front(), 18); // ReadProperties first
    const std::pair<tv::com::DISPID, Variant> defaults[] { { 0x68030026, i2(1) }, { 0x68030025, i4(0x8000000F) },
        { 0x68030024, i2(0) }, { 0x68030023, i2(0) }, { 0x68030021, i2(13) }, { 0x6803001F, i2(1) },
        { 0x6803001C, i2(1) }, { 0x6803001A, i4(0x80000012) }, { 0x68030012, i2(1) }, { 0x6803000B, i2(50) },
        { 0x68030004, i2(0) }, { 0x68030003, Variant(true) }, { 0x68030001, Variant(false) }, { 0x68030000, i4(0) } };
    for (const auto& [id, expected] : defaults) {
        auto value = host.get(id);
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->sameValue(expected)) << std::hex << id << ": " << *value;
    }
    // Twips of the real size, after the design size was applied first.
    EXPECT_EQ(host.get(0x68030010)->toR4().value(), 50 * 15);
    EXPECT_EQ(host.get(0x68030014)->toR4().value(), 48 * 15);
    EXPECT_EQ(host.get(kPicture)->toPicture().value(), nullptr);
}

// A stored block cut inside its picture: the colour before the cut loads, the picture and the
// scale after it take their defaults, and the reader names the fault and where it is.
TEST(Persistence, ABlockCutShortLoadsWhatCameBeforeTheCut)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag stored;
    stored.store(QStringLiteral("TransparentColor"), i4(kGreyColour));
    stored.store(QStringLiteral("Picture"), Variant(greyPicture()));
    stored.store(QStringLiteral("ScaleWidth"), Variant(375.0f));
    const QByteArray block = tv::com::PropertyBlock::write(stored).value();
    const QByteArray cut = block.first(block.size() - 40);
    tv::com::PropertyBlockReadResult read = tv::com::PropertyBlock::read(cut);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->code, tv::com::PropertyBlockError::Code::Truncated);
    EXPECT_GT(read.error->offset, 12u);
    EXPECT_TRUE(read.error->toString().startsWith(u"PROPBLOCK_TRUNCATED (1) at "))
        << read.error->toString().toStdString();
    ASSERT_EQ(host.load(read.properties), tv::com::S_OK);
    EXPECT_EQ(host.get(kTransparentColor)->toI4().value(), kGreyColour);
    EXPECT_EQ(host.get(kPicture)->toPicture().value(), nullptr);
    EXPECT_EQ(host.get(0x68030010)->toR4().value(), 50 * 15);
}

TEST(Persistence, DesignSizeComesBeforeTheScaleMode)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag bag;
    bag.store(QStringLiteral("scalemode"), i2(0)); // names match without regard to case
    ASSERT_EQ(host.load(bag), tv::com::S_OK);
    EXPECT_EQ(host.get(0x68030010)->toR4().value(), 8145.0f);
    EXPECT_EQ(host.get(0x68030014)->toR4().value(), 9060.0f);
}

TEST(Persistence, StoredGreyIsBackgroundAndMask)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag bag;
    bag.store(QStringLiteral("transparentcolor"), i4(0xBEBEBE));
    bag.store(QStringLiteral("picture"), Variant(greyPicture()));
    ASSERT_EQ(host.load(bag), tv::com::S_OK);
    EXPECT_FALSE(host.surface()->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(host.surface()->mask().contains(QPoint(15, 15)));
    EXPECT_EQ(host.surface()->grab().toImage().pixel(15, 15), qRgb(255, 0, 0));
}

struct FailureCase {
    const char* what;
    const char* name;
    Variant value;
    tv::com::HResult expected;
};

class FailedLoad : public ::testing::TestWithParam<FailureCase> { };

TEST_P(FailedLoad, StopsAtTheRowAndShowsNoPicture)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag bag;
    bag.store(QStringLiteral("TransparentColor"), i4(0x00FF00));
    bag.store(QStringLiteral("Picture"), Variant(greyPicture()));
    bag.store(QStringLiteral("Moveable"), Variant(true));
    bag.store(QString::fromLatin1(GetParam().name), GetParam().value);
    EXPECT_EQ(host.load(bag), GetParam().expected);
    EXPECT_EQ(host.get(kTransparentColor)->toI4().value(), 0x00FF00); // rows before stay applied
    EXPECT_FALSE(host.get(kMoveable)->toBool().value()); // rows after the failing one never apply
    const QRegion mask = host.surface()->mask();
    EXPECT_FALSE(mask.contains(QPoint(15, 15))) << "the stored picture must not show";
}

INSTANTIATE_TEST_SUITE_P(Persistence, FailedLoad,
    ::testing::Values(FailureCase { "TextForScaleMode", "ScaleMode", Variant(u"twips"), tv::com::DISP_E_TYPEMISMATCH },
        FailureCase { "ScaleModeOverflow", "ScaleMode", i4(70000), tv::com::DISP_E_OVERFLOW },
        FailureCase { "RefusedLinkMode", "LinkMode", i2(9), tv::com::HResult(0x800A017Cu) },
        FailureCase { "ZeroScaleWidth", "ScaleWidth", Variant(0.0f), tv::com::HResult(0x800A017Cu) }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
