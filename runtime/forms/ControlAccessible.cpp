#include "ControlAccessible.h"

#include "Control.h"
#include "Form.h"
#include "TextBox.h"
#include "VScrollBar.h"

#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace tv::forms {

namespace {

    constexpr const char* pushButtonMark = "tonvaleAccessiblePushButton";

    // A spinner's bar counts its positions from the top, where the larger value may be; a reader
    // is told the value that the spinner holds and shows, and may set it.
    class SpinnerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
    public:
        SpinnerAccessible(QScrollBar* bar, VScrollBar* spinner)
            : QAccessibleWidget(bar, QAccessible::SpinBox)
            , m_spinner(spinner)
        {
        }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            if (type == QAccessible::ValueInterface)
                return static_cast<QAccessibleValueInterface*>(this);
            return QAccessibleWidget::interface_cast(type);
        }
        QString text(QAccessible::Text text) const override
        {
            if (text == QAccessible::Value)
                return QString::number(m_spinner->Value());
            return QAccessibleWidget::text(text);
        }
        QVariant currentValue() const override { return int(m_spinner->Value()); }
        void setCurrentValue(const QVariant& value) override
        {
            m_spinner->setValue(std::int16_t(std::clamp(value.toInt(), int(INT16_MIN), int(INT16_MAX))));
        }
        QVariant maximumValue() const override { return int(std::max(m_spinner->Min(), m_spinner->Max())); }
        QVariant minimumValue() const override { return int(std::min(m_spinner->Min(), m_spinner->Max())); }
        QVariant minimumStepSize() const override { return int(m_spinner->SmallChange()); }

    private:
        VScrollBar* m_spinner;
    };

    // A locked text box shows text that only the program sets: read-only, and not editable.
    class ShownTextAccessible : public QAccessibleWidget {
    public:
        explicit ShownTextAccessible(QLineEdit* edit)
            : QAccessibleWidget(edit, QAccessible::EditableText)
        {
        }

        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            const bool locked = static_cast<const QLineEdit*>(widget())->isReadOnly();
            state.readOnly = locked;
            state.editable = !locked;
            return state;
        }
        QString text(QAccessible::Text text) const override
        {
            if (text == QAccessible::Value)
                return static_cast<const QLineEdit*>(widget())->text();
            return QAccessibleWidget::text(text);
        }
    };

    QAccessibleInterface* makeInterface(const QString&, QObject* object)
    {
        if (!object || !object->isWidgetType())
            return nullptr;
        auto* widget = static_cast<QWidget*>(object);
        if (auto* bar = qobject_cast<QScrollBar*>(widget))
            if (auto* spinner = dynamic_cast<VScrollBar*>(bar->parentWidget()))
                return new SpinnerAccessible(bar, spinner);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            if (dynamic_cast<TextBox*>(edit->parentWidget()) && edit->isReadOnly())
                return new ShownTextAccessible(edit);
        if (dynamic_cast<Control*>(widget) || dynamic_cast<Form*>(widget) || widget->property(pushButtonMark).toBool())
            return new ControlAccessible(widget);
        return nullptr;
    }

    // A press and a release of the left button in the middle of the widget, delivered as the
    // pointer's would be.
    void clickMiddle(QWidget* widget)
    {
        const QPoint middle = widget->rect().center();
        if (sendLeftButton(widget, QEvent::MouseButtonPress, middle))
            sendLeftButton(widget, QEvent::MouseButtonRelease, middle);
    }

    // A modal window shown over the widget's window takes the pointer's clicks from it.
    bool blockedByModal(const QWidget* widget)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        for (const QWidget* window = widget->window(); window; window = window->parentWidget())
            if (window == modal)
                return false;
        return true;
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
    if (hasCloseBox())
        names.append(closeAction());
    return names;
}

void ControlAccessible::doAction(const QString& actionName)
{
    // The reader waits for the action to return, and a press may run a modal loop (a dialog, a
    // playback) for as long as it stays up: the action runs on the next turn of the event loop,
    // as a click the window system queued would, and only where a click could reach.
    QPointer<QWidget> target = widget();
    if (actionName == pressAction() && isButton()) {
        QTimer::singleShot(0, target, [target] {
            if (target && target->isEnabled() && target->isVisible() && !blockedByModal(target))
                clickMiddle(target);
        });
        return;
    }
    if (actionName == closeAction() && hasCloseBox()) {
        QTimer::singleShot(0, target, [target] {
            if (target && target->isVisible() && !blockedByModal(target))
                target->close();
        });
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QString ControlAccessible::closeAction()
{
    return QStringLiteral("Close");
}

bool ControlAccessible::hasCloseBox() const
{
    return dynamic_cast<const Form*>(widget()) && (widget()->windowFlags() & Qt::WindowCloseButtonHint)
        && !(widget()->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace tv::forms
