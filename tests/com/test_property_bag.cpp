// Property bag: the default rule, names without regard to case, order, and the bag as an object.
#include "com/PropertyBag.h"

#include <gtest/gtest.h>

using namespace tv::com;

TEST(PropertyBag, WriteStoresNothingForAValueEqualToItsDefault)
{
    struct Case {
        const char* name;
        Variant value, defaultValue;
        // Whether the bag must hold the name after the write.
        bool stored;
    };
    tv::gdi::Font ambient;
    // A copy changed in size alone, so one differing field has to be enough to store the font.
    tv::gdi::Font other = ambient;
    other.size = 12;
    // Equality goes by value across number types: 9060.0f equals a 16-bit 9060 and is left out,
    // while 375.0f differs from 8145 and is stored. A null picture counts as equal to an empty
    // default.
    const Case cases[] = {
        { "Appearance", Variant(std::int16_t { 1 }), Variant(std::int16_t { 1 }), false },
        { "ScaleHeight", Variant(9060.0f), Variant(std::int16_t { 9060 }), false },
        { "ScaleWidth", Variant(375.0f), Variant(std::int16_t { 8145 }), true },
        { "TransparentColor", Variant(0x8000000Fu), Variant(0x8000000Fu), false },
        { "TransparentColor", Variant(0x00BEBEBEu), Variant(0x8000000Fu), true },
        { "ClipControls", Variant(true), Variant(true), false },
        { "RightToLeft", Variant(true), Variant(false), true },
        { "MoveStyle", Variant(0), Variant(std::int16_t { 0 }), false },
        { "ToolTipText", Variant(u""), Variant(u""), false },
        { "ToolTipText", Variant(u"Close"), Variant(u""), true },
        { "Picture", Variant(tv::gdi::PicturePtr {}), Variant(), false },
        { "Font", Variant(ambient), Variant(ambient), false },
        { "Font", Variant(other), Variant(ambient), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bag for each case, since several cases share a name and an earlier entry would
        // hide a missing one.
        PropertyBag bag;
        EXPECT_EQ(bag.WriteProperty(QString::fromLatin1(c.name), c.value, c.defaultValue), S_OK);
        EXPECT_EQ(bag.contains(QString::fromLatin1(c.name)), c.stored);
    }
}

TEST(PropertyBag, ReadMatchesNamesWithoutCaseAndFallsBackToTheDefault)
{
    PropertyBag bag;
    EXPECT_EQ(bag.WriteProperty(u"TransparentColor"_qs, Variant(0x00BEBEBEu), Variant(0x8000000Fu)), S_OK);
    EXPECT_EQ(bag.ReadProperty(u"transparentcolor", Variant(0)).toI4().value(), 0xBEBEBE);
    EXPECT_EQ(bag.ReadProperty(u"TRANSPARENTCOLOR").toI4().value(), 0xBEBEBE);
    // Nothing is stored under this name, so the default comes back with its own type.
    EXPECT_EQ(bag.ReadProperty(u"MoveStyle", Variant(std::int16_t { 0 })), Variant(std::int16_t { 0 }));
    // With no default given, an absent name reads as an empty Variant.
    EXPECT_TRUE(bag.ReadProperty(u"Picture").isEmpty());
}

TEST(PropertyBag, KeepsWriteOrderAndReplacesInPlace)
{
    PropertyBag bag;
    // store takes no default and so puts the value in unconditionally.
    bag.store(u"_extentx"_qs, Variant(661));
    EXPECT_EQ(bag.WriteProperty(u"Font"_qs, Variant(tv::gdi::Font {}), Variant()), S_OK);
    EXPECT_EQ(bag.WriteProperty(u"ForeColor"_qs, Variant(0x80000008u), Variant(0x80000012u)), S_OK);
    // The same name in other case: the font is replaced in its slot, so the size stays 3 and
    // ForeColor stays last.
    EXPECT_EQ(bag.WriteProperty(u"FONT"_qs, Variant(tv::gdi::Font { .name = u"Arial"_qs }), Variant()), S_OK);
    ASSERT_EQ(bag.size(), 3u);
    EXPECT_EQ(bag.entries()[0].name, u"_extentx"_qs);
    EXPECT_EQ(bag.entries()[1].value.toFont()->name, u"Arial"_qs);
    EXPECT_EQ(bag.entries()[2].name, u"ForeColor"_qs);

    // Writing the default again drops the earlier value, so a save reflects the current state.
    EXPECT_EQ(bag.WriteProperty(u"forecolor"_qs, Variant(0x80000012u), Variant(0x80000012u)), S_OK);
    EXPECT_FALSE(bag.contains(u"ForeColor"));
}

TEST(PropertyBag, RefusesValuesThatCannotBeStoredAndStoresReferencesByValue)
{
    PropertyBag bag;
    EXPECT_EQ(bag.WriteProperty(u"X"_qs, Variant::missing()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bag.WriteProperty(u"X"_qs, Variant::error(E_FAIL)), DISP_E_TYPEMISMATCH);
    // A refused write must leave no entry behind, not even an empty one.
    EXPECT_EQ(bag.size(), 0u);

    Variant local(5);
    // The bag must copy what the reference points to at this moment: local becomes 6 afterwards,
    // and the bag still reads 5.
    EXPECT_EQ(bag.WriteProperty(u"X"_qs, Variant::byRef(local)), S_OK);
    local = Variant(6);
    EXPECT_FALSE(bag.entries()[0].value.isByRef());
    EXPECT_EQ(bag.ReadProperty(u"x").toI4().value(), 5);
}

TEST(PropertyBag, IsADispatchObjectForTheHostsEvents)
{
    auto bag = std::make_shared<PropertyBag>();
    // The host's handlers see the bag only through IDispatch, so its methods are called by name
    // from here on.
    auto dispatch = queryInterface<IDispatch>(bag);
    ASSERT_TRUE(dispatch);
    // Name, value, default, as in WriteProperty; 3 differs from 0 and is therefore stored.
    Variant write[] = { Variant(u"HostValue"), Variant(std::int16_t { 3 }), Variant(std::int16_t { 0 }) };
    EXPECT_TRUE(callMethod(*dispatch, u"writeproperty"_qs, write).has_value());
    Variant read[] = { Variant(u"hostvalue") };
    EXPECT_EQ(callMethod(*dispatch, u"ReadProperty"_qs, read).value(), Variant(std::int16_t { 3 }));
    // The second argument may be left out, as in the call before; here it is the answer for a name
    // the bag does not have.
    Variant readDefault[] = { Variant(u"absent"), Variant(u"fallback") };
    EXPECT_EQ(callMethod(*dispatch, u"ReadProperty"_qs, readDefault).value(), Variant(u"fallback"));
}
