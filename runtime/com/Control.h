// The contract between a host and a control it places on one of its forms.
//
// The host makes a ControlSite for each instance and gives it to the control (SetSite), then
// either InitNew (a new instance) or Load (a stored one). The control's surface is a QWidget
// child of the site's container. The control talks back through the site: ambient font, the
// extender object (the host's wrapper with "Left", "Top", "Move", ... late-bound by name), the
// property-changed notification and the event sink that receives the control's events by DISPID.
// Before it lets go of a control the host calls SetSite(nullptr), so neither keeps the other.
#pragma once

#include "Dispatch.h"
#include "HResult.h"
#include "PropertyBag.h"
#include "Unknown.h"

#include <QString>
#include <memory>

#include "gdi/Font.h"

class QWidget;

namespace tv::com {

inline constexpr Guid IID_ControlSite { 0xD2E5C0B5, 0x3B13, 0x46F8,
    { 0xB4, 0x6D, 0xC6, 0xD7, 0x55, 0x92, 0x11, 0x51 } };
inline constexpr Guid IID_Control { 0x72D6BDEA, 0xF427, 0x4662, { 0x88, 0x93, 0x92, 0xD1, 0x8C, 0x56, 0x9B, 0x98 } };

class ControlSite : public virtual Unknown {
public:
    static constexpr Guid iid = IID_ControlSite;

    // The widget inside the host's form that the control's surface is a child of.
    virtual QWidget* container() = 0;
    virtual gdi::Font ambientFont() = 0;
    // True when the form runs (the control may react to the user), false in a designer.
    virtual bool ambientUserMode() { return true; }
    virtual DispatchPtr extender() = 0;
    // A property named name changed: the host marks its stored form as modified.
    virtual void propertyChanged(const QString& name) = 0;
    // The host's event sink, or null when nobody listens.
    virtual DispatchPtr eventSink() = 0;

    std::shared_ptr<void> QueryInterface(const Guid& iid) override;
};

class Control : public virtual Unknown {
public:
    static constexpr Guid iid = IID_Control;

    virtual HResult SetSite(std::shared_ptr<ControlSite> site) = 0;
    virtual HResult InitNew() = 0;
    virtual HResult Load(PropertyBag& bag) = 0;
    virtual HResult Save(PropertyBag& bag) = 0;
    // The control's own window, a child of the site's container once a site is set.
    virtual QWidget* surface() = 0;
    // The control's default dispatch interface.
    virtual DispatchPtr dispatch() = 0;

    std::shared_ptr<void> QueryInterface(const Guid& iid) override;
};

} // namespace tv::com
