// A ready-made ControlSite for hosts that place a control on a QWidget container. Its extender
// gives "Left", "Top", "Width", "Height" (get and let) and "Move"(Left, [Top], [Width], [Height])
// in the container's units, that is the surface's pixels times unitsPerPixel (15 for a twips
// container at 96 DPI, 1 for a container whose scale is pixels). Property changes are counted
// and passed to onPropertyChanged; the host sets the event sink it wants events on.
#pragma once

#include "Control.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tv::com {

class HostSite final : public ControlSite {
public:
    HostSite(QWidget* container, gdi::Font ambientFont, double unitsPerPixelX, double unitsPerPixelY);

    // The control this site holds; the extender moves its surface. Kept weakly.
    void setControl(const std::shared_ptr<Control>& control);
    void setEventSink(DispatchPtr sink) { m_sink = std::move(sink); }

    std::function<void(const QString& name)> onPropertyChanged;
    // Changes reported since the host last stored its form.
    int changeCount() const { return m_changes; }

    QWidget* container() override { return m_container; }
    gdi::Font ambientFont() override { return m_ambientFont; }
    bool ambientUserMode() override { return m_userMode; }
    DispatchPtr extender() override;
    void propertyChanged(const QString& name) override;
    DispatchPtr eventSink() override { return m_sink; }

    // The extender's view of the surface.
    QWidget* surface() const;
    double unitsPerPixelX() const { return m_unitsX; }
    double unitsPerPixelY() const { return m_unitsY; }

private:
    QPointer<QWidget> m_container;
    gdi::Font m_ambientFont;
    double m_unitsX;
    double m_unitsY;
    bool m_userMode { true };
    std::weak_ptr<Control> m_control;
    DispatchPtr m_sink;
    DispatchPtr m_extender;
    int m_changes { 0 };
};

} // namespace tv::com
