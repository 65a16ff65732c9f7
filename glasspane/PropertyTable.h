// GlassPane's properties as one table, a row each in the interface's slot order: the name hosts
// use, the dispatch id, how the interface reaches the property, its default, its place among the
// stored properties, where its value lives (the surface, its scale, the inner picture box or the
// control's own variables) with the accessors there, the values a let accepts, and what a let
// sets off. One getter and one setter serve every row: a row whose value lives on the surface
// answers its default once the surface is gone and refuses a let with kObjectRequired. The
// dispatch table and the stored-property writer and reader read these rows, so a new property is
// one row here.
#pragma once

#include "GlassPane.h"
#include "base/Result.h"

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>

namespace glasspane {

class PropertyTable {
public:
    using Variant = tv::com::Variant;
    using HResult = tv::com::HResult;
    struct Row;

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

    // The numbers a let accepts, lowest..highest without gapLowest..gapHighest; any other is
    // kInvalidPropertyValue. A 32-bit let into a 16-bit value that does not fit is DISP_E_OVERFLOW
    // first.
    struct Range {
        double lowest = -std::numeric_limits<double>::infinity();
        double highest = std::numeric_limits<double>::infinity();
        double gapLowest = 1;
        double gapHighest = 0;

        constexpr bool admits(double value) const
        {
            return !(value < lowest || value > highest) && !(value >= gapLowest && value <= gapHighest);
        }
    };

    using Getter = Variant (*)(GlassPane&, const Row&);
    // Converts the value to the let's type first; a failed conversion is the result.
    using Setter = HResult (*)(GlassPane&, const Row&, const Variant&);

    struct Access {
        Source source;
        Getter get;
        Setter set { nullptr }; // without the host's change notification, which the dispatch adds
    };

    struct Row {
        const char16_t* name;
        tv::com::DISPID id;
        Kind kind;
        Default fallback;
        int stored; // 1 for the first property written; 0 for one that is not stored
        Access access;
        Range range {};
        Setter loader { nullptr }; // loading the stored value where that differs from a let
        const char16_t* loadsAfter { nullptr }; // loaded right after the row of this name

        Source source() const { return access.source; }
        Variant get(GlassPane& self) const { return access.get(self, *this); }
        HResult set(GlassPane& self, const Variant& value) const { return access.set(self, *this, value); }
        HResult load(GlassPane& self, const Variant& value) const
        {
            return (loader ? loader : access.set)(self, *this, value);
        }
    };

    static constexpr std::span<const Row> rows();
    static constexpr std::size_t storedCount();
    // Indexes of the stored rows in rows(), first written first.
    static constexpr std::span<const std::size_t> storedOrder();

    // The default as a value; for Font it is the container's ambient font at this moment.
    static Variant defaultValue(const Row& row, const tv::gdi::Font& ambientFont);

    static constexpr Default i2(std::int16_t value) { return { Default::Form::I2, value }; }
    static constexpr Default i4(std::uint32_t value) { return { Default::Form::I4, static_cast<std::int32_t>(value) }; }
    static constexpr Default boolean(bool value) { return { Default::Form::Bool, value ? -1 : 0 }; }
    static constexpr Default noText() { return { Default::Form::Text, 0 }; }
    static constexpr Default noPicture() { return { Default::Form::Picture, 0 }; }
    static constexpr Default ambientFont() { return { Default::Form::AmbientFont, 0 }; }
    static constexpr Default none() { return { Default::Form::None, 0 }; }

    static constexpr Range between(double lowest, double highest) { return { lowest, highest }; }
    static constexpr Range between(double lowest, double highest, double gapLowest, double gapHighest)
    {
        return { lowest, highest, gapLowest, gapHighest };
    }
    static constexpr Range atLeast(double lowest) { return { .lowest = lowest }; }
    static constexpr Range nonZero() { return { .gapLowest = 0, .gapHighest = 0 }; }

    // The parts a value lives on.
    struct OnSurface {
        static constexpr Source source = Source::Surface;
        static UserControl& of(GlassPane& self) { return self.userControl(); }
    };
    struct OnScale {
        static constexpr Source source = Source::Surface;
        static tv::forms::ScaleSystem& of(GlassPane& self) { return self.userControl().scale(); }
    };
    struct OnPicture1 {
        static constexpr Source source = Source::Picture1;
        static InnerPictureBox& of(GlassPane& self) { return self.picture1(); }
    };
    // A getter or setter of the control itself, for a value that lives on the part named.
    template<class Part> struct OnControl {
        static constexpr Source source = Part::source;
        static GlassPane& of(GlassPane& self) { return self; }
    };

    // What a let sets off once the value is in.
    struct Nothing {
        static void after(GlassPane&) { }
    };
    struct Refit {
        static void after(GlassPane& self) { self.UserControl_Resize(); }
    };
    struct Repaint {
        static void after(GlassPane& self)
        {
            self.picture1().Refresh();
            self.ApplyPicture();
        }
    };
    // The inner box follows the surface's scale.
    template<auto Get, auto Set> struct ScaleToPicture1 {
        static void after(GlassPane& self) { (self.picture1().*Set)((self.userControl().scale().*Get)()); }
    };

    // Value is the getter's type; a let converts to Let, checks the row's range and passes the
    // value to Set.
    template<class Part, class Value, auto Get, auto Set = nullptr, class After = Nothing, class Let = Value>
    static constexpr Access on()
    {
        if constexpr (std::is_same_v<decltype(Set), std::nullptr_t>)
            return { Part::source, &get<Part, Value, Get> };
        else
            return { Part::source, &get<Part, Value, Get>, &set<Part, Let, Set, After> };
    }
    // A 16-bit enumeration let as a 32-bit number.
    template<class Part, auto Get, auto Set, class After = Nothing> static constexpr Access enumeration()
    {
        return on<Part, std::int16_t, Get, Set, After, std::int32_t>();
    }
    // One of the control's own variables.
    template<auto Member> static constexpr Access variable()
    {
        return { Source::Control, &getVariable<Member>, &setVariable<Member> };
    }
    // A load that differs from the let, through the let's conversion and checks.
    template<class Let, auto Load> static constexpr Setter loading()
    {
        return &set<OnControl<OnSurface>, Let, Load, Nothing>;
    }

    // The background and the surface's, repainted; the mask colour stays as loaded.
    static void letTransparentColor(GlassPane& self, std::int32_t value);
    // The stored rows whose loading differs from their let (StoredProperties.cpp): no refresh, no
    // UserControl_Resize, and the mask colour set from the transparent colour.
    static void loadTransparentColor(GlassPane& self, std::int32_t value);
    static void loadBorderStyle(GlassPane& self, std::int16_t value);
    static void loadMouseIcon(GlassPane& self, tv::gdi::PicturePtr icon); // notifies, as its let does
    static void loadPicture(GlassPane& self, tv::gdi::PicturePtr picture);
    static void loadScaleMode(GlassPane& self, std::int16_t value);

private:
    template<class Part, class Value, auto Get> static Variant get(GlassPane& self, const Row& row);
    template<class Part, class Let, auto Set, class After>
    static HResult set(GlassPane& self, const Row& row, const Variant& value);
    template<auto Member> static Variant getVariable(GlassPane& self, const Row&) { return Variant(self.*Member); }
    template<auto Member> static HResult setVariable(GlassPane& self, const Row&, const Variant& value);

    template<class F> struct Parameter;
    template<class C, class R, class A> struct Parameter<R (C::*)(A)> {
        using type = std::remove_cvref_t<A>;
    };
    template<class R, class A> struct Parameter<R (*)(GlassPane&, A)> {
        using type = std::remove_cvref_t<A>;
    };
    template<class T> static tv::base::Result<T, HResult> convert(const Variant& value);
    template<class T> static T deadValue(const Default& fallback);

    using G = GlassPane;
    using U = UserControl;
    using P = InnerPictureBox;
    using Scale = tv::forms::ScaleSystem;

    static const Row kRows[];
};

// clang-format off
inline constexpr PropertyTable::Row PropertyTable::kRows[] {
    { u"Appearance", 0x68030026, Kind::Let, i2(1), 1, enumeration<OnSurface, &U::Appearance, &U::setAppearance>(), between(0, 1) },
    { u"TransparentColor", 0x68030025, Kind::Let, i4(tv::forms::vbButtonFace), 2, on<OnPicture1, std::int32_t, &P::BackColor, &letTransparentColor>(), {}, loading<std::int32_t, &loadTransparentColor>() },
    { u"BackStyle", 0x68030024, Kind::Let, i2(0), 3, enumeration<OnSurface, &U::BackStyle, &U::setBackStyle>(), between(0, 1) },
    { u"BorderStyle", 0x68030023, Kind::Let, i2(0), 4, enumeration<OnSurface, &U::BorderStyle, &U::setBorderStyle, Refit>(), between(0, 1), loading<std::int32_t, &loadBorderStyle>() },
    { u"ClipControls", 0x68030022, Kind::Let, boolean(true), 5, on<OnSurface, bool, &U::ClipControls, &U::setClipControls>() },
    { u"DrawMode", 0x68030021, Kind::Let, i2(13), 6, enumeration<OnPicture1, &P::DrawMode, &P::setDrawMode>(), between(1, 16) },
    { u"DrawStyle", 0x68030020, Kind::Let, i2(0), 7, enumeration<OnPicture1, &P::DrawStyle, &P::setDrawStyle>(), between(0, 6) },
    { u"DrawWidth", 0x6803001F, Kind::Let, i2(1), 8, on<OnPicture1, std::int16_t, &P::DrawWidth, &P::setDrawWidth>(), atLeast(1) },
    { u"Enabled", 0x6803001E, Kind::Let, boolean(true), 9, on<OnSurface, bool, &U::Enabled, &U::setEnabled>() },
    { u"FillColor", 0x6803001D, Kind::Let, i4(0), 10, on<OnPicture1, std::int32_t, &P::FillColor, &P::setFillColor>() },
    { u"FillStyle", 0x6803001C, Kind::Let, i2(1), 11, enumeration<OnPicture1, &P::FillStyle, &P::setFillStyle>(), between(0, 7) },
    { u"Font", static_cast<tv::com::DISPID>(0xFFFFFE00), Kind::Reference, ambientFont(), 12, on<OnPicture1, tv::gdi::Font, &P::Font, &P::setFont>() },
    { u"FontTransparent", 0x6803001B, Kind::Let, boolean(true), 13, on<OnPicture1, bool, &P::FontTransparent, &P::setFontTransparent>() },
    { u"ForeColor", 0x6803001A, Kind::Let, i4(tv::forms::vbButtonText), 14, on<OnPicture1, std::int32_t, &P::ForeColor, &P::setForeColor>() },
    { u"hwnd", 0x68030019, Kind::GetOnly, none(), 0, on<OnControl<OnSurface>, std::int32_t, &G::hwnd>() },
    { u"Image", 0x68030018, Kind::GetOnly, none(), 0, on<OnPicture1, tv::gdi::PicturePtr, &P::Image>() },
    { u"MouseIcon", 0x68030017, Kind::Reference, noPicture(), 15, on<OnSurface, tv::gdi::PicturePtr, &U::MouseIcon, &U::setMouseIcon>(), {}, loading<tv::gdi::PicturePtr, &loadMouseIcon>() },
    { u"MousePointer", 0x68030016, Kind::Let, i2(0), 16, enumeration<OnSurface, &U::MousePointer, &U::setMousePointer>(), between(0, 99, 16, 98) },
    { u"Picture", 0x68030015, Kind::Reference, noPicture(), 17, on<OnPicture1, tv::gdi::PicturePtr, &P::Picture, &P::setPicture, Repaint>(), {}, loading<tv::gdi::PicturePtr, &loadPicture>() },
    // A zero width or height would make every coordinate infinite; the scale refuses it.
    { u"ScaleHeight", 0x68030014, Kind::Let, i2(9060), 18, on<OnScale, float, &Scale::ScaleHeight, &Scale::setScaleHeight, ScaleToPicture1<&Scale::ScaleHeight, &P::setScaleHeight>>(), nonZero() },
    { u"ScaleLeft", 0x68030013, Kind::Let, i2(0), 19, on<OnScale, float, &Scale::ScaleLeft, &Scale::setScaleLeft, ScaleToPicture1<&Scale::ScaleLeft, &P::setScaleLeft>>() },
    // A stored user scale is measured on the stored extents, so the mode comes after them.
    { u"ScaleMode", 0x68030012, Kind::Let, i2(1), 20, enumeration<OnScale, &Scale::ScaleMode, &Scale::setScaleMode, Refit>(), between(0, 7), loading<std::int32_t, &loadScaleMode>(), u"ScaleWidth" },
    { u"ScaleTop", 0x68030011, Kind::Let, i2(0), 21, on<OnScale, float, &Scale::ScaleTop, &Scale::setScaleTop, ScaleToPicture1<&Scale::ScaleTop, &P::setScaleTop>>() },
    { u"ScaleWidth", 0x68030010, Kind::Let, i2(8145), 22, on<OnScale, float, &Scale::ScaleWidth, &Scale::setScaleWidth, ScaleToPicture1<&Scale::ScaleWidth, &P::setScaleWidth>>(), nonZero() },
    { u"ToolTipText", 0x6803000F, Kind::Let, noText(), 23, on<OnPicture1, QString, &P::ToolTipText, &P::setToolTipText>() },
    { u"RightToLeft", 0x6803000E, Kind::Let, boolean(false), 24, on<OnPicture1, bool, &P::RightToLeft, &P::setRightToLeft>() },
    { u"WhatsThisHelpID", 0x6803000D, Kind::Let, i2(0), 25, on<OnPicture1, std::int32_t, &P::WhatsThisHelpID, &P::setWhatsThisHelpID>() },
    { u"OLEDragMode", 0x6803000C, Kind::Let, i2(0), 26, enumeration<OnPicture1, &P::OLEDragMode, &P::setOLEDragMode>(), between(0, 1) },
    { u"LinkTimeout", 0x6803000B, Kind::Let, i2(50), 28, on<OnPicture1, std::int16_t, &P::LinkTimeout, &P::setLinkTimeout>() },
    { u"LinkTopic", 0x6803000A, Kind::Let, noText(), 29, on<OnPicture1, QString, &P::LinkTopic, &P::setLinkTopic>() },
    { u"LinkItem", 0x68030009, Kind::Let, noText(), 30, on<OnPicture1, QString, &P::LinkItem, &P::setLinkItem>() },
    { u"LinkMode", 0x68030008, Kind::Let, i2(0), 31, enumeration<OnPicture1, &P::LinkMode, &P::setLinkMode>(), between(0, 3) },
    { u"hDC", 0x68030007, Kind::GetOnly, none(), 0, on<OnSurface, std::int32_t, &U::hDC>() },
    { u"CurrentX", 0x68030006, Kind::Let, i2(0), 32, on<OnPicture1, float, &P::CurrentX, &P::setCurrentX>() },
    { u"CurrentY", 0x68030005, Kind::Let, i2(0), 33, on<OnPicture1, float, &P::CurrentY, &P::setCurrentY>() },
    { u"OLEDropMode", 0x68030004, Kind::Let, i2(0), 27, enumeration<OnSurface, &U::OLEDropMode, &U::setOLEDropMode>(), between(0, 2) },
    { u"AutoRedraw", 0x68030003, Kind::Let, boolean(true), 34, variable<&G::m_AutoRedraw>() },
    { u"Canvas", 0x68030002, Kind::GetOnly, none(), 0, on<OnControl<OnPicture1>, tv::com::DispatchPtr, &G::Canvas>() },
    { u"Moveable", 0x68030001, Kind::Let, boolean(false), 35, variable<&G::m_Moveable>() },
    { u"MoveStyle", 0x68030000, Kind::Let, i2(0), 36, variable<&G::m_MoveStyle>() },
};
// clang-format on

namespace property_rows {

    consteval bool sameName(const char16_t* a, std::u16string_view b)
    {
        return a && std::u16string_view(a) == b;
    }

} // namespace property_rows

constexpr std::span<const PropertyTable::Row> PropertyTable::rows()
{
    return kRows;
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

template<class Part, class Value, auto Get> PropertyTable::Variant PropertyTable::get(GlassPane& self, const Row& row)
{
    if (Part::source != Source::Control && !self.alive())
        return Variant(deadValue<Value>(row.fallback));
    return Variant(static_cast<Value>((Part::of(self).*Get)()));
}

template<class Part, class Let, auto Set, class After>
PropertyTable::HResult PropertyTable::set(GlassPane& self, const Row& row, const Variant& value)
{
    auto converted = convert<Let>(value);
    if (!converted)
        return converted.error();
    if (Part::source != Source::Control && !self.alive())
        return kObjectRequired;
    using Parameter = typename Parameter<decltype(Set)>::type;
    if constexpr (std::is_arithmetic_v<Let> && !std::is_same_v<Let, bool>) {
        if constexpr (std::is_same_v<Let, std::int32_t> && std::is_same_v<Parameter, std::int16_t>)
            if (!narrowEnumValue(*converted))
                return tv::com::DISP_E_OVERFLOW;
        if (!row.range.admits(static_cast<double>(*converted)))
            return kInvalidPropertyValue;
    }
    auto&& argument = [&]() -> decltype(auto) {
        if constexpr (std::is_arithmetic_v<Parameter>)
            return static_cast<Parameter>(*converted);
        else
            return std::move(*converted);
    }();
    if constexpr (std::is_member_function_pointer_v<decltype(Set)>) {
        using Returned = decltype((Part::of(self).*Set)(std::move(argument)));
        if constexpr (std::is_same_v<Returned, HResult>) {
            if (const HResult code = (Part::of(self).*Set)(std::move(argument)); code.failed())
                return code;
        } else {
            (Part::of(self).*Set)(std::move(argument));
        }
    } else {
        Set(self, std::move(argument));
    }
    After::after(self);
    return tv::com::S_OK;
}

template<auto Member>
PropertyTable::HResult PropertyTable::setVariable(GlassPane& self, const Row&, const Variant& value)
{
    using Value = std::remove_cvref_t<decltype(self.*Member)>;
    auto converted = convert<Value>(value);
    if (!converted)
        return converted.error();
    self.*Member = *converted;
    return tv::com::S_OK;
}

template<class T> T PropertyTable::deadValue(const Default& fallback)
{
    if constexpr (std::is_same_v<T, bool>)
        return fallback.value != 0;
    else if constexpr (std::is_arithmetic_v<T>)
        return fallback.form == Default::Form::I2 || fallback.form == Default::Form::I4 ? static_cast<T>(fallback.value)
                                                                                        : T {};
    else
        return T {};
}

template<class T> tv::base::Result<T, PropertyTable::HResult> PropertyTable::convert(const Variant& value)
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
