// What assistive technology (screen readers, through Qt's accessibility bridge) is told about the
// forms and their controls: a form is a window named by its caption, each control's kind and name
// come from the control itself, and a push button is a single element whose press action is a
// left click on its middle, run once the reader's call has returned and refused where a modal
// window takes the clicks. A form with a close box offers closing it; a spinner tells the value it
// shows; a locked text box is read-only. Widgets that are not controls of ours, like a hosted
// component's surface, can be shown as push buttons too.
#pragma once

#include <QAccessibleWidget>

namespace tv::forms {

class ControlAccessible : public QAccessibleWidget {
public:
    // Puts the interface in place for every control and marked widget; later calls do nothing.
    static void installFactory();
    // Marks a widget to be shown as a push button named by its tool tip.
    static void markAsPushButton(QWidget* widget);

    explicit ControlAccessible(QWidget* widget);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text text) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // A form's close box, for a reader: closes it as a click on the box does.
    static QString closeAction();

private:
    bool isButton() const { return role() == QAccessible::Button; }
    bool hasCloseBox() const;
};

} // namespace tv::forms
