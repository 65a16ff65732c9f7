// Variant conversions, overflow on narrowing, by-reference values and default comparison.
#include "com/Variant.h"

#include "base/Result.h"
#include <gtest/gtest.h>

#include <cmath>

using namespace tv::com;

namespace {

// Checks Variant by tables: checkAll runs each row's input through one conversion method and
// compares the outcome with the row's expected Result, which holds either a value or an error
// code. The conversion arrives as a member pointer, so one loop serves integers, floats, text and
// booleans alike. By-reference values, object conversions and sameValue do not fit that shape and
// are asserted directly or from a table of their own.
template<class T> struct ConversionCase {
    Variant input;
    tv::base::Result<T, HResult> expected;
};

template<class T>
void checkAll(const std::vector<ConversionCase<T>>& cases, tv::base::Result<T, HResult> (Variant::*convert)() const)
{
    for (const auto& c : cases) {
        // The rows share one assertion line, so the traced input is what tells a reader which row
        // failed.
        SCOPED_TRACE(c.input.debugString().toStdString());
        auto got = (c.input.*convert)();
        // This has to be an ASSERT: if one side held a value and the other an error, the
        // comparisons below would read the wrong half of a Result. A mismatch leaves checkAll at
        // that row, but the calling test goes on to its next table.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << (got ? "value" : got.error().toString().toStdString());
        if (got)
            EXPECT_EQ(*got, *c.expected);
        else
            EXPECT_EQ(got.error(), c.expected.error());
    }
}

// The return type carries no T, so the same helper fills the expected column for any target type.
std::unexpected<HResult> err(HResult code)
{
    return std::unexpected(code);
}

} // namespace

TEST(VariantConversion, ToI2RoundsHalvesToEvenAndOverflowsOutsideTheRange)
{
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range
    // applies after rounding, so 32767.5 becomes 32768, one above the largest value, and
    // overflows. True is -1, as a number and as text. A missing argument has its own error code,
    // distinct from that of other error values.
    checkAll<std::int16_t>(
        {
            { Variant(), 0 },
            { Variant(std::int16_t { -7 }), -7 },
            { Variant(32767), 32767 },
            { Variant(-32768), -32768 },
            { Variant(32768), err(DISP_E_OVERFLOW) },
            { Variant(-32769), err(DISP_E_OVERFLOW) },
            { Variant(0x8000000F), err(DISP_E_OVERFLOW) },
            { Variant(2.5), 2 },
            { Variant(3.5f), 4 },
            { Variant(-2.5), -2 },
            { Variant(32767.5), err(DISP_E_OVERFLOW) },
            { Variant(std::nan("")), err(DISP_E_OVERFLOW) },
            { Variant(true), -1 },
            { Variant(false), 0 },
            { Variant(u" 42 "), 42 },
            { Variant(u"True"), -1 },
            { Variant(u"forty"), err(DISP_E_TYPEMISMATCH) },
            { Variant(u""), err(DISP_E_TYPEMISMATCH) },
            { Variant(tv::gdi::Font {}), err(DISP_E_TYPEMISMATCH) },
            { Variant(tv::gdi::PicturePtr {}), err(DISP_E_TYPEMISMATCH) },
            { Variant::error(E_FAIL), err(DISP_E_TYPEMISMATCH) },
            { Variant::missing(), err(DISP_E_PARAMNOTOPTIONAL) },
        },
        &Variant::toI2);
}

TEST(VariantConversion, ToI4AndR4)
{
    // The hexadecimal row is -2147483640 as a signed number and must pass through unchanged. Both
    // large doubles are exact, so the limit is tested to the unit.
    checkAll<std::int32_t>(
        {
            { Variant(std::int16_t { 5 }), 5 },
            { Variant(static_cast<std::int32_t>(0x80000008)), static_cast<std::int32_t>(0x80000008) },
            { Variant(2147483647.0), 2147483647 },
            { Variant(2147483648.0), err(DISP_E_OVERFLOW) },
            { Variant(9060.0f), 9060 },
            { Variant(u"-12"), -12 },
        },
        &Variant::toI4);
    // 0.5 and 8.25 are exact in binary, which lets the rows compare floats for equality. 1e39 fits
    // a double but exceeds the largest float, about 3.4e38.
    checkAll<float>(
        {
            { Variant(std::int16_t { 9060 }), 9060.0f },
            { Variant(0.5), 0.5f },
            { Variant(1e39), err(DISP_E_OVERFLOW) },
            { Variant(u"8.25"), 8.25f },
            { Variant(u"x"), err(DISP_E_TYPEMISMATCH) },
        },
        &Variant::toR4);
}

TEST(VariantConversion, ToBoolAndText)
{
    // 0.25 counts as true, so the test for zero must come before any rounding to an integer, which
    // would give 0.
    checkAll<VARIANT_BOOL>(
        {
            { Variant(std::int16_t { 0 }), VARIANT_FALSE },
            { Variant(7), VARIANT_TRUE },
            { Variant(0.25f), VARIANT_TRUE },
            { Variant(u"false"), VARIANT_FALSE },
            { Variant(u"-1"), VARIANT_TRUE },
            { Variant::fromBool(1), VARIANT_TRUE },
            { Variant(u"maybe"), err(DISP_E_TYPEMISMATCH) },
        },
        &Variant::toVariantBool);
    checkAll<QString>(
        {
            { Variant(), QString() },
            { Variant(std::int16_t { -3 }), QStringLiteral("-3") },
            { Variant(8.25f), QStringLiteral("8.25") },
            { Variant(true), QStringLiteral("True") },
            { Variant(false), QStringLiteral("False") },
            { Variant(u"Stop Recording"), QStringLiteral("Stop Recording") },
            { Variant(DispatchPtr {}), err(DISP_E_TYPEMISMATCH) },
        },
        &Variant::toText);
}

TEST(VariantConversion, ObjectsAcceptNothingButNotNumbers)
{
    // Nothing and a null object both convert successfully to a null picture, which is a value and
    // not an error.
    EXPECT_EQ(Variant().toPicture().value(), nullptr);
    EXPECT_EQ(Variant(DispatchPtr {}).toPicture().value(), nullptr);
    EXPECT_EQ(Variant(3).toPicture().error(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Variant(3).toObject().error(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Variant(u"Arial").toFont().error(), DISP_E_TYPEMISMATCH);
    auto picture = std::make_shared<const tv::gdi::Picture>(
        QImage(2, 2, QImage::Format_RGB32), QByteArray(), tv::gdi::Picture::Kind::Other);
    // Shared pointers compare by address, so this passes when the very same picture comes back,
    // not an equal copy.
    EXPECT_EQ(Variant(tv::gdi::PicturePtr(picture)).toPicture().value(), picture);
}

TEST(VariantReference, AssignWritesThroughAndConversionsLookThrough)
{
    Variant keyAscii(std::int16_t { 65 });
    Variant ref = Variant::byRef(keyAscii);
    EXPECT_TRUE(ref.isByRef());
    EXPECT_EQ(ref.type(), Variant::Type::I2);
    EXPECT_EQ(ref.toI2().value(), 65);

    ref.assign(Variant(std::int16_t { 0 }));
    EXPECT_EQ(keyAscii.toI2().value(), 0);

    // A reference to a reference refers to the original; assigning a reference stores its value.
    Variant refToRef = Variant::byRef(ref);
    Variant other(std::int16_t { 9 });
    // The 9 travels through two references into keyAscii. Had the reference itself been stored,
    // keyAscii would report isByRef.
    refToRef.assign(Variant::byRef(other));
    EXPECT_FALSE(keyAscii.isByRef());
    EXPECT_EQ(keyAscii.toI2().value(), 9);

    Variant plain(1);
    plain.assign(Variant(u"now text"));
    EXPECT_EQ(plain.type(), Variant::Type::Text);
}

TEST(VariantSameValue, NumbersCompareByAmountAcrossWidths)
{
    struct Case {
        Variant a, b;
        bool same;
    };
    auto picture = std::make_shared<const tv::gdi::Picture>(
        QImage(1, 1, QImage::Format_RGB32), QByteArray(), tv::gdi::Picture::Kind::Other);
    tv::gdi::Font bold;
    bold.weight = 700;
    // Nothing equals 0, empty text and a null picture, but text is never parsed here: "1" differs
    // from 1, although toI4 would accept it. 9060.5 against 9060 guards against narrowing first,
    // since rounding the half to even would make them equal.
    const Case cases[] = {
        { Variant(9060.0f), Variant(std::int16_t { 9060 }), true },
        { Variant(9060.5f), Variant(std::int16_t { 9060 }), false },
        { Variant(0x8000000F), Variant(0x8000000F), true },
        { Variant(-1), Variant(true), true },
        { Variant(std::int16_t { 0 }), Variant(), true },
        { Variant(u""), Variant(), true },
        { Variant(u"a"), Variant(u"A"), false },
        { Variant(u"1"), Variant(1), false },
        { Variant(tv::gdi::PicturePtr {}), Variant(), true },
        { Variant(tv::gdi::PicturePtr(picture)), Variant(), false },
        { Variant(tv::gdi::PicturePtr(picture)), Variant(tv::gdi::PicturePtr(picture)), true },
        { Variant(tv::gdi::Font {}), Variant(tv::gdi::Font {}), true },
        { Variant(tv::gdi::Font {}), Variant(bold), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.debugString().toStdString() + " vs " + c.b.debugString().toStdString());
        // Both orders are checked because the two operands may hold different types and the answer
        // must not depend on which side is asked.
        EXPECT_EQ(c.a.sameValue(c.b), c.same);
        EXPECT_EQ(c.b.sameValue(c.a), c.same);
    }
}
