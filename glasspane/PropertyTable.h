// GlassPane's properties as one table, a row each in the interface's slot order: the name hosts
// use, the dispatch id, how the interface reaches the property, its default, its place among the
// stored properties and where its value lives, with the functions that get, set and load it.
// The dispatch table, the stored-property writer and reader and the getters of a control that
// has lost its surface all read these rows, so a new property is one row here plus its getter
// and setter on GlassPane.
#pragma once

#include "GlassPane.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace glasspane {

class PropertyTable {
public:
    using Variant = tv::com::Variant;
    using HResult = tv::com::HResult;

    enum class Kind : std::uint8_t {
        Let, // get, and let by value
        Reference, // get, and set by reference (the object properties)
        GetOnly,
    };

    // Where the value lives. Control rows are the control's own variables: they answer without
    // the surface, and load after the surface has been fitted and the picture applied.
    enum class Source : std::uint8_t { Surface, Picture1, Control };

    // The default given with every stored read and write, and what a getter reports once the
    // surface is gone. Numbers are 16-bit except the colours, as the stored form has them.
    struct Default {
        enum class Form : std::uint8_t { None, I2, I4, Bool, Text, Picture, AmbientFont };
        Form form;
        std::int32_t value;
    };

    using Getter = Variant (*)(GlassPane&);
    // Converts the value to the setter's parameter type first; a failed conversion is the result.
    using Setter = HResult (*)(GlassPane&, const Variant&);

    struct Row {
        const char16_t* name;
        tv::com::DISPID id;
        Kind kind;
        Default fallback;
        int stored; // 1 for the first property written; 0 for one that is not stored
        Source source;
        Getter get;
        Setter set; // without the host's change notification, which the dispatch adds
        Setter load { nullptr }; // loading the stored value where that differs from set
        const char16_t* loadsAfter { nullptr }; // loaded right after the row of this name
    };

    static constexpr std::span<const Row> rows();
    static constexpr std::size_t storedCount();
    // Indexes of the stored rows in rows(), first written first.
    static constexpr std::span<const std::size_t> storedOrder();

    static consteval const Row& row(std::u16string_view name);
    // A property's default as its getter's type, for a control without its surface.
    template<class T> static consteval T fallback(std::u16string_view name);
    // The default as a value; for Font it is the container's ambient font at this moment.
    static Variant defaultValue(const Row& row, const tv::gdi::Font& ambientFont);

    template<auto Get> static Variant get(GlassPane& self) { return Variant((self.*Get)()); }
    template<auto Set> static HResult set(GlassPane& self, const Variant& value);

    // The stored rows whose loading differs from their setter (StoredProperties.cpp): no refresh, no
    // UserControl_Resize, and the mask colour set from the transparent colour.
    static HResult loadTransparentColor(GlassPane& self, std::int32_t value);
    static HResult loadBorderStyle(GlassPane& self, std::int32_t value);
    static HResult loadMouseIcon(GlassPane& self, tv::gdi::PicturePtr icon); // notifies, as its let does
    static HResult loadPicture(GlassPane& self, tv::gdi::PicturePtr picture);
    static HResult loadScaleMode(GlassPane& self, std::int32_t value);

    static constexpr Default i2(std::int16_t value) { return { Default::Form::I2, value }; }
    static constexpr Default i4(std::uint32_t value) { return { Default::Form::I4, static_cast<std::int32_t>(value) }; }
    static constexpr Default boolean(bool value) { return { Default::Form::Bool, value ? -1 : 0 }; }
    static constexpr Default noText() { return { Default::Form::Text, 0 }; }
    static constexpr Default noPicture() { return { Default::Form::Picture, 0 }; }
    static constexpr Default ambientFont() { return { Default::Form::AmbientFont, 0 }; }
    static constexpr Default none() { return { Default::Form::None, 0 }; }

private:
    template<class F> struct SetterArgument;
    template<class A> struct SetterArgument<HResult (GlassPane::*)(A)> {
        using type = std::remove_cvref_t<A>;
    };
    template<class A> struct SetterArgument<HResult (*)(GlassPane&, A)> {
        using type = std::remove_cvref_t<A>;
    };
    template<class T> static std::expected<T, HResult> convert(const Variant& value);
};

namespace property_rows {

    using T = PropertyTable;
    using K = PropertyTable::Kind;
    using S = PropertyTable::Source;
    using G = GlassPane;

    // clang-format off
    inline constexpr PropertyTable::Row kRows[] {
        { u"Appearance", 0x68030026, K::Let, T::i2(1), 1, S::Surface, T::get<&G::Appearance>, T::set<&G::setAppearance> },
        { u"TransparentColor", 0x68030025, K::Let, T::i4(tv::forms::vbButtonFace), 2, S::Picture1, T::get<&G::TransparentColor>, T::set<&G::setTransparentColor>, T::set<&T::loadTransparentColor> },
        { u"BackStyle", 0x68030024, K::Let, T::i2(0), 3, S::Surface, T::get<&G::BackStyle>, T::set<&G::setBackStyle> },
        { u"BorderStyle", 0x68030023, K::Let, T::i2(0), 4, S::Surface, T::get<&G::BorderStyle>, T::set<&G::setBorderStyle>, T::set<&T::loadBorderStyle> },
        { u"ClipControls", 0x68030022, K::Let, T::boolean(true), 5, S::Surface, T::get<&G::ClipControls>, T::set<&G::setClipControls> },
        { u"DrawMode", 0x68030021, K::Let, T::i2(13), 6, S::Picture1, T::get<&G::DrawMode>, T::set<&G::setDrawMode> },
        { u"DrawStyle", 0x68030020, K::Let, T::i2(0), 7, S::Picture1, T::get<&G::DrawStyle>, T::set<&G::setDrawStyle> },
        { u"DrawWidth", 0x6803001F, K::Let, T::i2(1), 8, S::Picture1, T::get<&G::DrawWidth>, T::set<&G::setDrawWidth> },
        { u"Enabled", 0x6803001E, K::Let, T::boolean(true), 9, S::Surface, T::get<&G::Enabled>, T::set<&G::setEnabled> },
        { u"FillColor", 0x6803001D, K::Let, T::i4(0), 10, S::Picture1, T::get<&G::FillColor>, T::set<&G::setFillColor> },
        { u"FillStyle", 0x6803001C, K::Let, T::i2(1), 11, S::Picture1, T::get<&G::FillStyle>, T::set<&G::setFillStyle> },
        { u"Font", static_cast<tv::com::DISPID>(0xFFFFFE00), K::Reference, T::ambientFont(), 12, S::Picture1, T::get<&G::Font>, T::set<&G::setFont> },
        { u"FontTransparent", 0x6803001B, K::Let, T::boolean(true), 13, S::Picture1, T::get<&G::FontTransparent>, T::set<&G::setFontTransparent> },
        { u"ForeColor", 0x6803001A, K::Let, T::i4(tv::forms::vbButtonText), 14, S::Picture1, T::get<&G::ForeColor>, T::set<&G::setForeColor> },
        { u"hwnd", 0x68030019, K::GetOnly, T::none(), 0, S::Surface, T::get<&G::hwnd>, nullptr },
        { u"Image", 0x68030018, K::GetOnly, T::none(), 0, S::Picture1, T::get<&G::Image>, nullptr },
        { u"MouseIcon", 0x68030017, K::Reference, T::noPicture(), 15, S::Surface, T::get<&G::MouseIcon>, T::set<&G::setMouseIcon>, T::set<&T::loadMouseIcon> },
        { u"MousePointer", 0x68030016, K::Let, T::i2(0), 16, S::Surface, T::get<&G::MousePointer>, T::set<&G::setMousePointer> },
        { u"Picture", 0x68030015, K::Reference, T::noPicture(), 17, S::Picture1, T::get<&G::Picture>, T::set<&G::setPicture>, T::set<&T::loadPicture> },
        { u"ScaleHeight", 0x68030014, K::Let, T::i2(9060), 18, S::Surface, T::get<&G::ScaleHeight>, T::set<&G::setScaleHeight> },
        { u"ScaleLeft", 0x68030013, K::Let, T::i2(0), 19, S::Surface, T::get<&G::ScaleLeft>, T::set<&G::setScaleLeft> },
        // A stored user scale is measured on the stored extents, so the mode comes after them.
        { u"ScaleMode", 0x68030012, K::Let, T::i2(1), 20, S::Surface, T::get<&G::ScaleMode>, T::set<&G::setScaleMode>, T::set<&T::loadScaleMode>, u"ScaleWidth" },
        { u"ScaleTop", 0x68030011, K::Let, T::i2(0), 21, S::Surface, T::get<&G::ScaleTop>, T::set<&G::setScaleTop> },
        { u"ScaleWidth", 0x68030010, K::Let, T::i2(8145), 22, S::Surface, T::get<&G::ScaleWidth>, T::set<&G::setScaleWidth> },
        { u"ToolTipText", 0x6803000F, K::Let, T::noText(), 23, S::Picture1, T::get<&G::ToolTipText>, T::set<&G::setToolTipText> },
        { u"RightToLeft", 0x6803000E, K::Let, T::boolean(false), 24, S::Picture1, T::get<&G::RightToLeft>, T::set<&G::setRightToLeft> },
        { u"WhatsThisHelpID", 0x6803000D, K::Let, T::i2(0), 25, S::Picture1, T::get<&G::WhatsThisHelpID>, T::set<&G::setWhatsThisHelpID> },
        { u"OLEDragMode", 0x6803000C, K::Let, T::i2(0), 26, S::Picture1, T::get<&G::OLEDragMode>, T::set<&G::setOLEDragMode> },
        { u"LinkTimeout", 0x6803000B, K::Let, T::i2(50), 28, S::Picture1, T::get<&G::LinkTimeout>, T::set<&G::setLinkTimeout> },
        { u"LinkTopic", 0x6803000A, K::Let, T::noText(), 29, S::Picture1, T::get<&G::LinkTopic>, T::set<&G::setLinkTopic> },
        { u"LinkItem", 0x68030009, K::Let, T::noText(), 30, S::Picture1, T::get<&G::LinkItem>, T::set<&G::setLinkItem> },
        { u"LinkMode", 0x68030008, K::Let, T::i2(0), 31, S::Picture1, T::get<&G::LinkMode>, T::set<&G::setLinkMode> },
        { u"hDC", 0x68030007, K::GetOnly, T::none(), 0, S::Surface, T::get<&G::hDC>, nullptr },
        { u"CurrentX", 0x68030006, K::Let, T::i2(0), 32, S::Picture1, T::get<&G::CurrentX>, T::set<&G::setCurrentX> },
        { u"CurrentY", 0x68030005, K::Let, T::i2(0), 33, S::Picture1, T::get<&G::CurrentY>, T::set<&G::setCurrentY> },
        { u"OLEDropMode", 0x68030004, K::Let, T::i2(0), 27, S::Surface, T::get<&G::OLEDropMode>, T::set<&G::setOLEDropMode> },
        { u"AutoRedraw", 0x68030003, K::Let, T::boolean(true), 34, S::Control, T::get<&G::AutoRedraw>, T::set<&G::setAutoRedraw> },
        { u"Canvas", 0x68030002, K::GetOnly, T::none(), 0, S::Picture1, T::get<&G::Canvas>, nullptr },
        { u"Moveable", 0x68030001, K::Let, T::boolean(false), 35, S::Control, T::get<&G::Moveable>, T::set<&G::setMoveable> },
        { u"MoveStyle", 0x68030000, K::Let, T::i2(0), 36, S::Control, T::get<&G::MoveStyle>, T::set<&G::setMoveStyle> },
    };
    // clang-format on

    consteval bool sameName(const char16_t* a, std::u16string_view b)
    {
        return a && std::u16string_view(a) == b;
    }

} // namespace property_rows

constexpr std::span<const PropertyTable::Row> PropertyTable::rows()
{
    return property_rows::kRows;
}

constexpr std::size_t PropertyTable::storedCount()
{
    std::size_t count = 0;
    for (const Row& row : rows())
        count += row.stored > 0;
    return count;
}

namespace property_rows {

    inline constexpr auto kStoredOrder = [] {
        std::array<std::size_t, PropertyTable::storedCount()> order {};
        for (std::size_t i = 0; i < PropertyTable::rows().size(); ++i)
            if (const int stored = PropertyTable::rows()[i].stored; stored > 0 && stored <= int(order.size()))
                order[static_cast<std::size_t>(stored - 1)] = i;
        return order;
    }();

} // namespace property_rows

constexpr std::span<const std::size_t> PropertyTable::storedOrder()
{
    return property_rows::kStoredOrder;
}

consteval const PropertyTable::Row& PropertyTable::row(std::u16string_view name)
{
    for (const Row& row : rows())
        if (property_rows::sameName(row.name, name))
            return row;
    throw "no property of that name"; // not a constant expression: the build stops here
}

template<class T> consteval T PropertyTable::fallback(std::u16string_view name)
{
    const Default value = row(name).fallback;
    if (value.form == Default::Form::Bool)
        return static_cast<T>(value.value != 0);
    if (value.form != Default::Form::I2 && value.form != Default::Form::I4)
        throw "the property has no numeric default";
    return static_cast<T>(value.value);
}

template<auto Set> PropertyTable::HResult PropertyTable::set(GlassPane& self, const Variant& value)
{
    using Argument = typename SetterArgument<decltype(Set)>::type;
    auto converted = convert<Argument>(value);
    if (!converted)
        return converted.error();
    if constexpr (std::is_member_function_pointer_v<decltype(Set)>)
        return (self.*Set)(std::move(*converted));
    else
        return Set(self, std::move(*converted));
}

template<class T> std::expected<T, PropertyTable::HResult> PropertyTable::convert(const Variant& value)
{
    if constexpr (std::is_same_v<T, std::int16_t>)
        return value.toI2();
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return value.toI4();
    else if constexpr (std::is_same_v<T, float>)
        return value.toR4();
    else if constexpr (std::is_same_v<T, bool>)
        return value.toBool();
    else if constexpr (std::is_same_v<T, QString>)
        return value.toText();
    else if constexpr (std::is_same_v<T, tv::gdi::Font>)
        return value.toFont();
    else {
        static_assert(std::is_same_v<T, tv::gdi::PicturePtr>, "a setter parameter the table cannot convert to");
        return value.toPicture();
    }
}

namespace property_rows {

    consteval bool wellFormed()
    {
        std::array<int, PropertyTable::storedCount()> seen {};
        for (const PropertyTable::Row& row : PropertyTable::rows()) {
            if (row.kind == PropertyTable::Kind::GetOnly && row.stored > 0)
                return false;
            if (row.stored < 0 || row.stored > int(seen.size()) || (row.stored > 0 && seen[row.stored - 1]++))
                return false;
            if (row.stored > 0 && row.fallback.form == PropertyTable::Default::Form::None)
                return false;
            if (row.loadsAfter) {
                bool found = false;
                for (const PropertyTable::Row& other : PropertyTable::rows())
                    found = found || (other.stored > 0 && sameName(other.name, row.loadsAfter));
                if (!found)
                    return false;
            }
        }
        return true;
    }
    static_assert(wellFormed(), "stored places 1..N once each, each with a default and settable");

} // namespace property_rows

} // namespace glasspane
