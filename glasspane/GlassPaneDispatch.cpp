// The default interface _GlassPane as a dispatch table: every member with its dispatch id, in
// slot order. Arguments are converted here (a failed conversion is the call's result); the
// control's own functions do the work.
#include "Arguments.h"
#include "GlassPane.h"

namespace glasspane {

using tv::com::DISPID;
using tv::com::HResult;
using tv::com::Variant;
using Table = tv::com::DispatchTable<GlassPane>;
using Arguments = std::span<Variant>;

namespace {

    template<class T> Table::Result value(T v)
    {
        return Variant(std::move(v));
    }

    Table::Result done(HResult code)
    {
        if (code.failed())
            return std::unexpected(code);
        return Variant();
    }

    // Lets take the value converted to the setter's parameter type.
    template<class Convert, class Set> Table::Setter letWith(Convert convert, Set set)
    {
        return [convert, set](GlassPane& self, const Variant& v) -> HResult {
            auto converted = convert(v);
            if (!converted)
                return converted.error();
            return set(self, *converted);
        };
    }

    auto asI2 = [](const Variant& v) { return v.toI2(); };
    auto asI4 = [](const Variant& v) { return v.toI4(); };
    auto asR4 = [](const Variant& v) { return v.toR4(); };
    auto asBool = [](const Variant& v) { return v.toBool(); };
    auto asText = [](const Variant& v) { return v.toText(); };
    auto asFont = [](const Variant& v) { return v.toFont(); };
    auto asPicture = [](const Variant& v) { return v.toPicture(); };

    using I2Getter = std::int16_t (GlassPane::*)() const;
    using I2Setter = HResult (GlassPane::*)(std::int16_t);
    using I4Getter = std::int32_t (GlassPane::*)() const;
    using I4Setter = HResult (GlassPane::*)(std::int32_t);
    using R4Getter = float (GlassPane::*)() const;
    using R4Setter = HResult (GlassPane::*)(float);
    using BoolGetter = bool (GlassPane::*)() const;
    using BoolSetter = HResult (GlassPane::*)(bool);
    using TextGetter = QString (GlassPane::*)() const;
    using TextSetter = HResult (GlassPane::*)(const QString&);

    // An enumeration other than GPMoveStyle: read as 16 bits, taken as 32 and narrowed by the
    // setter, so an out-of-range value overflows before anything changes.
    Table::Member enumProperty(const char16_t* name, DISPID id, I2Getter get, I4Setter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asI4, [set](GlassPane& self, std::int32_t v) { return (self.*set)(v); }));
    }
    Table::Member integerProperty(const char16_t* name, DISPID id, I2Getter get, I2Setter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asI2, [set](GlassPane& self, std::int16_t v) { return (self.*set)(v); }));
    }
    Table::Member longProperty(const char16_t* name, DISPID id, I4Getter get, I4Setter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asI4, [set](GlassPane& self, std::int32_t v) { return (self.*set)(v); }));
    }
    Table::Member singleProperty(const char16_t* name, DISPID id, R4Getter get, R4Setter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asR4, [set](GlassPane& self, float v) { return (self.*set)(v); }));
    }
    Table::Member boolProperty(const char16_t* name, DISPID id, BoolGetter get, BoolSetter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asBool, [set](GlassPane& self, bool v) { return (self.*set)(v); }));
    }
    Table::Member textProperty(const char16_t* name, DISPID id, TextGetter get, TextSetter set)
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); },
            letWith(asText, [set](GlassPane& self, const QString& v) { return (self.*set)(v); }));
    }
    Table::Member pictureProperty(const char16_t* name, DISPID id, tv::gdi::PicturePtr (GlassPane::*get)() const,
        HResult (GlassPane::*set)(tv::gdi::PicturePtr))
    {
        return Table::property(
            QString::fromUtf16(name), id, [get](GlassPane& self) { return value((self.*get)()); }, {},
            letWith(asPicture, [set](GlassPane& self, tv::gdi::PicturePtr v) { return (self.*set)(std::move(v)); }));
    }
    Table::Member getOnly(const char16_t* name, DISPID id, std::function<Table::Result(GlassPane&)> get)
    {
        return Table::property(QString::fromUtf16(name), id, std::move(get));
    }
    Table::Member method(const char16_t* name, DISPID id, int required, int most, Table::Method call)
    {
        return Table::method(QString::fromUtf16(name), id, required, most, std::move(call));
    }

    // Two singles, as Point takes them.
    std::expected<std::pair<float, float>, HResult> twoSingles(Arguments arguments)
    {
        auto x = arguments[0].toR4();
        if (!x)
            return std::unexpected(x.error());
        auto y = arguments[1].toR4();
        if (!y)
            return std::unexpected(y.error());
        return std::pair { *x, *y };
    }

    // ScaleX / ScaleY: a size and two optional scale modes.
    Table::Result scaleConversion(GlassPane& self, Arguments arguments, bool horizontal)
    {
        auto size = arguments[0].toR4();
        if (!size)
            return std::unexpected(size.error());
        auto from = optionalInteger(arguments[1]);
        if (!from)
            return std::unexpected(from.error());
        auto to = optionalInteger(arguments[2]);
        if (!to)
            return std::unexpected(to.error());
        auto scaled = horizontal ? self.ScaleX(*size, *from, *to) : self.ScaleY(*size, *from, *to);
        if (!scaled)
            return std::unexpected(scaled.error());
        return Variant(*scaled);
    }

    Table::Result paintPicture(GlassPane& self, Arguments arguments)
    {
        auto picture = arguments[0].toPicture();
        if (!picture)
            return std::unexpected(picture.error());
        auto x1 = arguments[1].toR4();
        if (!x1)
            return std::unexpected(x1.error());
        auto y1 = arguments[2].toR4();
        if (!y1)
            return std::unexpected(y1.error());
        // The seven optional arguments go on as they came, a missing one staying missing.
        std::optional<float> sizes[6];
        for (std::size_t i = 0; i < 6; ++i) {
            auto size = optionalSingle(arguments[3 + i]);
            if (!size)
                return std::unexpected(size.error());
            sizes[i] = *size;
        }
        auto opcode = optionalLong(arguments[9]);
        if (!opcode)
            return std::unexpected(opcode.error());
        return done(
            self.PaintPicture(*picture, *x1, *y1, sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], *opcode));
    }

} // namespace

const tv::com::DispatchTable<GlassPane>& GlassPane::interfaceTable()
{
    static const Table table {
        enumProperty(u"Appearance", 0x68030026, &GlassPane::Appearance, &GlassPane::setAppearance),
        longProperty(u"TransparentColor", 0x68030025, &GlassPane::TransparentColor, &GlassPane::setTransparentColor),
        enumProperty(u"BackStyle", 0x68030024, &GlassPane::BackStyle, &GlassPane::setBackStyle),
        enumProperty(u"BorderStyle", 0x68030023, &GlassPane::BorderStyle, &GlassPane::setBorderStyle),
        boolProperty(u"ClipControls", 0x68030022, &GlassPane::ClipControls, &GlassPane::setClipControls),
        method(u"Cls", 0x60030030, 0, 0, [](GlassPane& self, Arguments) { return done(self.Cls()); }),
        enumProperty(u"DrawMode", 0x68030021, &GlassPane::DrawMode, &GlassPane::setDrawMode),
        enumProperty(u"DrawStyle", 0x68030020, &GlassPane::DrawStyle, &GlassPane::setDrawStyle),
        integerProperty(u"DrawWidth", 0x6803001F, &GlassPane::DrawWidth, &GlassPane::setDrawWidth),
        boolProperty(u"Enabled", 0x6803001E, &GlassPane::Enabled, &GlassPane::setEnabled),
        longProperty(u"FillColor", 0x6803001D, &GlassPane::FillColor, &GlassPane::setFillColor),
        enumProperty(u"FillStyle", 0x6803001C, &GlassPane::FillStyle, &GlassPane::setFillStyle),
        Table::property(
            QStringLiteral("Font"), static_cast<DISPID>(0xFFFFFE00), [](GlassPane& self) { return value(self.Font()); },
            {}, letWith(asFont, [](GlassPane& self, const tv::gdi::Font& font) { return self.setFont(font); })),
        boolProperty(u"FontTransparent", 0x6803001B, &GlassPane::FontTransparent, &GlassPane::setFontTransparent),
        longProperty(u"ForeColor", 0x6803001A, &GlassPane::ForeColor, &GlassPane::setForeColor),
        getOnly(u"hwnd", 0x68030019, [](GlassPane& self) { return value(self.hwnd()); }),
        getOnly(u"Image", 0x68030018, [](GlassPane& self) { return value(self.Image()); }),
        pictureProperty(u"MouseIcon", 0x68030017, &GlassPane::MouseIcon, &GlassPane::setMouseIcon),
        enumProperty(u"MousePointer", 0x68030016, &GlassPane::MousePointer, &GlassPane::setMousePointer),
        pictureProperty(u"Picture", 0x68030015, &GlassPane::Picture, &GlassPane::setPicture),
        method(u"Point", 0x60030039, 2, 2,
            [](GlassPane& self, Arguments arguments) -> Table::Result {
                auto at = twoSingles(arguments);
                if (!at)
                    return std::unexpected(at.error());
                return value(self.Point(at->first, at->second));
            }),
        method(u"Refresh", 0x6003003A, 0, 0, [](GlassPane& self, Arguments) { return done(self.Refresh()); }),
        method(u"Scale_", 0x6003003B, 0, 4,
            [](GlassPane& self, Arguments arguments) -> Table::Result {
                std::optional<float> corners[4];
                for (std::size_t i = 0; i < 4; ++i) {
                    auto corner = optionalSingle(arguments[i]);
                    if (!corner)
                        return std::unexpected(corner.error());
                    corners[i] = *corner;
                }
                return done(self.Scale_(corners[0], corners[1], corners[2], corners[3]));
            }),
        singleProperty(u"ScaleHeight", 0x68030014, &GlassPane::ScaleHeight, &GlassPane::setScaleHeight),
        singleProperty(u"ScaleLeft", 0x68030013, &GlassPane::ScaleLeft, &GlassPane::setScaleLeft),
        enumProperty(u"ScaleMode", 0x68030012, &GlassPane::ScaleMode, &GlassPane::setScaleMode),
        singleProperty(u"ScaleTop", 0x68030011, &GlassPane::ScaleTop, &GlassPane::setScaleTop),
        singleProperty(u"ScaleWidth", 0x68030010, &GlassPane::ScaleWidth, &GlassPane::setScaleWidth),
        method(u"ScaleX", 0x6003003C, 1, 3,
            [](GlassPane& self, Arguments arguments) { return scaleConversion(self, arguments, true); }),
        method(u"ScaleY", 0x6003003D, 1, 3,
            [](GlassPane& self, Arguments arguments) { return scaleConversion(self, arguments, false); }),
        method(u"TextWidth", 0x6003003E, 1, 1,
            [](GlassPane& self, Arguments arguments) -> Table::Result {
                auto text = arguments[0].toText();
                if (!text)
                    return std::unexpected(text.error());
                return value(self.TextWidth(*text));
            }),
        method(u"TextHeight", 0x6003003F, 1, 1,
            [](GlassPane& self, Arguments arguments) -> Table::Result {
                auto text = arguments[0].toText();
                if (!text)
                    return std::unexpected(text.error());
                return value(self.TextHeight(*text));
            }),
        textProperty(u"ToolTipText", 0x6803000F, &GlassPane::ToolTipText, &GlassPane::setToolTipText),
        method(u"ReplaceColor", 0x60030042, 2, 2,
            [](GlassPane& self, Arguments arguments) -> Table::Result {
                auto from = arguments[0].toI4();
                if (!from)
                    return std::unexpected(from.error());
                auto to = arguments[1].toI4();
                if (!to)
                    return std::unexpected(to.error());
                return done(self.ReplaceColor(*from, *to));
            }),
        boolProperty(u"RightToLeft", 0x6803000E, &GlassPane::RightToLeft, &GlassPane::setRightToLeft),
        longProperty(u"WhatsThisHelpID", 0x6803000D, &GlassPane::WhatsThisHelpID, &GlassPane::setWhatsThisHelpID),
        enumProperty(u"OLEDragMode", 0x6803000C, &GlassPane::OLEDragMode, &GlassPane::setOLEDragMode),
        integerProperty(u"LinkTimeout", 0x6803000B, &GlassPane::LinkTimeout, &GlassPane::setLinkTimeout),
        textProperty(u"LinkTopic", 0x6803000A, &GlassPane::LinkTopic, &GlassPane::setLinkTopic),
        textProperty(u"LinkItem", 0x68030009, &GlassPane::LinkItem, &GlassPane::setLinkItem),
        enumProperty(u"LinkMode", 0x68030008, &GlassPane::LinkMode, &GlassPane::setLinkMode),
        getOnly(u"hDC", 0x68030007, [](GlassPane& self) { return value(self.hDC()); }),
        singleProperty(u"CurrentX", 0x68030006, &GlassPane::CurrentX, &GlassPane::setCurrentX),
        singleProperty(u"CurrentY", 0x68030005, &GlassPane::CurrentY, &GlassPane::setCurrentY),
        method(u"PaintPicture", 0x60030043, 3, 10, paintPicture),
        enumProperty(u"OLEDropMode", 0x68030004, &GlassPane::OLEDropMode, &GlassPane::setOLEDropMode),
        method(u"OLEDrag", 0x60030049, 0, 0, [](GlassPane& self, Arguments) { return done(self.OLEDrag()); }),
        boolProperty(u"AutoRedraw", 0x68030003, &GlassPane::AutoRedraw, &GlassPane::setAutoRedraw),
        getOnly(u"Canvas", 0x68030002, [](GlassPane& self) { return value(self.Canvas()); }),
        boolProperty(u"Moveable", 0x68030001, &GlassPane::Moveable, &GlassPane::setMoveable),
        longProperty(u"MoveStyle", 0x68030000, &GlassPane::MoveStyle, &GlassPane::setMoveStyle),
    };
    return table;
}

const tv::com::DispatchTable<GlassPane>& GlassPane::dispatchTable() const
{
    return interfaceTable();
}

} // namespace glasspane
