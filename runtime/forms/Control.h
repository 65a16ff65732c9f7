// The common part of every visible control: a child widget placed in its container (a form or a
// frame) with positions in the container's units (a form's ScaleMode; twips inside a frame),
// visibility, enabled state, tool tip and window handle. Stored design positions are twips and go
// through setBoundsTwips whatever the container's scale.
#pragma once

#include "system/Window.h"

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tv::forms {

// Mouse buttons and shift keys as the mouse events report them.
inline constexpr std::int16_t vbLeftButton = 1;
inline constexpr std::int16_t vbRightButton = 2;
inline constexpr std::int16_t vbMiddleButton = 4;
inline constexpr std::int16_t vbShiftMask = 1;
inline constexpr std::int16_t vbCtrlMask = 2;
inline constexpr std::int16_t vbAltMask = 4;

using MouseEvent = std::function<void(std::int16_t Button, std::int16_t Shift, float X, float Y)>;

class Control : public QWidget {
public:
    explicit Control(QWidget* container);

    // In the container's units.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void setLeft(float value);
    void setTop(float value);
    void setWidth(float value);
    void setHeight(float value);
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);
    void setBoundsTwips(int left, int top, int width, int height);

    // True when the control itself is not hidden, even while its form is hidden.
    bool Visible() const { return !isHidden(); }
    bool Enabled() const { return isEnabled(); }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }

    sys::HWND hwnd();

    // What assistive technology is told about the control: its kind, and its name (the tool tip
    // unless the kind has a caption). An accessible name set on the widget comes first.
    virtual QAccessible::Role assistiveRole() const { return QAccessible::Client; }
    virtual QString assistiveName() const { return toolTip(); }

protected:
    // Called after the geometry setters above; hidden widgets get no resize events, so controls
    // that follow their size hear of it here.
    virtual void geometryChanged() { }
    // Pixels per container unit.
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;
};

// Button and Shift values of a Qt mouse event: the one button that changed for a press or a
// release, the sum of the buttons held for a move.
std::int16_t buttonOf(Qt::MouseButton button);
std::int16_t buttonsOf(Qt::MouseButtons buttons);
std::int16_t shiftOf(Qt::KeyboardModifiers modifiers);

// A left-button press, move or release at `local` in `widget`, delivered as the pointer's would
// be: to the innermost child there, going up to the parents it leaves it to. A move holds the
// button down. False when the event ended the widget.
bool sendLeftButton(QWidget* widget, QEvent::Type type, QPoint local);

// Shows a widget that is not one of our controls (a hosted component's surface) to assistive
// technology as a push button named by its tool tip; its press action is a left click.
void exposeAsPushButton(QWidget* widget);

} // namespace tv::forms
