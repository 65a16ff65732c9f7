/*
 * Supplies Qt's accessibility layer with interfaces for forms, controls and widgets marked as push
 * buttons. Qt calls makeInterface, which recognises these widgets by type or by a dynamic property
 * and returns null for others, leaving them to other factories. The role then decides the rest:
 * when it is Button, the children are hidden and a press action is offered, which doAction carries
 * out with synthetic mouse events.
 */
#include "ControlAccessible.h"

#include "Control.h"
#include "Form.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace tv::forms {

namespace {

    constexpr const char* pushButtonMark = "tonvaleAccessiblePushButton";

    QAccessibleInterface* makeInterface(const QString&, QObject* object)
    {
        if (!object || !object->isWidgetType())
            return nullptr;
        auto* widget = static_cast<QWidget*>(object);
        if (dynamic_cast<Control*>(widget) || dynamic_cast<Form*>(widget) || widget->property(pushButtonMark).toBool())
            return new ControlAccessible(widget);
        return nullptr;
    }

    // A press and a release of the left button in the middle of the widget, delivered as the
    // pointer's would be: to the innermost child there, going up to the parents it leaves them to.
    void clickMiddle(QWidget* widget)
    {
        const QPoint middle = widget->rect().center();
        // Handlers of the press may delete the target, so it is held by a guarded pointer and
        // tested again before the release is sent.
        QPointer<QWidget> target = widget->childAt(middle);
        if (!target)
            target = widget;
        // The event needs the position in the target's own coordinates: a 100 by 40 widget has its
        // centre at (49, 19), which is (39, 14) in a child placed at (10, 5).
        const QPointF local = target->mapFrom(widget, middle);
        const QPointF global = widget->mapToGlobal(QPointF(middle));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        if (!target)
            return; // the press ended the window
        // The left button caused this event but is no longer held, hence NoButton for the held
        // set.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

} // namespace

void ControlAccessible::installFactory()
{
    // A local static is initialised once, even with concurrent callers, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

void ControlAccessible::markAsPushButton(QWidget* widget)
{
    // A widget can be marked before the first Control has been constructed, so the factory is
    // ensured here as well.
    installFactory();
    widget->setProperty(pushButtonMark, true);
}

ControlAccessible::ControlAccessible(QWidget* widget)
    : QAccessibleWidget(widget)
{
}

QAccessible::Role ControlAccessible::role() const
{
    if (auto* control = dynamic_cast<const Control*>(widget()))
        return control->assistiveRole();
    if (dynamic_cast<const Form*>(widget()))
        return QAccessible::Window;
    // makeInterface admits only controls, forms and marked widgets, so what remains here is a
    // marked one.
    return QAccessible::Button;
}

QString ControlAccessible::text(QAccessible::Text text) const
{
    // Texts other than the name, and all texts of a form, are left to Qt.
    if (text != QAccessible::Name || dynamic_cast<const Form*>(widget()))
        return QAccessibleWidget::text(text);
    if (const QString set = widget()->accessibleName(); !set.isEmpty())
        return set;
    if (auto* control = dynamic_cast<const Control*>(widget()))
        return control->assistiveName();
    return widget()->toolTip();
}

// A button is one element: the pictures and boxes it is drawn with are no business of a reader.
int ControlAccessible::childCount() const
{
    return isButton() ? 0 : QAccessibleWidget::childCount();
}

// This and the two lookups below must agree with childCount, or a reader could reach an element
// that the count denies.
QAccessibleInterface* ControlAccessible::child(int index) const
{
    return isButton() ? nullptr : QAccessibleWidget::child(index);
}

int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return isButton() ? -1 : QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* ControlAccessible::childAt(int x, int y) const
{
    return isButton() ? nullptr : QAccessibleWidget::childAt(x, y);
}

QStringList ControlAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (isButton() && widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void ControlAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() && isButton()) {
        // The widget may have been disabled after its action names were read; the press is then
        // dropped and not passed to the base class.
        if (widget()->isEnabled())
            clickMiddle(widget());
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace tv::forms
