/*
 * Hosts one control through the component layer and translates between its late-bound calls and
 * typed C++ ones. create() builds the control with an event sink that leads back to onEvent(),
 * which unpacks the arguments and calls the matching mouse handler. Drawing goes the other way,
 * packed into variants and invoked by dispatch id.
 */
#include "mainwindow/GlassPaneButton.h"

#include <QWidget>

namespace tonvale {

GlassPaneButton::GlassPaneButton(QString name)
    : m_name(std::move(name))
{
}

GlassPaneButton::~GlassPaneButton()
{
    if (m_hosted.control)
        (void)m_hosted.control->SetSite(nullptr); // teardown
}

tv::base::Result<void, tv::com::LoadFailure> GlassPaneButton::create(
    const tv::com::StoredControl& record, QWidget* form, const tv::com::ComponentRegistry& registry)
{
    // The sink keeps a plain pointer to this object, so the button must stay at one address and
    // outlive the events it receives.
    auto sink
        = tv::com::makeFunctionDispatch([this](tv::com::DISPID id, std::uint16_t, std::span<tv::com::Variant> arguments,
                                            tv::com::Variant*) { return onEvent(id, arguments); });
    m_hosted = TV_TRY(tv::com::createStoredControl(record, form, tv::gdi::Font {}, std::move(sink), registry));
    if (QWidget* widget = surface()) {
        tv::forms::exposeAsPushButton(widget);
        widget->show();
    }
    return {};
}

QWidget* GlassPaneButton::surface() const
{
    return m_hosted.control ? m_hosted.control->surface() : nullptr;
}

void GlassPaneButton::PaintPicture(const tv::gdi::PicturePtr& Picture, float X1, float Y1)
{
    if (!m_hosted.dispatch || !Picture)
        return;
    // Arguments stand in declaration order, picture first, as onEvent also reads them. The call's
    // result is dropped, so a failed drawing goes unnoticed by the caller.
    tv::com::Variant arguments[] { tv::com::Variant(Picture), tv::com::Variant(X1), tv::com::Variant(Y1) };
    (void)tv::com::invoke(*m_hosted.dispatch, DISPID_PaintPicture, tv::com::DISPATCH_METHOD, arguments);
}

tv::com::HResult GlassPaneButton::onEvent(tv::com::DISPID id, std::span<tv::com::Variant> arguments)
{
    const tv::forms::MouseEvent* handler = id == DISPID_MouseDown ? &MouseDown
        : id == DISPID_MouseMove                                  ? &MouseMove
        : id == DISPID_MouseUp                                    ? &MouseUp
                                                                  : nullptr;
    // An unknown id, an unset handler or a count other than four is ignored and still reported as
    // success.
    if (!handler || !*handler || arguments.size() != 4)
        return tv::com::S_OK;
    const auto button = arguments[0].toI2();
    const auto shift = arguments[1].toI2();
    const auto x = arguments[2].toR4();
    const auto y = arguments[3].toR4();
    // The handler runs with four converted values or not at all.
    if (!button || !shift || !x || !y)
        return tv::com::DISP_E_TYPEMISMATCH;
    // A copy: the handler may replace this button's handlers or end the form.
    const tv::forms::MouseEvent call = *handler;
    call(*button, *shift, *x, *y);
    // No member is read after the call, since the handler may have ended the form that holds this
    // button.
    return tv::com::S_OK;
}

} // namespace tonvale
