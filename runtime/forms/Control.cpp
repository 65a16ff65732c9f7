/*
 * Translates between a control's pixel geometry as a QWidget and the units of its container, and
 * maps Qt mouse input to the numbers that event handlers receive. The container's scale is looked
 * up again at each call, so nothing here has to be refreshed when it changes. Positions convert as
 * points of that scale, sizes through the pixels in one unit; setBoundsTwips() bypasses the
 * container's scale.
 */
#include "Control.h"

#include "ControlAccessible.h"
#include "Form.h"
#include "PictureBox.h"
#include "ScaleSystem.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

namespace tv::forms {
namespace {
    // The coordinate system that code uses for a control placed in `container`.
    ScaleSystem containerScale(const QWidget* container)
    {
        if (auto* form = dynamic_cast<const Form*>(container))
            return form->scale();
        if (auto* box = dynamic_cast<const PictureBox*>(container))
            return box->scale();
        // Reached for other containers and for none at all, since a null pointer fails both casts
        // above.
        ScaleSystem twips(vbTwips);
        if (container)
            twips.setPixelSize(container->size());
        return twips;
    }

    // Rounds to the nearest pixel: a 6.9999 left by converting to units and back gives 7, where
    // truncation would shift the control.
    int toPixel(double value)
    {
        return int(std::lround(value));
    }
}

Control::Control(QWidget* container)
    : QWidget(container)
{
    ControlAccessible::installFactory();
}

float Control::Left() const
{
    return containerScale(parentWidget()).fromPixelsX(x());
}
float Control::Top() const
{
    return containerScale(parentWidget()).fromPixelsY(y());
}

float Control::Width() const
{
    const double factor = pixelsPerUnitX();
    // With zero pixels per unit no size can be computed, so the result is 0 and not a division by
    // zero.
    return factor == 0.0 ? 0.0f : float(width() / factor);
}

float Control::Height() const
{
    const double factor = pixelsPerUnitY();
    return factor == 0.0 ? 0.0f : float(height() / factor);
}

void Control::setLeft(float value)
{
    // The 0 only fills the other axis, whose result is dropped; y() stays in pixels and so takes
    // no rounding.
    move(toPixel(containerScale(parentWidget()).toPixels(value, 0).x()), y());
}
void Control::setTop(float value)
{
    move(x(), toPixel(containerScale(parentWidget()).toPixels(0, value).y()));
}
void Control::setWidth(float value)
{
    resize(std::max(0, toPixel(value * pixelsPerUnitX())), height());
}
void Control::setHeight(float value)
{
    resize(width(), std::max(0, toPixel(value * pixelsPerUnitY())));
}

void Control::Move(float left, float top)
{
    const auto scale = containerScale(parentWidget());
    const auto at = scale.toPixels(left, top);
    move(toPixel(at.x()), toPixel(at.y()));
}

void Control::Move(float left, float top, float width, float height)
{
    Move(left, top);
    resize(std::max(0, toPixel(width * pixelsPerUnitX())), std::max(0, toPixel(height * pixelsPerUnitY())));
    // Runs last so that an override finds both the new position and the new size.
    geometryChanged();
}

void Control::setBoundsTwips(int left, int top, int width, int height)
{
    ScaleSystem twips(vbTwips);
    const auto at = twips.toPixels(float(left), float(top));
    setGeometry(toPixel(at.x()), toPixel(at.y()), std::max(0, toPixel(twips.toPixelsX(float(width)))),
        std::max(0, toPixel(twips.toPixelsY(float(height)))));
    geometryChanged();
}

sys::HWND Control::hwnd()
{
    return sys::hwndFor(this);
}

double Control::pixelsPerUnitX() const
{
    return containerScale(parentWidget()).toPixelsX(1.0f);
}
double Control::pixelsPerUnitY() const
{
    return containerScale(parentWidget()).toPixelsY(1.0f);
}

std::int16_t buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Held buttons add up as bits: left and right together give 1 + 2 = 3.
std::int16_t buttonsOf(Qt::MouseButtons buttons)
{
    std::int16_t sum = 0;
    if (buttons & Qt::LeftButton)
        sum += vbLeftButton;
    if (buttons & Qt::RightButton)
        sum += vbRightButton;
    if (buttons & Qt::MiddleButton)
        sum += vbMiddleButton;
    return sum;
}

std::int16_t shiftOf(Qt::KeyboardModifiers modifiers)
{
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift += vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift += vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift += vbAltMask;
    return shift;
}

bool sendLeftButton(QWidget* widget, QEvent::Type type, QPoint local)
{
    // Handlers run inside sendEvent() and may delete either widget, so both are held by guarded
    // pointers.
    QPointer<QWidget> alive = widget;
    QPointer<QWidget> target = widget->childAt(local);
    if (!target)
        target = widget;
    const QPointF at = target->mapFrom(widget, local);
    const QPointF global = widget->mapToGlobal(QPointF(local));
    // As in Qt's own events, a move names no changed button, and a release no longer counts its
    // button as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    // Reports on widget, not on target: the child may be gone while this is true. After false the
    // caller must not touch widget.
    return !alive.isNull();
}

void exposeAsPushButton(QWidget* widget)
{
    // Marking also installs the accessibility factory, so this works before the first Control
    // exists.
    if (widget)
        ControlAccessible::markAsPushButton(widget);
}

} // namespace tv::forms
