// The default interface _GlassPane as a dispatch table, in slot order: the property table's rows
// with the methods in their slots between them. Arguments are converted here (a failed
// conversion is the call's result); the control's own functions do the work.
#include "Arguments.h"
#include "GlassPane.h"
#include "PropertyTable.h"
#include "base/Result.h"

#include <string_view>
#include <vector>

namespace glasspane {

using tv::com::DISPID;
using tv::com::HResult;
using tv::com::Variant;
using Table = tv::com::DispatchTable<GlassPane>;
using Arguments = std::span<Variant>;

namespace {

    // For results that cannot fail. Point, TextWidth and TextHeight use it, as they answer -1 or 0
    // without a surface instead of an error.
    template<class T> Table::Result value(T v)
    {
        return Variant(std::move(v));
    }

    // Turns a bare result code into the table's form: a failure becomes the call's error, a
    // success an empty variant, since these methods return nothing.
    Table::Result done(HResult code)
    {
        if (code.failed())
            return std::unexpected(code);
        return Variant();
    }

    // A method that draws on the surface, once its arguments are converted.
    template<class Work> Table::Result onSurface(GlassPane& self, Work&& work)
    {
        // Callers convert their arguments first, so a bad argument is reported ahead of a missing
        // surface.
        return done(self.withSurface(std::forward<Work>(work)));
    }

    // A property row as the interface has it: a let or set that succeeds tells the host.
    Table::Member property(const PropertyTable::Row& row)
    {
        // Getter and setter keep a reference to the row, not a copy, so the rows must live as long
        // as the table, which is static.
        const QString name = QString::fromUtf16(row.name);
        Table::Getter get = [&row](GlassPane& self) -> Table::Result { return row.get(self); };
        if (row.kind == PropertyTable::Kind::GetOnly)
            return Table::property(name, row.id, std::move(get));
        Table::Setter set = [&row](GlassPane& self, const Variant& v) {
            const HResult code = row.set(self, v);
            // The host is told after the value is in place and can read the new one at once; a
            // refused value causes no notification.
            if (code.succeeded())
                self.notify(row.name);
            return code;
        };
        // A reference property has its setter in the last position and an empty let before it; an
        // ordinary one has just the let.
        if (row.kind == PropertyTable::Kind::Reference)
            return Table::property(name, row.id, std::move(get), {}, std::move(set));
        return Table::property(name, row.id, std::move(get), std::move(set));
    }

    // Here required and most bound the number of arguments. The calls index up to most without
    // looking at the size, so they count on omitted optional arguments being present in the span
    // as missing ones.
    Table::Member method(const char16_t* name, DISPID id, int required, int most, Table::Method call)
    {
        return Table::method(QString::fromUtf16(name), id, required, most, std::move(call));
    }

    // Two singles, as Point takes them.
    [[nodiscard]] tv::base::Result<std::pair<float, float>, HResult> twoSingles(Arguments arguments)
    {
        auto x = TV_TRY(arguments[0].toR4());
        auto y = TV_TRY(arguments[1].toR4());
        return std::pair { x, y };
    }

    // ScaleX / ScaleY: a size and two optional scale modes.
    Table::Result scaleConversion(GlassPane& self, Arguments arguments, bool horizontal)
    {
        // The first conversion that fails ends the call with its error. ScaleX and ScaleY test the
        // modes and the surface themselves, so this does not go through onSurface.
        auto size = TV_TRY(arguments[0].toR4());
        auto from = TV_TRY(optionalInteger(arguments[1]));
        auto to = TV_TRY(optionalInteger(arguments[2]));
        auto scaled = TV_TRY(horizontal ? self.ScaleX(size, from, to) : self.ScaleY(size, from, to));
        return Variant(scaled);
    }

    Table::Result paintPicture(GlassPane& self, Arguments arguments)
    {
        auto picture = TV_TRY(arguments[0].toPicture());
        auto x1 = TV_TRY(arguments[1].toR4());
        auto y1 = TV_TRY(arguments[2].toR4());
        // The seven optional arguments go on as they came, a missing one staying missing.
        std::optional<float> sizes[6];
        // Arguments 3 to 8 are the target's width and height, then the source's corner, width and
        // height, in the order PaintPicture takes them. Argument 9 is the opcode.
        for (std::size_t i = 0; i < 6; ++i) {
            sizes[i] = TV_TRY(optionalSingle(arguments[3 + i]));
        }
        auto opcode = TV_TRY(optionalLong(arguments[9]));
        // The lambda captures by reference, which is sound because onSurface runs it before
        // returning.
        return onSurface(self, [&] {
            return self.PaintPicture(
                picture, x1, y1, sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], opcode);
        });
    }

} // namespace

const tv::com::DispatchTable<GlassPane>& GlassPane::interfaceTable()
{
    // Built on the first call and shared by all controls; the language makes that first
    // initialisation thread-safe.
    static const Table table = [] {
        // The methods, each in the slot after the property it names.
        struct Slot {
            // Names the property row this method follows. It must match a row's name exactly, as a
            // slot that matches none is left out of the table without notice.
            const char16_t* after;
            Table::Member member;
        };
        // Methods with the same property keep the order they have here. After Picture come Point,
        // Refresh and Scale_, with ids running from 0x60030039 to 0x6003003B, so rearranging the
        // entries changes the slot order.
        const Slot methods[] {
            { u"ClipControls",
                method(u"Cls", 0x60030030, 0, 0,
                    [](GlassPane& self, Arguments) { return onSurface(self, [&] { return self.Cls(); }); }) },
            { u"Picture",
                method(u"Point", 0x60030039, 2, 2,
                    [](GlassPane& self, Arguments arguments) -> Table::Result {
                        auto at = TV_TRY(twoSingles(arguments));
                        return value(self.Point(at.first, at.second));
                    }) },
            { u"Picture",
                method(u"Refresh", 0x6003003A, 0, 0,
                    [](GlassPane& self, Arguments) { return onSurface(self, [&] { return self.Refresh(); }); }) },
            { u"Picture",
                method(u"Scale_", 0x6003003B, 0, 4,
                    [](GlassPane& self, Arguments arguments) -> Table::Result {
                        std::optional<float> corners[4];
                        // All four corners are converted, whether given or not; Scale_ decides
                        // which combinations it accepts.
                        for (std::size_t i = 0; i < 4; ++i) {
                            corners[i] = TV_TRY(optionalSingle(arguments[i]));
                        }
                        return onSurface(
                            self, [&] { return self.Scale_(corners[0], corners[1], corners[2], corners[3]); });
                    }) },
            { u"ScaleWidth",
                method(u"ScaleX", 0x6003003C, 1, 3,
                    [](GlassPane& self, Arguments arguments) { return scaleConversion(self, arguments, true); }) },
            { u"ScaleWidth",
                method(u"ScaleY", 0x6003003D, 1, 3,
                    [](GlassPane& self, Arguments arguments) { return scaleConversion(self, arguments, false); }) },
            { u"ScaleWidth",
                method(u"TextWidth", 0x6003003E, 1, 1,
                    [](GlassPane& self, Arguments arguments) -> Table::Result {
                        auto text = TV_TRY(arguments[0].toText());
                        return value(self.TextWidth(text));
                    }) },
            { u"ScaleWidth",
                method(u"TextHeight", 0x6003003F, 1, 1,
                    [](GlassPane& self, Arguments arguments) -> Table::Result {
                        auto text = TV_TRY(arguments[0].toText());
                        return value(self.TextHeight(text));
                    }) },
            { u"ToolTipText",
                method(u"ReplaceColor", 0x60030042, 2, 2,
                    [](GlassPane& self, Arguments arguments) -> Table::Result {
                        // Both colours are converted before any drawing, so a bad second argument
                        // leaves the image untouched.
                        auto from = TV_TRY(arguments[0].toI4());
                        auto to = TV_TRY(arguments[1].toI4());
                        return onSurface(self, [&] { return self.ReplaceColor(from, to); });
                    }) },
            { u"CurrentY", method(u"PaintPicture", 0x60030043, 3, 10, paintPicture) },
            { u"OLEDropMode",
                method(u"OLEDrag", 0x60030049, 0, 0,
                    [](GlassPane& self, Arguments) { return onSurface(self, [&] { return self.OLEDrag(); }); }) },
        };
        std::vector<Table::Member> members;
        // Merges rows and methods into slot order: each property, then the methods that name it.
        for (const PropertyTable::Row& row : PropertyTable::rows()) {
            members.push_back(property(row));
            // Names are compared as text through views, since comparing the pointers would test
            // addresses. The loop goes through all slots because one property can have several
            // methods after it.
            for (const Slot& slot : methods)
                if (std::u16string_view(slot.after) == std::u16string_view(row.name))
                    members.push_back(slot.member);
        }
        return Table(std::move(members));
    }();
    return table;
}

const tv::com::DispatchTable<GlassPane>& GlassPane::dispatchTable() const
{
    return interfaceTable();
}

} // namespace glasspane
