// Stored properties through the host's property bag: every row survives a save and a load, an
// empty bag gives every default, a load that fails stops where it failed, blocks stored by
// earlier builds read back and are written again byte for byte, and a block cut short loads
// what came before the cut.
#include "ControlHost.h"

#include "base/Result.h"
#include "com/PropertyBlock.h"
#include "com/StoredForm.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace glasspane::testing;
using tv::com::Variant;

namespace {

// The name serves both as the key looked up in the saved bag and as the test's name, so it must be
// letters and digits only. The value must differ from the property's default, because defaults are
// not stored and the row would then fail.
struct RowCase {
    const char* name;
    tv::com::DISPID id;
    Variant value;
    // Set for the rows that hold a font or a picture, which go through setRef instead of let.
    bool byReference = false;
};

// Defined ahead of the rows that copy it. At 8 x 8 the red square, which starts at (10, 10), falls
// outside, so this picture is plain grey.
tv::gdi::PicturePtr g_picture = greyPicture(8, 8);

class RoundTrip : public ::testing::TestWithParam<RowCase> { };

TEST_P(RoundTrip, SaveAndLoadKeepTheValue)
{
    const RowCase& row = GetParam();
    ControlHost first;
    ASSERT_TRUE(first.loaded()) << first.failure.toStdString();
    ASSERT_EQ(first.control->InitNew(), tv::com::S_OK);
    // Set after InitNew, so the value under test is the last change before the save.
    ASSERT_EQ(row.byReference ? first.setRef(row.id, row.value) : first.let(row.id, row.value), tv::com::S_OK);
    tv::com::PropertyBag bag;
    ASSERT_EQ(first.control->Save(bag), tv::com::S_OK);
    // Catches a row that Save left out, which would otherwise surface only as a wrong value after
    // the load.
    EXPECT_TRUE(bag.contains(QString::fromLatin1(row.name))) << row.name << " was not stored";

    // A second instance has never seen the value, so it can only have come from the bag.
    ControlHost second;
    ASSERT_EQ(second.load(bag), tv::com::S_OK);
    auto loaded = second.get(row.id);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_TRUE(loaded->sameValue(row.value)) << row.name << ": " << *loaded;
}

// The width matters as well as the number: these two helpers choose between a 16-bit and a 32-bit
// variant, matching the type each property is given here.
Variant i2(int v)
{
    return Variant(std::int16_t(v));
}
// Takes 64 bits so that system colours can be written as unsigned hex. 0x8000000F arrives as
// 2147483663 and wraps to -2147483633, the same 32 bits.
Variant i4(std::int64_t v)
{
    return Variant(std::int32_t(v));
}

// 36 rows, each with a value other than the default, such as DrawMode 7 against 13 or AutoRedraw
// false against true. The Font id needs its cast because 0xFFFFFE00 does not fit a signed 32-bit
// id as written; it becomes -512.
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
    // Drops what siting and InitNew may have raised, so that front() is the first event of the
    // save itself.
    host.site->events.clear();
    ASSERT_EQ(host.control->Save(bag), tv::com::S_OK);
    // Stops the test here when nothing was raised, since front() of an empty vector is undefined.
    ASSERT_FALSE(host.site->events.empty());
    EXPECT_EQ(host.site->events.front(), 10);
    // Any other record in the bag means that a default was written out.
    for (const auto& entry : bag.entries())
        EXPECT_TRUE(entry.name == u"ForeColor" || entry.name.startsWith(u"Scale")) << entry.name.toStdString();
}

TEST(Persistence, EmptyBagLoadsEveryDefault)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag empty;
    // As in the save test, only the events of this load should count.
    host.site->events.clear();
    ASSERT_EQ(host.load(empty), tv::com::S_OK);
    EXPECT_EQ(host.site->events.front(), 18); // ReadProperties first
    // Each entry has the variant type the property reads as, with flags as booleans and colours as
    // 32-bit values. The extents and the picture are checked separately below.
    const std::pair<tv::com::DISPID, Variant> defaults[] { { 0x68030026, i2(1) }, { 0x68030025, i4(0x8000000F) },
        { 0x68030024, i2(0) }, { 0x68030023, i2(0) }, { 0x68030021, i2(13) }, { 0x6803001F, i2(1) },
        { 0x6803001C, i2(1) }, { 0x6803001A, i4(0x80000012) }, { 0x68030012, i2(1) }, { 0x6803000B, i2(50) },
        { 0x68030004, i2(0) }, { 0x68030003, Variant(true) }, { 0x68030001, Variant(false) }, { 0x68030000, i4(0) } };
    for (const auto& [id, expected] : defaults) {
        auto value = host.get(id);
        // The value is dereferenced next, so a failed read has to end the test here.
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->sameValue(expected)) << std::hex << id << ": " << *value;
    }
    // Twips of the real size, although the default extents (8145 x 9060) were applied first.
    EXPECT_EQ(host.get(0x68030010)->toR4().value(), 50 * 15);
    EXPECT_EQ(host.get(0x68030014)->toR4().value(), 48 * 15);
    // With no picture stored, the property still reads successfully and yields a null picture.
    EXPECT_EQ(host.get(kPicture)->toPicture().value(), nullptr);
}

// A stored block cut inside its picture: the colour before the cut loads, the picture and the
// scale after it take their defaults, and the reader names the fault and where it is.
TEST(Persistence, ABlockCutShortLoadsWhatCameBeforeTheCut)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    // The order of the three stores is the order in the block, so a cut from the end reaches the
    // scale first, then the picture, and leaves the colour whole.
    tv::com::PropertyBag stored;
    stored.store(QStringLiteral("TransparentColor"), i4(kGreyColour));
    stored.store(QStringLiteral("Picture"), Variant(greyPicture()));
    stored.store(QStringLiteral("ScaleWidth"), Variant(375.0f));
    const QByteArray block = tv::com::PropertyBlock::write(stored).value();
    // Dropping 40 bytes takes the whole ScaleWidth record and the tail of the picture's, which is
    // long enough for the cut to stay inside it.
    const QByteArray cut = block.first(block.size() - 40);
    tv::com::PropertyBlockReadResult read = tv::com::PropertyBlock::read(cut);
    // Asserted because the error is dereferenced below. The properties read before the fault are
    // returned along with it.
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->code, tv::com::PropertyBlockError::Code::Truncated);
    // Records start at byte 12, so an offset above that places the fault beyond the start of the
    // first one.
    EXPECT_GT(read.error->offset, 12u);
    EXPECT_TRUE(read.error->toString().startsWith(u"PROPBLOCK_TRUNCATED (1) at "))
        << read.error->toString().toStdString();
    ASSERT_EQ(host.load(read.properties), tv::com::S_OK);
    EXPECT_EQ(host.get(kTransparentColor)->toI4().value(), kGreyColour);
    EXPECT_EQ(host.get(kPicture)->toPicture().value(), nullptr);
    // 750 is the surface's real width in twips; 375 here would mean that the lost record had been
    // applied after all.
    EXPECT_EQ(host.get(0x68030010)->toR4().value(), 50 * 15);
}

// Scale mode 0 leaves the extents as they were set, so the defaults remain readable. Under the
// default mode 1 the empty-bag test reads 750 x 720 instead, which shows that the mode is applied
// after the extents and recomputes them.
TEST(Persistence, DefaultExtentsComeBeforeTheScaleMode)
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
    // (2, 2) is key-coloured and must be cut out. This also holds for a widget with no mask, whose
    // region is empty, so the check at (15, 15) is needed beside it.
    EXPECT_FALSE(host.surface()->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(host.surface()->mask().contains(QPoint(15, 15)));
    // The mask only gives the shape; the grab shows that the picture is painted inside it.
    EXPECT_EQ(host.surface()->grab().toImage().pixel(15, 15), qRgb(255, 0, 0));
}

// One bad row and the code that the whole load must return for it.
struct FailureCase {
    const char* what;
    const char* name;
    Variant value;
    tv::com::HResult expected;
};

class FailedLoad : public ::testing::TestWithParam<FailureCase> { };

// Moveable goes into the bag ahead of the bad row and still does not apply, so rows load in the
// control's own order, not the bag's.
TEST_P(FailedLoad, StopsAtTheRowAndShowsNoPicture)
{
    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    tv::com::PropertyBag bag;
    // The picture holds no green, so with this key no pixel of it would be cut out. If the picture
    // did show, (15, 15) would lie in the mask checked at the end.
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

// The first two values cannot be converted: text is no number, and 70000 is above the 16-bit limit
// of 32767. The other two convert, but the property itself refuses them, and both give the same
// code.
INSTANTIATE_TEST_SUITE_P(Persistence, FailedLoad,
    ::testing::Values(FailureCase { "TextForScaleMode", "ScaleMode", Variant(u"twips"), tv::com::DISP_E_TYPEMISMATCH },
        FailureCase { "ScaleModeOverflow", "ScaleMode", i4(70000), tv::com::DISP_E_OVERFLOW },
        FailureCase { "RefusedLinkMode", "LinkMode", i2(9), tv::com::HResult(0x800A017Cu) },
        FailureCase { "ZeroScaleWidth", "ScaleWidth", Variant(0.0f), tv::com::HResult(0x800A017Cu) }),
    [](const auto& info) { return std::string(info.param.what); });

// --- Stored blocks written by earlier builds -------------------------------------------------

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives an empty array, so the failure shows in the caller's next
    // assertion rather than here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Used by the instantiations further down, so these paths have to be defined before them.
const QString kEveryRowBlock = QStringLiteral(TONVALE_SOURCE_DIR "/tests/glasspane/stored/every_row.bin");
const QString kSmallButtonBlock
    = QStringLiteral(TONVALE_SOURCE_DIR "/tests/com/corpus_property_block/small_button.bin");

// A stored value as the interface gives it back; pictures are decoded anew, so their files count.
bool sameStoredValue(const Variant& got, const Variant& stored)
{
    // Comparing pointers would fail for equal pictures, as reading a block makes new objects.
    if (stored.type() == Variant::Type::Picture) {
        const tv::gdi::PicturePtr a = got.toPicture().value_or(nullptr);
        const tv::gdi::PicturePtr b = *stored.toPicture();
        // Both must be null or both set, and only then are the bytes compared. A value that is no
        // picture counts as null and so differs from a stored picture.
        return !a == !b && (!a || a->fileBytes() == b->fileBytes());
    }
    return got.sameValue(stored);
}

// Stored records carry names, not ids, so the lookup goes through the control's own name table. A
// name it does not know comes back as the lookup's error.
[[nodiscard]] tv::base::Result<Variant, tv::com::HResult> getByName(ControlHost& host, const QString& name)
{
    QString names[] { name };
    tv::com::DISPID id[1];
    if (const tv::com::HResult code = host.dispatch->GetIDsOfNames(names, id); code.failed())
        return std::unexpected(code);
    return host.get(id[0]);
}

// Extent records belong to the host: the control neither reads them back as properties nor writes
// them, so the tests skip them and saveAsBlock copies them over.
bool isExtent(const QString& name)
{
    return name.startsWith(u"_extent", Qt::CaseInsensitive);
}

// The host's own records first, then what the control writes.
QByteArray saveAsBlock(ControlHost& host, const tv::com::PropertyBag& loaded)
{
    // The block is compared byte for byte, so order counts: the extents have to be in the bag
    // before Save adds the control's rows.
    tv::com::PropertyBag bag;
    for (const auto& entry : loaded.entries())
        if (isExtent(entry.name))
            bag.store(entry.name, entry.value);
    // An empty result cannot equal a stored block, so a failed save or write fails the caller's
    // comparison.
    if (host.control->Save(bag).failed())
        return {};
    return tv::com::PropertyBlock::write(bag).value_or(QByteArray());
}

// What has to be set up around one stored block so that the control writes the same bytes again.
// Size and ambient font are part of it because the scale and font rows depend on them.
struct StoredBlockCase {
    const char* what;
    QString path;
    std::size_t records;
    QSize size; // the control's, in pixels: in twips the stored scale extents are this size
    tv::gdi::Font ambient; // the container's font: a stored font equal to it would not be written again
};

class StoredBlock : public ::testing::TestWithParam<StoredBlockCase> { };

TEST_P(StoredBlock, ReadsBackAsStoredAndIsRewrittenByteForByte)
{
    const StoredBlockCase& c = GetParam();
    const QByteArray block = fileBytes(c.path);
    tv::com::PropertyBlockReadResult read = tv::com::PropertyBlock::read(block);
    ASSERT_FALSE(read.error) << *read.error;
    // The exact count catches records that were dropped without an error.
    ASSERT_EQ(read.properties.size(), c.records);

    // The size must be the one the block was stored at, or the scale rows would come out
    // different.
    ControlHost host(QRect(QPoint(20, 20), c.size));
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    // Set before the load, so that both the load and the later save see this font.
    host.site->ambient = c.ambient;
    // Load takes the bag by non-const reference, so it gets a copy and read.properties stays as
    // the yardstick.
    tv::com::PropertyBag loaded = read.properties;
    ASSERT_EQ(host.load(loaded), tv::com::S_OK);
    for (const auto& entry : read.properties.entries()) {
        if (isExtent(entry.name))
            continue;
        auto value = getByName(host, entry.name);
        ASSERT_TRUE(value) << entry.name.toStdString();
        EXPECT_TRUE(sameStoredValue(*value, entry.value)) << entry.name.toStdString() << ": " << *value;
    }
    // Stricter than the loop above: it also fails on a changed record order, a default written out
    // or a row left out.
    EXPECT_EQ(saveAsBlock(host, read.properties), block);
}

// At 15 twips a pixel, 50 x 48 gives scale extents of 750 x 720, and 25 x 25 gives 375 x 375.
INSTANTIATE_TEST_SUITE_P(Persistence, StoredBlock,
    ::testing::Values(StoredBlockCase { "EveryRow", kEveryRowBlock, 38, QSize(50, 48), tv::gdi::Font {} },
        StoredBlockCase {
            "SmallButton", kSmallButtonBlock, 8, QSize(25, 25), tv::gdi::Font { QStringLiteral("DejaVu Sans"), 9 } }),
    [](const auto& info) { return std::string(info.param.what); });

// The six buttons of the recorder's main window, as its stored form holds them.
TEST(Persistence, TheMainWindowsButtonsAreRewrittenByteForByte)
{
    const QByteArray form = fileBytes(QStringLiteral(TONVALE_SOURCE_DIR "/resources/formdata/ShapedForm.frd"));
    auto controls = tv::com::StoredForm::read(form);
    ASSERT_TRUE(controls) << controls.error().toString().toStdString();
    ASSERT_EQ(controls->size(), 6u);
    // Taken by reference, because the properties are replaced in place and the whole vector is
    // written out at the end.
    for (tv::com::StoredControl& control : *controls) {
        ControlHost host(QRect(0, 0, control.width / 15, control.height / 15)); // twips at 15 a pixel
        ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
        host.site->ambient = tv::gdi::Font { QStringLiteral("DejaVu Sans"), 9 };
        tv::com::PropertyBag loaded = control.properties;
        ASSERT_EQ(host.load(loaded), tv::com::S_OK) << control.name.toStdString();
        const QByteArray block = saveAsBlock(host, control.properties);
        // The saved block is parsed back into the form's own entry, so the final write holds what
        // the control saved rather than what was read. A control that saved nothing shows up as a
        // difference in the form.
        control.properties = tv::com::PropertyBlock::read(block).properties;
    }
    EXPECT_EQ(tv::com::StoredForm::write(*controls).value(), form);
}

// --- A block cut short -------------------------------------------------------------------------

struct CutCase {
    // The number of whole records kept equals the index that keep uses, as the records are counted
    // from 0: a cut inside r[13] leaves 13.
    const char* what;
    std::function<qsizetype(const std::vector<qsizetype>& records)> keep; // bytes of the block left
    std::size_t recordsKept; // the two extents included
};

// Where each record of a block starts.
std::vector<qsizetype> recordOffsets(const QByteArray& block)
{
    std::vector<qsizetype> offsets;
    // The block's header takes 12 bytes and so does a record's. The length at byte 8 of a record
    // is little-endian and covers the whole record, so a record of 40 bytes at 12 puts the next at
    // 52. Fewer than 12 bytes left ends the walk.
    for (qsizetype at = 12; at + 12 <= block.size();) {
        offsets.push_back(at);
        const auto length = qFromLittleEndian<std::int32_t>(block.constData() + at + 8);
        // A length of zero or less would keep the walk in place or send it backwards. The start of
        // that record is still in the list.
        if (length <= 0)
            break;
        at += length;
    }
    return offsets;
}

class CutBlock : public ::testing::TestWithParam<CutCase> { };

// The whole records before the cut load as stored, every row after it as a new instance loads
// an empty bag. The scale rows are left out: their values follow the surface's size, border and
// scale mode together, not their own record alone.
TEST_P(CutBlock, LoadsTheWholeRecordsBeforeTheCutAndDefaultsTheRest)
{
    const QByteArray block = fileBytes(kEveryRowBlock);
    const std::vector<qsizetype> records = recordOffsets(block);
    // The cuts index this list as high as r[24], so the count has to be settled before keep is
    // called.
    ASSERT_EQ(records.size(), 38u);
    const tv::com::PropertyBag full = tv::com::PropertyBlock::read(block).properties;

    const QByteArray cut = block.first(GetParam().keep(records));
    tv::com::PropertyBlockReadResult read = tv::com::PropertyBlock::read(cut);
    // A cut must be reported even where it falls exactly between two records, as two of the cases
    // do.
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->code, tv::com::PropertyBlockError::Code::Truncated) << *read.error;
    ASSERT_EQ(read.properties.size(), GetParam().recordsKept);

    ControlHost host;
    ASSERT_TRUE(host.loaded()) << host.failure.toStdString();
    ASSERT_EQ(host.load(read.properties), tv::com::S_OK);
    // Gives the expected defaults from a real load of an empty bag, at the same size as the host,
    // instead of a second table of values.
    ControlHost fresh;
    tv::com::PropertyBag empty;
    ASSERT_EQ(fresh.load(empty), tv::com::S_OK);

    // Entries follow the order of the records in the block, so the index alone tells whether a
    // record came before the cut.
    for (std::size_t i = 0; i < full.size(); ++i) {
        const auto& entry = full.entries()[i];
        if (isExtent(entry.name) || entry.name.startsWith(u"scale"))
            continue;
        // Names the property in a failure message, since the checks below print only the value.
        SCOPED_TRACE(entry.name.toStdString());
        auto value = getByName(host, entry.name);
        ASSERT_TRUE(value);
        if (i < GetParam().recordsKept)
            EXPECT_TRUE(sameStoredValue(*value, entry.value)) << *value;
        else
            EXPECT_TRUE(sameStoredValue(*value, getByName(fresh, entry.name).value())) << *value;
    }
}

// An offset added to a record's start chooses what the cut splits: +6 is halfway through the
// 12-byte header, and +13 or +14 is just past it, in the name. The plain r[2] and r[24] cut
// between records. In the last case 37 of the 38 records are whole.
INSTANTIATE_TEST_SUITE_P(Persistence, CutBlock,
    ::testing::Values(CutCase { "InTheFirstHeader", [](const auto& r) { return r[0] + 6; }, 0 },
        CutCase { "AfterTheExtents", [](const auto& r) { return r[2]; }, 2 },
        CutCase { "InsideAName", [](const auto& r) { return r[4] + 14; }, 4 },
        CutCase { "InsideTheFont", [](const auto& r) { return r[13] + 40; }, 13 },
        CutCase { "InsideThePicture", [](const auto& r) { return r[18] + 60; }, 18 },
        CutCase { "AfterTheScale", [](const auto& r) { return r[24]; }, 24 },
        CutCase { "InTheLastRecord", [](const auto& r) { return r.back() + 13; }, 37 }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
