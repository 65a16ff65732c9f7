#include "mainwindow/WindowRegion.h"

#include "gdi/Gdi.h"

#include "forms/Form.h"
#include "system/WindowShape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <map>

namespace tonvale {

namespace {

    std::map<tv::sys::HWND, tv::gdi::HRGN>& ownedRegions()
    {
        static std::map<tv::sys::HWND, tv::gdi::HRGN> regions;
        return regions;
    }

    // A region in device pixels as a path in device-independent ones.
    QPainterPath scaledDown(const QRegion& devicePixels, qreal ratio)
    {
        QPainterPath path;
        path.addRegion(devicePixels);
        return QTransform::fromScale(1 / ratio, 1 / ratio).map(path);
    }

    // The device-independent pixels that every device pixel of the region touches.
    QRegion covering(const QRegion& devicePixels, qreal ratio)
    {
        QRegion logical;
        for (const QRect& rect : devicePixels) {
            const int left = int(std::floor(rect.left() / ratio));
            const int top = int(std::floor(rect.top() / ratio));
            const int right = int(std::ceil((rect.right() + 1) / ratio));
            const int bottom = int(std::ceil((rect.bottom() + 1) / ratio));
            logical += QRect(left, top, right - left, bottom - top);
        }
        return logical;
    }

    // Keeps a top-level window's outline right on its platform, each time the window is exposed:
    // - Qt's Wayland window drops a mask given before its surface exists (the mask is set while
    //   the form loads, before it is shown), and the surface is made anew at each showing, so the
    //   mask is handed on again, which costs nothing when the compositor has it already;
    // - at a device pixel ratio above 1, an outline made at that ratio is what painting keeps to
    //   and, on X11, the window's shape in the server's pixels; the mask then covers it.
    class OutlineKeeper : public QObject {
    public:
        explicit OutlineKeeper(QWidget* widget)
            : QObject(widget)
            , m_widget(widget)
        {
            widget->installEventFilter(this);
        }

        void setDeviceOutline(std::function<tv::gdi::HRGN(qreal)> build, QRegion logical)
        {
            m_build = std::move(build);
            m_logical = std::move(logical);
            m_appliedRatio = 1;
            if (auto* form = dynamic_cast<tv::forms::Form*>(m_widget))
                form->setPaintOutline({});
            if (m_widget->windowHandle() && m_widget->windowHandle()->isExposed())
                apply();
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_widget && event->type() == QEvent::Show && m_widget->windowHandle()
                && m_watched != m_widget->windowHandle()) {
                m_watched = m_widget->windowHandle();
                m_watched->installEventFilter(this);
                m_appliedRatio = 1;
            } else if (watched == m_watched && event->type() == QEvent::Expose && m_watched->isExposed()) {
                apply();
            }
            return false;
        }

    private:
        void apply()
        {
            const qreal ratio = m_widget->devicePixelRatioF();
            if (m_build && ratio != m_appliedRatio) {
                m_appliedRatio = ratio;
                auto* form = dynamic_cast<tv::forms::Form*>(m_widget);
                if (ratio == 1) {
                    m_widget->setMask(m_logical);
                    if (form)
                        form->setPaintOutline({});
                } else {
                    const tv::gdi::HRGN region = m_build(ratio);
                    const QRegion devicePixels = tv::gdi::toQRegion(region);
                    tv::gdi::DeleteObject(region);
                    m_widget->setMask(covering(devicePixels, ratio));
                    if (form)
                        form->setPaintOutline(scaledDown(devicePixels, ratio));
                    tv::sys::setWindowShapeInDevicePixels(m_widget, devicePixels);
                }
            }
            if (QGuiApplication::platformName() == QLatin1String("wayland") && m_watched)
                m_watched->setMask(m_widget->mask());
        }

        QWidget* m_widget;
        QPointer<QWindow> m_watched;
        std::function<tv::gdi::HRGN(qreal)> m_build;
        QRegion m_logical;
        qreal m_appliedRatio = 1;
    };

    std::map<QWidget*, QPointer<QObject>>& keepers()
    {
        static std::map<QWidget*, QPointer<QObject>> made;
        return made;
    }

    OutlineKeeper* existingKeeperOf(QWidget* widget)
    {
        const auto found = keepers().find(widget);
        return found != keepers().end() && found->second ? static_cast<OutlineKeeper*>(found->second.data()) : nullptr;
    }

    OutlineKeeper* keeperOf(QWidget* widget)
    {
        if (OutlineKeeper* keeper = existingKeeperOf(widget))
            return keeper;
        auto* keeper = new OutlineKeeper(widget);
        keepers()[widget] = keeper;
        QObject::connect(widget, &QObject::destroyed, [widget] { keepers().erase(widget); });
        return keeper;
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
    if (!firstRegion && previous->second != region)
        tv::gdi::DeleteObject(previous->second);

    if (region == 0) {
        widget->clearMask();
        regions.erase(hwnd);
        if (OutlineKeeper* keeper = existingKeeperOf(widget))
            keeper->setDeviceOutline({}, {});
    } else {
        // Wayland compositors draw no window shapes: there the mask only limits input, and the
        // window is cut out by being translucent outside what it paints. Only a window not yet
        // made can take an alpha channel.
        if (widget->isWindow() && !widget->testAttribute(Qt::WA_WState_Created))
            widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setMask(tv::gdi::toQRegion(region));
        regions[hwnd] = region;
        if (widget->isWindow())
            keeperOf(widget)->setDeviceOutline({}, widget->mask());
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

void setDeviceOutline(tv::sys::HWND hwnd, std::function<tv::gdi::HRGN(qreal ratio)> build)
{
    QWidget* widget = tv::sys::widgetFor(hwnd);
    if (!widget || !widget->isWindow() || !ownedRegions().contains(hwnd))
        return;
    keeperOf(widget)->setDeviceOutline(std::move(build), widget->mask());
}

tv::gdi::HRGN windowRegionOf(tv::sys::HWND hwnd)
{
    const auto& regions = ownedRegions();
    const auto it = regions.find(hwnd);
    return it == regions.end() ? 0 : it->second;
}

} // namespace tonvale
