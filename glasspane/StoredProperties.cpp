#include "StoredProperties.h"

#include "Enumerations.h"
#include "GlassPane.h"

#include <array>

namespace glasspane {

using tv::com::HResult;
using tv::com::S_OK;
using tv::com::Variant;
using Type = Variant::Type;

namespace {

    constexpr std::array<StoredProperties::Row, 36> kRows { {
        { u"Appearance", Type::I2 },
        { u"TransparentColor", Type::I4 },
        { u"BackStyle", Type::I2 },
        { u"BorderStyle", Type::I2 },
        { u"ClipControls", Type::Bool },
        { u"DrawMode", Type::I2 },
        { u"DrawStyle", Type::I2 },
        { u"DrawWidth", Type::I2 },
        { u"Enabled", Type::Bool },
        { u"FillColor", Type::I4 },
        { u"FillStyle", Type::I2 },
        { u"Font", Type::Font },
        { u"FontTransparent", Type::Bool },
        { u"ForeColor", Type::I4 },
        { u"MouseIcon", Type::Picture },
        { u"MousePointer", Type::I2 },
        { u"Picture", Type::Picture },
        { u"ScaleHeight", Type::R4 },
        { u"ScaleLeft", Type::R4 },
        { u"ScaleMode", Type::I2 },
        { u"ScaleTop", Type::R4 },
        { u"ScaleWidth", Type::R4 },
        { u"ToolTipText", Type::Text },
        { u"RightToLeft", Type::Bool },
        { u"WhatsThisHelpID", Type::I4 },
        { u"OLEDragMode", Type::I2 },
        { u"OLEDropMode", Type::I2 },
        { u"LinkTimeout", Type::I2 },
        { u"LinkTopic", Type::Text },
        { u"LinkItem", Type::Text },
        { u"LinkMode", Type::I2 },
        { u"CurrentX", Type::R4 },
        { u"CurrentY", Type::R4 },
        { u"AutoRedraw", Type::Bool },
        { u"Moveable", Type::Bool },
        { u"MoveStyle", Type::I4 },
    } };

    Variant integer(std::int16_t value)
    {
        return Variant(value);
    }
    Variant colour(std::uint32_t value)
    {
        return Variant(static_cast<std::int32_t>(value));
    }
    Variant boolean(bool value)
    {
        return Variant(value);
    }
    Variant noPicture()
    {
        return Variant(tv::gdi::PicturePtr {});
    }

    // Reads one row and converts it to its target's type; the first failure ends loading.
    class Reader {
    public:
        explicit Reader(tv::com::PropertyBag& bag)
            : m_bag(bag)
        {
        }

        template<class Convert> auto read(const char16_t* name, const Variant& defaultValue, Convert convert)
        {
            const Variant value = m_bag.ReadProperty(QStringView(name), defaultValue);
            return convert(value);
        }
        std::expected<std::int16_t, HResult> integer(const char16_t* name, std::int16_t defaultValue)
        {
            return read(name, Variant(defaultValue), [](const Variant& v) { return v.toI2(); });
        }
        // An enumeration value that the target takes only in lowest..highest.
        std::expected<std::int16_t, HResult> choice(
            const char16_t* name, std::int16_t defaultValue, std::int16_t lowest, std::int16_t highest)
        {
            auto value = read(name, Variant(defaultValue), [](const Variant& v) { return v.toI4(); });
            if (!value)
                return std::unexpected(value.error());
            return checkedEnumValue(*value, lowest, highest);
        }
        std::expected<std::int32_t, HResult> longInteger(const char16_t* name, const Variant& defaultValue)
        {
            return read(name, defaultValue, [](const Variant& v) { return v.toI4(); });
        }
        std::expected<bool, HResult> boolean(const char16_t* name, bool defaultValue)
        {
            return read(name, Variant(defaultValue), [](const Variant& v) { return v.toBool(); });
        }
        std::expected<float, HResult> single(const char16_t* name, std::int16_t defaultValue)
        {
            return read(name, Variant(defaultValue), [](const Variant& v) { return v.toR4(); });
        }
        std::expected<QString, HResult> text(const char16_t* name)
        {
            return read(name, Variant(QString()), [](const Variant& v) { return v.toText(); });
        }
        std::expected<tv::gdi::PicturePtr, HResult> picture(const char16_t* name)
        {
            return read(name, noPicture(), [](const Variant& v) { return v.toPicture(); });
        }
        std::expected<tv::gdi::Font, HResult> font(const char16_t* name, const tv::gdi::Font& defaultValue)
        {
            return read(name, Variant(defaultValue), [](const Variant& v) { return v.toFont(); });
        }

    private:
        tv::com::PropertyBag& m_bag;
    };

    // Stops the enclosing function with the error of a failed read.
#define GLASSPANE_READ(variable, expression)                                                                           \
    auto variable = (expression);                                                                                      \
    if (!variable)                                                                                                     \
        return variable.error();

    // A zero scale width or height is refused by the surface (it would make coordinates infinite).
    HResult checkScaleExtent(float value)
    {
        return value == 0 ? kInvalidPropertyValue : S_OK;
    }

} // namespace

std::span<const StoredProperties::Row> StoredProperties::rows()
{
    return kRows;
}

HResult StoredProperties::write(GlassPane& control, tv::com::PropertyBag& bag)
{
    {
        Variant values[] { tv::com::DispatchPtr(
            std::shared_ptr<tv::com::PropertyBag>(std::shared_ptr<void>(), &bag)) }; // the host's bag, not owned here
        control.raise(GlassPane::WriteProperties, values);
    }
    UserControl& surface = control.userControl();
    InnerPictureBox& picture1 = control.picture1();

    const std::pair<Variant, Variant> values[] {
        { integer(surface.Appearance()), integer(1) },
        { colour(picture1.BackColor()), colour(tv::forms::vbButtonFace) },
        { integer(surface.BackStyle()), integer(0) },
        { integer(surface.BorderStyle()), integer(0) },
        { boolean(surface.ClipControls()), boolean(true) },
        { integer(picture1.DrawMode()), integer(13) },
        { integer(picture1.DrawStyle()), integer(0) },
        { integer(picture1.DrawWidth()), integer(1) },
        { boolean(surface.Enabled()), boolean(true) },
        { colour(picture1.FillColor()), colour(0) },
        { integer(picture1.FillStyle()), integer(1) },
        { Variant(picture1.Font()), Variant(control.ambientFont()) },
        { boolean(picture1.FontTransparent()), boolean(true) },
        { colour(picture1.ForeColor()), colour(tv::forms::vbButtonText) },
        { Variant(control.MouseIcon()), noPicture() },
        { integer(surface.MousePointer()), integer(0) },
        { Variant(control.Picture()), noPicture() },
        { Variant(surface.scale().ScaleHeight()), integer(9060) },
        { Variant(surface.scale().ScaleLeft()), integer(0) },
        { integer(surface.scale().ScaleMode()), integer(1) },
        { Variant(surface.scale().ScaleTop()), integer(0) },
        { Variant(surface.scale().ScaleWidth()), integer(8145) },
        { Variant(picture1.ToolTipText()), Variant(QString()) },
        { boolean(picture1.RightToLeft()), boolean(false) },
        { Variant(picture1.WhatsThisHelpID()), integer(0) },
        { integer(picture1.OLEDragMode()), integer(0) },
        { integer(surface.OLEDropMode()), integer(0) },
        { integer(picture1.LinkTimeout()), integer(50) },
        { Variant(picture1.LinkTopic()), Variant(QString()) },
        { Variant(picture1.LinkItem()), Variant(QString()) },
        { integer(picture1.LinkMode()), integer(0) },
        { Variant(picture1.CurrentX()), integer(0) },
        { Variant(picture1.CurrentY()), integer(0) },
        { boolean(control.m_AutoRedraw), boolean(true) },
        { boolean(control.m_Moveable), boolean(false) },
        { Variant(control.m_MoveStyle), integer(0) },
    };
    static_assert(std::size(values) == kRows.size());
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const HResult code
            = bag.WriteProperty(QString::fromUtf16(kRows[row].name), values[row].first, values[row].second);
        if (code.failed())
            return code;
    }
    return S_OK;
}

HResult StoredProperties::read(GlassPane& control, tv::com::PropertyBag& bag)
{
    {
        Variant values[] { tv::com::DispatchPtr(std::shared_ptr<tv::com::PropertyBag>(std::shared_ptr<void>(), &bag)) };
        control.raise(GlassPane::ReadProperties, values);
    }
    UserControl& surface = control.userControl();
    InnerPictureBox& picture1 = control.picture1();
    Reader reader(bag);

    // 2
    picture1.Cls();

    // 3
    GLASSPANE_READ(appearance, reader.choice(u"Appearance", 1, 0, 1));
    surface.setAppearance(*appearance);

    // 4: the only place the mask colour is set.
    GLASSPANE_READ(transparentColor, reader.longInteger(u"TransparentColor", colour(tv::forms::vbButtonFace)));
    picture1.setBackColor(static_cast<tv::forms::OleColor>(*transparentColor));
    surface.setBackColor(picture1.BackColor());
    surface.setMaskColor(picture1.BackColor());

    // 5
    GLASSPANE_READ(backStyle, reader.choice(u"BackStyle", 0, 0, 1));
    surface.setBackStyle(*backStyle);
    GLASSPANE_READ(borderStyle, reader.choice(u"BorderStyle", 0, 0, 1));
    surface.setBorderStyle(*borderStyle);
    GLASSPANE_READ(clipControls, reader.boolean(u"ClipControls", true));
    surface.setClipControls(*clipControls);

    // 6
    GLASSPANE_READ(drawMode, reader.choice(u"DrawMode", 13, 1, 16));
    picture1.setDrawMode(*drawMode);
    GLASSPANE_READ(drawStyle, reader.choice(u"DrawStyle", 0, 0, 6));
    picture1.setDrawStyle(*drawStyle);
    GLASSPANE_READ(drawWidth, reader.integer(u"DrawWidth", 1));
    if (*drawWidth < 1)
        return kInvalidPropertyValue;
    picture1.setDrawWidth(*drawWidth);

    // 7
    GLASSPANE_READ(enabled, reader.boolean(u"Enabled", true));
    surface.setEnabled(*enabled);

    // 8
    GLASSPANE_READ(fillColor, reader.longInteger(u"FillColor", colour(0)));
    picture1.setFillColor(static_cast<tv::forms::OleColor>(*fillColor));
    GLASSPANE_READ(fillStyle, reader.choice(u"FillStyle", 1, 0, 7));
    picture1.setFillStyle(*fillStyle);

    // 9
    GLASSPANE_READ(font, reader.font(u"Font", control.ambientFont()));
    picture1.setFont(*font);

    // 10
    GLASSPANE_READ(fontTransparent, reader.boolean(u"FontTransparent", true));
    picture1.setFontTransparent(*fontTransparent);
    GLASSPANE_READ(foreColor, reader.longInteger(u"ForeColor", colour(tv::forms::vbButtonText)));
    picture1.setForeColor(static_cast<tv::forms::OleColor>(*foreColor));

    // 11: through the public property, which notifies.
    GLASSPANE_READ(mouseIcon, reader.picture(u"MouseIcon"));
    if (HResult code = control.setMouseIcon(*mouseIcon); code.failed())
        return code;

    // 12
    GLASSPANE_READ(mousePointer, reader.choice(u"MousePointer", 0, 0, 99));
    if (*mousePointer > 15 && *mousePointer != 99)
        return kInvalidPropertyValue;
    surface.setMousePointer(*mousePointer);

    // 13: directly; the picture reaches the surface only through ApplyPicture at the end.
    GLASSPANE_READ(picture, reader.picture(u"Picture"));
    picture1.setPicture(*picture);

    // 14: each value goes to the surface first and is copied from there.
    tv::forms::ScaleSystem& scale = surface.scale();
    GLASSPANE_READ(scaleHeight, reader.single(u"ScaleHeight", 9060));
    if (HResult code = checkScaleExtent(*scaleHeight); code.failed())
        return code;
    scale.setScaleHeight(*scaleHeight);
    picture1.setScaleHeight(scale.ScaleHeight());
    GLASSPANE_READ(scaleLeft, reader.single(u"ScaleLeft", 0));
    scale.setScaleLeft(*scaleLeft);
    picture1.setScaleLeft(scale.ScaleLeft());
    GLASSPANE_READ(scaleTop, reader.single(u"ScaleTop", 0));
    scale.setScaleTop(*scaleTop);
    picture1.setScaleTop(scale.ScaleTop());
    GLASSPANE_READ(scaleWidth, reader.single(u"ScaleWidth", 8145));
    if (HResult code = checkScaleExtent(*scaleWidth); code.failed())
        return code;
    scale.setScaleWidth(*scaleWidth);
    picture1.setScaleWidth(scale.ScaleWidth());
    GLASSPANE_READ(scaleMode, reader.choice(u"ScaleMode", 1, 0, 7));
    scale.setScaleMode(*scaleMode);
    picture1.setScaleMode(scale.ScaleMode());

    // 15
    GLASSPANE_READ(toolTipText, reader.text(u"ToolTipText"));
    picture1.setToolTipText(*toolTipText);
    GLASSPANE_READ(rightToLeft, reader.boolean(u"RightToLeft", false));
    picture1.setRightToLeft(*rightToLeft);
    GLASSPANE_READ(helpId, reader.longInteger(u"WhatsThisHelpID", integer(0)));
    picture1.setWhatsThisHelpID(*helpId);
    GLASSPANE_READ(oleDragMode, reader.choice(u"OLEDragMode", 0, 0, 1));
    picture1.setOLEDragMode(*oleDragMode);

    // 16
    GLASSPANE_READ(oleDropMode, reader.choice(u"OLEDropMode", 0, 0, 2));
    surface.setOLEDropMode(*oleDropMode);

    // 17
    GLASSPANE_READ(linkTimeout, reader.integer(u"LinkTimeout", 50));
    picture1.setLinkTimeout(*linkTimeout);
    GLASSPANE_READ(linkTopic, reader.text(u"LinkTopic"));
    picture1.setLinkTopic(*linkTopic);
    GLASSPANE_READ(linkItem, reader.text(u"LinkItem"));
    picture1.setLinkItem(*linkItem);
    GLASSPANE_READ(linkMode, reader.choice(u"LinkMode", 0, 0, 3));
    picture1.setLinkMode(*linkMode);
    GLASSPANE_READ(currentX, reader.single(u"CurrentX", 0));
    picture1.setCurrentX(*currentX);
    GLASSPANE_READ(currentY, reader.single(u"CurrentY", 0));
    picture1.setCurrentY(*currentY);

    // 18, 19
    control.UserControl_Resize();
    control.ApplyPicture();

    // 20
    GLASSPANE_READ(autoRedraw, reader.boolean(u"AutoRedraw", true));
    control.m_AutoRedraw = *autoRedraw;
    GLASSPANE_READ(moveable, reader.boolean(u"Moveable", false));
    control.m_Moveable = *moveable;
    GLASSPANE_READ(moveStyle, reader.longInteger(u"MoveStyle", integer(0)));
    control.m_MoveStyle = *moveStyle;
    return S_OK;
}

#undef GLASSPANE_READ

} // namespace glasspane
