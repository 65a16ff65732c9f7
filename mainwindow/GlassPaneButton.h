// One GlassPane control on the main window, as the host holds it: made from its record of the
// stored form data through the component layer, its MouseDown, MouseMove and MouseUp events
// handed to the form's handlers, and PaintPicture called late-bound by dispatch id.
#pragma once

#include "com/StoredForm.h"
#include "forms/Control.h"
#include "gdi/Picture.h"

#include <QString>
#include <expected>

namespace tonvale {

class GlassPaneButton {
public:
    static constexpr tv::com::DISPID DISPID_PaintPicture = 0x60030043;
    static constexpr tv::com::DISPID DISPID_MouseDown = 7;
    static constexpr tv::com::DISPID DISPID_MouseMove = 8;
    static constexpr tv::com::DISPID DISPID_MouseUp = 9;

    explicit GlassPaneButton(QString name);
    ~GlassPaneButton();
    GlassPaneButton(const GlassPaneButton&) = delete;
    GlassPaneButton& operator=(const GlassPaneButton&) = delete;

    [[nodiscard]] tv::base::Result<void, tv::com::LoadFailure> create(
        const tv::com::StoredControl& record, QWidget* form, const tv::com::ComponentRegistry& registry);
    bool exists() const { return m_hosted.control != nullptr; }
    const QString& name() const { return m_name; }

    // PaintPicture(Picture, X1, Y1); does nothing without a control or a picture.
    void PaintPicture(const tv::gdi::PicturePtr& Picture, float X1, float Y1);

    QWidget* surface() const;
    tv::com::IDispatch* dispatch() const { return m_hosted.dispatch.get(); }

    tv::forms::MouseEvent MouseDown;
    tv::forms::MouseEvent MouseMove;
    tv::forms::MouseEvent MouseUp;

private:
    tv::com::HResult onEvent(tv::com::DISPID id, std::span<tv::com::Variant> arguments);

    QString m_name;
    tv::com::HostedControl m_hosted;
};

} // namespace tonvale
