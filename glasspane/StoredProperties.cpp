#include "StoredProperties.h"

#include "GlassPane.h"
#include "PropertyTable.h"

#include <string_view>

namespace glasspane {

using tv::com::HResult;
using tv::com::S_OK;
using tv::com::Variant;
using Row = PropertyTable::Row;

namespace {

    // The host's bag handed to the ReadProperties and WriteProperties events, not owned here.
    Variant bagArgument(tv::com::PropertyBag& bag)
    {
        return tv::com::DispatchPtr(std::shared_ptr<tv::com::PropertyBag>(std::shared_ptr<void>(), &bag));
    }

} // namespace

HResult StoredProperties::write(GlassPane& control, tv::com::PropertyBag& bag)
{
    {
        Variant values[] { bagArgument(bag) };
        control.raise(GlassPane::WriteProperties, values);
    }
    const tv::gdi::Font ambientFont = control.ambientFont();
    for (std::size_t index : PropertyTable::storedOrder()) {
        const Row& row = PropertyTable::rows()[index];
        const HResult code = bag.WriteProperty(
            QString::fromUtf16(row.name), row.get(control), PropertyTable::defaultValue(row, ambientFont));
        if (code.failed())
            return code;
    }
    return S_OK;
}

HResult StoredProperties::read(GlassPane& control, tv::com::PropertyBag& bag)
{
    {
        Variant values[] { bagArgument(bag) };
        control.raise(GlassPane::ReadProperties, values);
    }
    const tv::gdi::Font ambientFont = control.ambientFont();
    auto load = [&](const Row& row) {
        const Variant value = bag.ReadProperty(QStringView(row.name), PropertyTable::defaultValue(row, ambientFont));
        return row.load(control, value);
    };
    // Rows in their stored order, a row that waits for another right after that one; the
    // control's own variables only once the surface is fitted and shows the loaded picture.
    auto loadFrom = [&](bool controlRows) -> HResult {
        for (std::size_t index : PropertyTable::storedOrder()) {
            const Row& row = PropertyTable::rows()[index];
            if ((row.source() == PropertyTable::Source::Control) != controlRows || row.loadsAfter)
                continue;
            if (HResult code = load(row); code.failed())
                return code;
            for (std::size_t later : PropertyTable::storedOrder()) {
                const Row& waiting = PropertyTable::rows()[later];
                if (waiting.loadsAfter && std::u16string_view(waiting.loadsAfter) == std::u16string_view(row.name))
                    if (HResult code = load(waiting); code.failed())
                        return code;
            }
        }
        return S_OK;
    };

    // The inner box's persistent image starts empty, so only the loaded picture shows.
    control.picture1().Cls();
    if (HResult code = loadFrom(false); code.failed())
        return code;
    control.UserControl_Resize();
    control.ApplyPicture();
    return loadFrom(true);
}

// --- Rows whose loading is not their let ------------------------------------------------------
// The let's conversion and range come first (PropertyTable::loading).

// The only place the mask colour is set: a TransparentColor let later changes the background
// but not what is cut out.
void PropertyTable::loadTransparentColor(GlassPane& self, std::int32_t value)
{
    InnerPictureBox& picture1 = self.picture1();
    UserControl& surface = self.userControl();
    picture1.setBackColor(static_cast<tv::forms::OleColor>(value));
    surface.setBackColor(picture1.BackColor());
    surface.setMaskColor(picture1.BackColor());
}

// The surface is fitted once, after every row is in.
void PropertyTable::loadBorderStyle(GlassPane& self, std::int16_t value)
{
    self.userControl().setBorderStyle(value);
}

void PropertyTable::loadMouseIcon(GlassPane& self, tv::gdi::PicturePtr icon)
{
    self.userControl().setMouseIcon(std::move(icon));
    self.notify(u"MouseIcon");
}

// Straight into Picture1: the surface gets the picture when it is applied at the end of loading.
void PropertyTable::loadPicture(GlassPane& self, tv::gdi::PicturePtr picture)
{
    self.picture1().setPicture(std::move(picture));
}

void PropertyTable::loadScaleMode(GlassPane& self, std::int16_t value)
{
    tv::forms::ScaleSystem& scale = self.userControl().scale();
    scale.setScaleMode(value);
    self.picture1().setScaleMode(scale.ScaleMode());
}

Variant PropertyTable::defaultValue(const Row& row, const tv::gdi::Font& ambientFont)
{
    using Form = Default::Form;
    switch (row.fallback.form) {
    case Form::I2:
        return Variant(static_cast<std::int16_t>(row.fallback.value));
    case Form::I4:
        return Variant(row.fallback.value);
    case Form::Bool:
        return Variant(row.fallback.value != 0);
    case Form::Text:
        return Variant(QString());
    case Form::Picture:
        return Variant(tv::gdi::PicturePtr {});
    case Form::AmbientFont:
        return Variant(ambientFont);
    case Form::None:
        break;
    }
    return Variant();
}

} // namespace glasspane
