#include "mainwindow/WindowRegion.h"

#include "gdi/Gdi.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <map>

namespace tonvale {

namespace {

    std::map<tv::sys::HWND, tv::gdi::HRGN>& ownedRegions()
    {
        static std::map<tv::sys::HWND, tv::gdi::HRGN> regions;
        return regions;
    }

    // Qt's Wayland window drops a mask given before its surface exists (the widget's mask is set
    // while the form loads, before it is shown), and the surface is made anew at each showing; so
    // each time the window is exposed its mask is handed on again, which costs nothing when the
    // compositor has it already.
    class InputRegionKeeper : public QObject {
    public:
        explicit InputRegionKeeper(QWidget* widget)
            : QObject(widget)
            , m_widget(widget)
        {
            widget->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_widget && event->type() == QEvent::Show && m_widget->windowHandle()
                && m_watched != m_widget->windowHandle()) {
                m_watched = m_widget->windowHandle();
                m_watched->installEventFilter(this);
            } else if (watched == m_watched && event->type() == QEvent::Expose && m_watched->isExposed()) {
                m_watched->setMask(m_widget->mask());
            }
            return false;
        }

    private:
        QWidget* m_widget;
        QPointer<QWindow> m_watched;
    };

} // namespace

int SetWindowRgn(tv::sys::HWND hwnd, tv::gdi::HRGN region, bool redraw)
{
    QWidget* widget = tv::sys::widgetFor(hwnd);
    if (!widget)
        return 0;

    auto& regions = ownedRegions();
    const auto previous = regions.find(hwnd);
    const bool firstRegion = previous == regions.end();
    if (!firstRegion && previous->second != region)
        tv::gdi::DeleteObject(previous->second);

    if (region == 0) {
        widget->clearMask();
        regions.erase(hwnd);
    } else {
        // Wayland compositors draw no window shapes: there the mask only limits input, and the
        // window is cut out by being translucent outside what it paints. Only a window not yet
        // made can take an alpha channel.
        if (widget->isWindow() && !widget->testAttribute(Qt::WA_WState_Created))
            widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setMask(tv::gdi::toQRegion(region));
        regions[hwnd] = region;
        if (firstRegion && widget->isWindow() && QGuiApplication::platformName() == QLatin1String("wayland"))
            new InputRegionKeeper(widget);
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
