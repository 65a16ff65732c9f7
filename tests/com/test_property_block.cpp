// The binary property block: exact layout, round trip of every value type, and bad data that
// must give a clear error, keep the records before it and never read out of bounds.
#include "com/PropertyBlock.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace tv::com;
using Code = PropertyBlockError::Code;

namespace {

// Writes property bags to binary blocks, checks the bytes, and reads them back whole, damaged or
// cut short. One button-like bag of eight records serves as the reference: its block and the
// record offsets are computed once at start-up, and the damage and cut tests each work on their
// own copy of the bytes. The expected result of a damaged read is an error code together with the
// number of records kept before the fault. The last test reads a stored block from disk, so the
// reader is not checked against this writer alone.
QByteArray pngFile(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(190, 190, 190));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

tv::gdi::PicturePtr picture(const QByteArray& file)
{
    // The picture carries the decoded image and the original file bytes; the block stores the
    // bytes, so both have to describe the same image.
    return std::make_shared<const tv::gdi::Picture>(QImage::fromData(file), file, tv::gdi::Picture::Kind::Png);
}

// What one of the host's skin buttons stores.
PropertyBag buttonBag()
{
    // The order is part of the tests. Records are addressed by index further down: 3 is the font,
    // 4 ForeColor, 5 the picture, 6 ScaleHeight and 7 ScaleWidth. Inserting or moving an entry
    // shifts the damage cases onto the wrong records.
    PropertyBag bag;
    bag.store(u"_extentx"_qs, Variant(661));
    bag.store(u"_extenty"_qs, Variant(661));
    bag.store(u"TransparentColor"_qs, Variant(0x00BEBEBEu));
    bag.store(u"Font"_qs, Variant(tv::gdi::Font {}));
    bag.store(u"ForeColor"_qs, Variant(0x80000008u));
    bag.store(u"Picture"_qs, Variant(picture(pngFile(18, 20))));
    bag.store(u"ScaleHeight"_qs, Variant(375.0f));
    bag.store(u"ScaleWidth"_qs, Variant(375.0f));
    return bag;
}

std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    // Works at unaligned offsets, which the font fields need, but checks no bounds: the caller
    // must make sure that four bytes exist at this position.
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}
std::int32_t i32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::int32_t>(b.constData() + at);
}
std::uint16_t u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

void setU32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    // The non-const data() detaches a shared QByteArray first, so changing a copy of the reference
    // block leaves the reference itself intact.
    qToLittleEndian(v, b.data() + at);
}

} // namespace

TEST(PropertyBlock, WritesTheHostLayoutByteForByte)
{
    PropertyBag bag;
    bag.store(u"_ExtentX"_qs, Variant(661));
    bag.store(u"ScaleWidth"_qs, Variant(375.0f));
    QByteArray block = PropertyBlock::write(bag).value();

    // 12-byte header, then a 12-byte record head + 8 UTF-16 characters + 4 bytes (32), and
    // 12 + 10 characters + 4 (36).
    ASSERT_EQ(block.size(), 12 + 32 + 36);
    // Counts the bytes after this field: 80 - 4 = 76. The third header field repeats the number,
    // and a reader can compare the two.
    EXPECT_EQ(u32(block, 0), 76u);
    EXPECT_EQ(u32(block, 4), 0x0000B293u);
    EXPECT_EQ(u32(block, 8), 76u);

    // A record head is the value type (2 bytes), the name length in characters (2), the name hash
    // (4) and the record length (4). The name follows at 24 and the value after it.
    EXPECT_EQ(u16(block, 12), 3); // I4
    EXPECT_EQ(u16(block, 14), 8);
    // The hash is taken over the lower-case name, the form in which the name itself is stored,
    // although the bag was given "_ExtentX".
    EXPECT_EQ(u32(block, 16), PropertyBlock::nameHash(u"_extentx"_qs));
    // 12 + 16 + 4 = 32, which is also the distance to the next record: 12 + 32 = 44.
    EXPECT_EQ(i32(block, 20), 32);
    EXPECT_EQ(block.mid(24, 16), QByteArray("_\0e\0x\0t\0e\0n\0t\0x\0", 16));
    EXPECT_EQ(i32(block, 40), 661);

    EXPECT_EQ(u16(block, 44), 4); // R4
    EXPECT_EQ(u16(block, 46), 10);
    // The records start at 12 and 44, so the field holds 12 - 44 = -32. A length that is not
    // positive marks the end of the chain.
    EXPECT_EQ(i32(block, 52), -32); // last record: minus its distance from the first
    float scale;
    std::uint32_t bits = u32(block, 76);
    // Copies the bit pattern into a float; reading it through a cast pointer would break the
    // aliasing rules. The value sits at 44 + 12 + 20 = 76.
    std::memcpy(&scale, &bits, 4);
    EXPECT_EQ(scale, 375.0f);
}

TEST(PropertyBlock, FontAndPictureUseTheStandardObjectForms)
{
    PropertyBag bag;
    bag.store(u"font"_qs, Variant(tv::gdi::Font {}));
    QByteArray block = PropertyBlock::write(bag).value();
    // Block header, record head, then "font" as four UTF-16 characters of two bytes each: the
    // value starts at 32.
    const qsizetype value = 12 + 12 + 8;
    EXPECT_EQ(block.mid(value, 16), QByteArray(reinterpret_cast<const char*>(CLSID_StdFont.toBytes().data()), 16));
    EXPECT_EQ(block.at(value + 16), 1); // version
    EXPECT_EQ(u16(block, value + 17), 0); // charset
    EXPECT_EQ(u16(block, value + 20), 400); // weight
    // The size is kept as an integer in ten-thousandths of a point: 8.25 * 10000 = 82500.
    EXPECT_EQ(u32(block, value + 22), 82500u); // 8.25 pt
    // The name's length in a single byte, followed by the name with one byte per character.
    EXPECT_EQ(block.at(value + 26), 13);
    EXPECT_EQ(block.mid(value + 27, 13), QByteArray("MS Sans Serif"));

    QByteArray file = pngFile(3, 2);
    PropertyBag pictureBag;
    pictureBag.store(u"picture"_qs, Variant(picture(file)));
    QByteArray pictureBlock = PropertyBlock::write(pictureBag).value();
    // As for the font, but "picture" has seven characters and takes 14 bytes. Within the value
    // come the class id (16), a signature (4), the byte count (4) and then the file.
    const qsizetype pictureValue = 12 + 12 + 14;
    EXPECT_EQ(pictureBlock.mid(pictureValue, 16),
        QByteArray(reinterpret_cast<const char*>(CLSID_StdPicture.toBytes().data()), 16));
    EXPECT_EQ(u32(pictureBlock, pictureValue + 16), 0x0000746Cu);
    EXPECT_EQ(u32(pictureBlock, pictureValue + 20), static_cast<std::uint32_t>(file.size()));
    // The file is embedded unchanged and not encoded again, so it can be compared byte for byte.
    EXPECT_EQ(pictureBlock.mid(pictureValue + 24, file.size()), file);
}

TEST(PropertyBlock, EveryValueTypeRoundTrips)
{
    PropertyBag bag = buttonBag();
    tv::gdi::Font styled { .name = u"DejaVu Sans"_qs, .size = 10.5, .weight = 700, .charset = 2 };
    styled.italic = styled.strikethrough = true;
    bag.store(u"Appearance"_qs, Variant(std::int16_t { -2 }));
    bag.store(u"Enabled"_qs, Variant(false));
    bag.store(u"ClipControls"_qs, Variant(true));
    bag.store(u"CurrentX"_qs, Variant(12.125));
    // Includes a character outside Latin-1, so text that lost its upper byte would not survive the
    // round trip.
    bag.store(u"ToolTipText"_qs, Variant(u"Stop Recording \u00e9\u4e2d"));
    bag.store(u"LinkTopic"_qs, Variant(u""));
    bag.store(u"Nothing"_qs, Variant());
    bag.store(u"MouseIcon"_qs, Variant(tv::gdi::PicturePtr {}));
    bag.store(u"StyledFont"_qs, Variant(styled));

    QByteArray block = PropertyBlock::write(bag).value();
    PropertyBlockReadResult back = PropertyBlock::read(block);
    ASSERT_FALSE(back.error) << *back.error;
    EXPECT_EQ(back.size, static_cast<std::size_t>(block.size()));
    ASSERT_EQ(back.properties.size(), bag.size());
    for (std::size_t i = 0; i < bag.size(); ++i) {
        const auto& written = bag.entries()[i];
        const auto& read = back.properties.entries()[i];
        SCOPED_TRACE(written.name.toStdString());
        // The original case of a name is not kept in the block, which is harmless to readers
        // because bag lookups ignore case.
        EXPECT_EQ(read.name, written.name.toLower());
        EXPECT_EQ(read.value.type(), written.value.type());
        // Real pictures are compared by their file bytes and decoded width. A null picture has
        // nothing to dereference, so it goes to the general comparison below.
        if (written.value.type() == Variant::Type::Picture && !written.value.isNothing()) {
            EXPECT_EQ((*read.value.toPicture())->fileBytes(), (*written.value.toPicture())->fileBytes());
            EXPECT_EQ((*read.value.toPicture())->width(), 18);
        } else {
            EXPECT_TRUE(read.value.sameValue(written.value)) << read.value;
        }
    }
    // Data after the block belongs to the host's form, not to the block.
    EXPECT_EQ(PropertyBlock::read(block + QByteArray("trailing")).size, static_cast<std::size_t>(block.size()));
}

TEST(PropertyBlock, RefusesToWriteWhatItCannotReadBack)
{
    PropertyBag bag;
    // An arbitrary object has no form in the block. Writing then fails as a whole with NotStorable
    // instead of leaving the entry out.
    bag.store(u"Canvas"_qs, Variant(makeFunctionDispatch({})));
    EXPECT_EQ(PropertyBlock::write(bag).error().code, Code::NotStorable);
    PropertyBag longFont;
    // 300 characters cannot be counted in the one-byte length of a font name, whose limit is 255.
    longFont.store(u"Font"_qs, Variant(tv::gdi::Font { .name = QString(300, u'x') }));
    EXPECT_EQ(PropertyBlock::write(longFont).error().code, Code::NotStorable);
}

namespace {

// A single way to spoil the reference block. recordsKept is the number of records that must still
// be returned, which for damage inside a record is that record's index.
struct BadCase {
    const char* what;
    std::function<void(QByteArray&)> damage;
    Code expected;
    std::size_t recordsKept;
};

// The button block's record offsets, found by walking it.
std::vector<qsizetype> recordOffsets(const QByteArray& block)
{
    std::vector<qsizetype> offsets;
    qsizetype at = 12;
    while (at < block.size()) {
        offsets.push_back(at);
        // A positive length leads to the next record. The offset was added before this check, so
        // the last record, whose length is not positive, is included too.
        std::int32_t length = i32(block, at + 8);
        if (length <= 0)
            break;
        at += length;
    }
    return offsets;
}

// Objects in one source file are initialised in the order of their definitions, so these lines
// must stay in sequence: the offsets need the block, and pictureLength needs the offsets.
const QByteArray reference = PropertyBlock::write(buttonBag()).value();
const std::vector<qsizetype> records = recordOffsets(reference);
// Record 5 is the picture: header 12, "picture" 14, class id 16, signature 4, length 4.
const qsizetype pictureLength = records[5] + 12 + 14 + 16 + 4;

} // namespace

class PropertyBlockBadData : public ::testing::TestWithParam<BadCase> { };

TEST_P(PropertyBlockBadData, GivesAClearErrorAndKeepsTheRecordsBefore)
{
    const BadCase& c = GetParam();
    // Shares the bytes with the reference until damage makes its first change, which detaches this
    // copy.
    QByteArray block = reference;
    c.damage(block);
    // An exact-size copy, so a read past the end is caught by the address sanitizer.
    std::vector<char> exact(block.begin(), block.end());
    PropertyBlockReadResult result
        = PropertyBlock::read(QByteArrayView(exact.data(), static_cast<qsizetype>(exact.size())));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, c.expected) << *result.error;
    EXPECT_EQ(result.properties.size(), c.recordsKept);
    EXPECT_FALSE(result.error->toString().isEmpty());
}

// Each row breaks one rule and leaves the rest of the block valid, so the expected code points to
// a single check. A length of 4 is shorter than the record's own 32 bytes, and 34 is not a
// multiple of four. After "block_cut" the stated size no longer matches the data, yet the seven
// whole records are still returned: the reader does not give up at the header.
INSTANTIATE_TEST_SUITE_P(Table, PropertyBlockBadData,
    ::testing::Values(BadCase { "empty", [](QByteArray& b) { b.clear(); }, Code::Truncated, 0 },
        BadCase { "header_cut", [](QByteArray& b) { b.truncate(11); }, Code::Truncated, 0 },
        BadCase { "wrong_signature", [](QByteArray& b) { setU32(b, 4, 0xB294); }, Code::BadSignature, 0 },
        BadCase { "lengths_differ", [](QByteArray& b) { setU32(b, 8, u32(b, 0) - 4); }, Code::LengthMismatch, 0 },
        BadCase { "block_cut", [](QByteArray& b) { b.chop(1); }, Code::Truncated, 7 },
        BadCase { "length_too_small",
            [](QByteArray& b) {
                // Both length fields get the same value, otherwise the mismatch check would answer
                // first. 4 bytes after the first field end at offset 8, which does not even cover
                // the 12-byte header.
                setU32(b, 0, 4);
                setU32(b, 8, 4);
            },
            Code::Truncated, 0 },
        BadCase { "record_length_outside", [](QByteArray& b) { setU32(b, records[2] + 8, 0x7FFFFFF0); },
            Code::BadRecordLength, 2 },
        BadCase { "record_length_inside_own_data", [](QByteArray& b) { setU32(b, records[1] + 8, 4); },
            Code::BadRecordLength, 1 },
        BadCase {
            "record_length_unaligned", [](QByteArray& b) { setU32(b, records[1] + 8, 34); }, Code::BadRecordLength, 1 },
        BadCase { "last_record_distance_wrong",
            [](QByteArray& b) { setU32(b, records.back() + 8, static_cast<std::uint32_t>(-8)); }, Code::BadRecordLength,
            7 },
        BadCase { "name_past_the_end",
            [](QByteArray& b) { qToLittleEndian<std::uint16_t>(0xFFFF, b.data() + records[3] + 2); }, Code::BadName,
            3 },
        BadCase {
            "picture_length_lies", [](QByteArray& b) { setU32(b, pictureLength, 0x10000); }, Code::BadPicture, 5 },
        BadCase {
            "picture_signature", [](QByteArray& b) { setU32(b, pictureLength - 4, 0x746D); }, Code::BadPicture, 5 },
        BadCase {
            "image_does_not_decode", [](QByteArray& b) { b[pictureLength + 4] = 'X'; }, Code::ImageNotDecoded, 5 },
        BadCase { "unknown_value_type",
            [](QByteArray& b) { qToLittleEndian<std::uint16_t>(99, b.data() + records[4]); }, Code::UnknownValueType,
            4 },
        BadCase {
            "unknown_object_class", [](QByteArray& b) { b[records[3] + 12 + 8] ^= 1; }, Code::UnknownObjectClass, 3 },
        BadCase { "font_version", [](QByteArray& b) { b[records[3] + 12 + 8 + 16] = 2; }, Code::BadFont, 3 },
        BadCase { "font_name_past_record", [](QByteArray& b) { b[records[3] + 12 + 8 + 16 + 10] = char(200); },
            Code::BadFont, 3 },
        BadCase { "value_past_record",
            [](QByteArray& b) {
                // The scale record claims to be an object (13), whose class id cannot fit.
                qToLittleEndian<std::uint16_t>(13, b.data() + records[6]);
            },
            Code::Truncated, 6 }),
    [](const auto& info) { return std::string(info.param.what); });

// Describes a block that ends too early, with its header still stating the full length. Here the
// place of the error is checked as well as its code.
struct CutCase {
    const char* what;
    qsizetype keep; // bytes of the block left
    std::size_t recordsKept;
    std::size_t offset; // of the record the cut falls in
};

class PropertyBlockCut : public ::testing::TestWithParam<CutCase> { };

// A damaged file gives back every whole record before the cut, the rest reads as defaults.
TEST_P(PropertyBlockCut, KeepsTheWholeRecordsBeforeTheCut)
{
    const CutCase& c = GetParam();
    // Holds exactly the bytes that are kept, so a read beyond the cut leaves the allocation and
    // can be noticed by a memory checker.
    std::vector<char> exact(reference.begin(), reference.begin() + c.keep);
    PropertyBlockReadResult result
        = PropertyBlock::read(QByteArrayView(exact.data(), static_cast<qsizetype>(exact.size())));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, Code::Truncated) << *result.error;
    // The error names the start of the incomplete record, not the byte where the data stops.
    EXPECT_EQ(result.error->offset, c.offset) << *result.error;
    EXPECT_EQ(result.properties.size(), c.recordsKept);
    const PropertyBag full = buttonBag();
    for (std::size_t i = 0; i < result.properties.size(); ++i)
        EXPECT_EQ(result.properties.entries()[i].name.toLower(), full.entries()[i].name.toLower());
    // ScaleWidth is the last record and is lost in every case here, so the reader's default of
    // 8145 must come back instead of the stored 375.
    EXPECT_EQ(result.properties.ReadProperty(u"ScaleWidth", Variant(8145.0f)).toR4().value(), 8145.0f);
}

// A cut exactly at records[3] leaves records 0 to 2 whole, and the error is placed where record 3
// would have begun. The name case keeps the 12-byte head and one character of two bytes. The last
// case lacks a single byte and still loses the whole of record 7.
INSTANTIATE_TEST_SUITE_P(Table, PropertyBlockCut,
    ::testing::Values(CutCase { "in_the_first_header", records[0] + 5, 0, std::size_t(records[0]) },
        CutCase { "at_a_record_boundary", records[3], 3, std::size_t(records[3]) },
        CutCase { "inside_the_name", records[4] + 14, 4, std::size_t(records[4]) },
        CutCase { "inside_the_picture", pictureLength + 10, 5, std::size_t(records[5]) },
        CutCase { "in_the_last_record", reference.size() - 1, 7, std::size_t(records[7]) }),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PropertyBlock, TextWithAnOddByteCountIsRefused)
{
    PropertyBag bag;
    bag.store(u"first"_qs, Variant(1));
    bag.store(u"tip"_qs, Variant(u"abcd"));
    QByteArray block = PropertyBlock::write(bag).value();
    // The sum is the header (12), the first record (28), the second record's head (12) and "tip"
    // (6), which leads to the text's byte count at 58. "abcd" takes 8 bytes; 7 cannot hold whole
    // UTF-16 characters.
    setU32(block, 12 + 28 + 12 + 6, 7); // the first record is padded from 26 to 28 bytes
    PropertyBlockReadResult result = PropertyBlock::read(block);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, Code::BadText);
    // The record before the bad text is still returned.
    EXPECT_EQ(result.properties.size(), 1u);
}

TEST(PropertyBlock, ReadsABlockAsTheHostStoresIt)
{
    QFile file(QStringLiteral(TONVALE_SOURCE_DIR "/tests/com/corpus_property_block/small_button.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PropertyBlockReadResult result = PropertyBlock::read(file.readAll());
    ASSERT_FALSE(result.error) << *result.error;
    const PropertyBag& bag = result.properties;
    ASSERT_EQ(bag.size(), 8u);
    EXPECT_EQ(bag.entries()[0].name, u"_extentx"_qs);
    EXPECT_EQ(bag.ReadProperty(u"TransparentColor").toI4().value(), 0xBEBEBE);
    // The stored colour is too large for a signed 32-bit number, so toI4 gives the same bits as a
    // negative value; the cast brings the expected constant into that form.
    EXPECT_EQ(bag.ReadProperty(u"ForeColor").toI4().value(), static_cast<std::int32_t>(0x80000008));
    EXPECT_EQ(bag.ReadProperty(u"Font").toFont().value(), tv::gdi::Font {});
    EXPECT_EQ(bag.ReadProperty(u"ScaleWidth").toR4().value(), 375.0f);
    // value() shows only that the entry converts to a picture. The pointer itself may be null,
    // hence the assertion before it is used.
    tv::gdi::PicturePtr picture = bag.ReadProperty(u"Picture").toPicture().value();
    ASSERT_TRUE(picture);
    // A different image format from the PNG in the constructed bags, so this also covers a picture
    // kind that the other tests do not.
    EXPECT_EQ(picture->kind(), tv::gdi::Picture::Kind::Gif);
    EXPECT_EQ(picture->width(), 18);
    EXPECT_EQ(picture->height(), 20);
}
