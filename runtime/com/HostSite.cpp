/*
 * Implements the host's end of a placed control: it counts and forwards property changes and hands
 * out an extender that reads and sets the control's position and size in the host's units. The
 * site owns the extender, while the extender refers to the site, and the site to the control, by
 * weak pointers, so these links form no ownership cycle. Extender members follow that chain to the
 * widget on every call and fail with E_UNEXPECTED once a link is gone.
 */
#include "HostSite.h"
#include "DispatchTable.h"

#include <cmath>

namespace tv::com {

namespace {

    class Extender final : public TableDispatch<Extender> {
    public:
        Extender(std::weak_ptr<HostSite> site, double unitsPerPixelX, double unitsPerPixelY)
            : m_site(std::move(site))
            , m_unitsX(unitsPerPixelX)
            , m_unitsY(unitsPerPixelY)
        {
        }

        // Null once the site or its control is gone: the host may keep the extender longer.
        QWidget* surface() const
        {
            auto site = m_site.lock();
            return site ? site->surface() : nullptr;
        }
        // With 15 units per pixel, 8 pixels read as 120.
        double toUnitsX(int pixels) const { return pixels * m_unitsX; }
        double toUnitsY(int pixels) const { return pixels * m_unitsY; }
        // Rounds to the nearest pixel: with 15 units per pixel, 127 becomes 8 and 128 becomes 9. A
        // value set between pixels therefore reads back changed, 127 as 120. The divisor is above
        // zero because HostSite's constructor sees to it.
        int toPixelsX(double units) const { return static_cast<int>(std::lround(units / m_unitsX)); }
        int toPixelsY(double units) const { return static_cast<int>(std::lround(units / m_unitsY)); }

    protected:
        const DispatchTable<Extender>& dispatchTable() const override
        {
            using T = DispatchTable<Extender>;
            // Wraps a row's read function with the widget lookup and null check, so the rows can
            // count on a geometry.
            auto get = [](auto read) {
                return [read](Extender& e) -> T::Result {
                    QWidget* w = e.surface();
                    if (!w)
                        return std::unexpected(E_UNEXPECTED);
                    return Variant(read(e, w->geometry()));
                };
            };
            auto let = [](auto apply) {
                return [apply](Extender& e, const Variant& value) {
                    QWidget* w = e.surface();
                    if (!w)
                        return E_UNEXPECTED;
                    // Converted before the geometry is touched, so a value that is not a number
                    // leaves the control where it was.
                    auto units = value.toR8();
                    if (!units)
                        return units.error();
                    QRect r = w->geometry();
                    // The rows edit a copy of the rectangle. moveLeft and moveTop keep the size,
                    // where setLeft and setTop would stretch it, and a negative width or height
                    // becomes 0.
                    apply(e, r, *units);
                    w->setGeometry(r);
                    return S_OK;
                };
            };
            // Built once and shared by all extenders, so a row must use the extender it is passed
            // and capture none.
            static const T table {
                T::property(u"Left"_qs, 0x80010100, get([](Extender& e, QRect r) { return e.toUnitsX(r.x()); }),
                    let([](Extender& e, QRect& r, double v) { r.moveLeft(e.toPixelsX(v)); })),
                T::property(u"Top"_qs, 0x80010101, get([](Extender& e, QRect r) { return e.toUnitsY(r.y()); }),
                    let([](Extender& e, QRect& r, double v) { r.moveTop(e.toPixelsY(v)); })),
                T::property(u"Width"_qs, 0x80010102, get([](Extender& e, QRect r) { return e.toUnitsX(r.width()); }),
                    let([](Extender& e, QRect& r, double v) { r.setWidth(std::max(0, e.toPixelsX(v))); })),
                T::property(u"Height"_qs, 0x80010103, get([](Extender& e, QRect r) { return e.toUnitsY(r.height()); }),
                    let([](Extender& e, QRect& r, double v) { r.setHeight(std::max(0, e.toPixelsY(v))); })),
                T::method(u"Move"_qs, 0x80010104, 1, 4,
                    [](Extender& e, std::span<Variant> args) -> T::Result {
                        QWidget* w = e.surface();
                        if (!w)
                            return std::unexpected(E_UNEXPECTED);
                        // Read every argument before moving, so a bad one moves nothing.
                        double values[4] {};
                        // The table has padded the list to four values, so args[i] exists even for
                        // a call with one argument. Omitted ones leave 0 in values, which the
                        // isMissing tests below keep from being applied.
                        for (std::size_t i = 0; i < 4; ++i) {
                            if (args[i].isMissing())
                                continue;
                            values[i] = TV_TRY(args[i].toR8());
                        }
                        QRect r = w->geometry();
                        // The first argument needs no test, as the table refuses a call without
                        // it. With 15 units per pixel, Move 150 goes to x 10 and keeps y and the
                        // size.
                        r.moveTo(e.toPixelsX(values[0]), args[1].isMissing() ? r.y() : e.toPixelsY(values[1]));
                        if (!args[2].isMissing())
                            r.setWidth(std::max(0, e.toPixelsX(values[2])));
                        if (!args[3].isMissing())
                            r.setHeight(std::max(0, e.toPixelsY(values[3])));
                        w->setGeometry(r);
                        return Variant();
                    }),
            };
            return table;
        }

    private:
        std::weak_ptr<HostSite> m_site;
        double m_unitsX;
        double m_unitsY;
    };

} // namespace

// A scale of zero, below zero or NaN becomes 1.0, one unit per pixel, because the extender divides
// by it.
HostSite::HostSite(QWidget* container, gdi::Font ambientFont, double unitsPerPixelX, double unitsPerPixelY)
    : m_container(container)
    , m_ambientFont(std::move(ambientFont))
    , m_unitsX(unitsPerPixelX > 0 ? unitsPerPixelX : 1.0)
    , m_unitsY(unitsPerPixelY > 0 ? unitsPerPixelY : 1.0)
{
}

void HostSite::setControl(const std::shared_ptr<Control>& control)
{
    // Held weakly, so the site does not prolong the control's life; a null pointer detaches it.
    m_control = control;
}

QWidget* HostSite::surface() const
{
    auto control = m_control.lock();
    return control ? control->surface() : nullptr;
}

DispatchPtr HostSite::extender()
{
    // Made on first use and then kept, so callers get the same object. The site must already be
    // owned by a shared_ptr at that point, which rules out doing this in the constructor:
    // weak_from_this() is still empty there.
    if (!m_extender) {
        auto self = std::dynamic_pointer_cast<HostSite>(weak_from_this().lock());
        m_extender = std::make_shared<Extender>(self, m_unitsX, m_unitsY);
    }
    return m_extender;
}

void HostSite::propertyChanged(const QString& name)
{
    // Counted before the callback, which thus finds its own change included, and counted also when
    // no callback is set.
    ++m_changes;
    if (onPropertyChanged)
        onPropertyChanged(name);
}

} // namespace tv::com
