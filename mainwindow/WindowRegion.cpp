/*
 * Keeps one owned region per window handle in a map shared by both functions. SetWindowRgn swaps
 * the entry and the widget's mask together, and windowRegionOf only reads the entry.
 */
#include "mainwindow/WindowRegion.h"

#include "gdi/Gdi.h"

#include <QObject>
#include <QRegion>
#include <QWidget>
#include <map>

namespace tonvale {

namespace {

    std::map<tv::sys::HWND, tv::gdi::HRGN>& ownedRegions()
    {
        static std::map<tv::sys::HWND, tv::gdi::HRGN> regions;
        return regions;
    }

} // namespace

int SetWindowRgn(tv::sys::HWND hwnd, tv::gdi::HRGN region, bool redraw)
{
    QWidget* widget = tv::sys::widgetFor(hwnd);
    if (!widget)
        return 0;

    auto& regions = ownedRegions();
    const auto previous = regions.find(hwnd);
    const bool firstRegion = previous == regions.end();
    // Setting the region the window already owns must not delete it, since it is used again just
    // below.
    if (!firstRegion && previous->second != region)
        tv::gdi::DeleteObject(previous->second);

    if (region == 0) {
        widget->clearMask();
        regions.erase(hwnd);
    } else {
        widget->setMask(tv::gdi::toQRegion(region));
        regions[hwnd] = region;
        // Hooked up only when no entry existed, so replacing a region adds no second hook. The
        // hook looks the handle up afresh because the region may have changed since.
        if (firstRegion) {
            QObject::connect(widget, &QObject::destroyed, [hwnd] {
                auto& owned = ownedRegions();
                if (const auto it = owned.find(hwnd); it != owned.end()) {
                    tv::gdi::DeleteObject(it->second);
                    owned.erase(it);
                }
            });
        }
    }
    if (redraw)
        widget->update();
    return 1;
}

tv::gdi::HRGN windowRegionOf(tv::sys::HWND hwnd)
{
    const auto& regions = ownedRegions();
    const auto it = regions.find(hwnd);
    return it == regions.end() ? 0 : it->second;
}

} // namespace tonvale
