// The control's surface: its own window inside the host's form. It paints its picture at the
// top-left of its client area over its background colour, and while its back style is
// Transparent its shape is every pixel of its mask picture that differs from its mask colour
// (a real window mask: nothing is painted and no click lands outside it). It has its own scale,
// a device context of its own (drawings on it are not part of any picture) and raises the
// mouse, key, paint, resize and drag-and-drop events of the control.
#pragma once

#include "forms/OleColor.h"
#include "forms/ScaleSystem.h"
#include "gdi/GdiTypes.h"
#include "gdi/Picture.h"
#include "system/Window.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>

class QMimeData;

namespace glasspane {

class UserControl : public QWidget {
public:
    using MouseHandler = std::function<void(std::int16_t Button, std::int16_t Shift, float x, float y)>;
    using KeyHandler = std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)>;
    // Drag-and-drop events carry the dragged data as a mime data object and the effect by
    // reference; coordinates are in scale units.
    using DragOverHandler = std::function<void(const QMimeData* Data, std::int32_t& Effect, std::int16_t Button,
        std::int16_t Shift, float x, float y, std::int16_t State)>;
    using DragDropHandler = std::function<void(
        const QMimeData* Data, std::int32_t& Effect, std::int16_t Button, std::int16_t Shift, float x, float y)>;

    explicit UserControl(QWidget* parent = nullptr);
    ~UserControl() override;

    tv::gdi::PicturePtr Picture() const { return m_picture; }
    void setPicture(tv::gdi::PicturePtr picture);
    void setMaskPicture(tv::gdi::PicturePtr picture);
    void setMaskColor(tv::forms::OleColor colour);
    tv::forms::OleColor BackColor() const { return m_backColor; }
    void setBackColor(tv::forms::OleColor colour);
    // 0 Transparent, 1 Opaque.
    std::int16_t BackStyle() const { return m_backStyle; }
    void setBackStyle(std::int16_t style);
    // 0 flat, 1 3D; with a border, 3D draws two pixels sunken and flat one pixel.
    std::int16_t Appearance() const { return m_appearance; }
    void setAppearance(std::int16_t value);
    std::int16_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(std::int16_t value);
    bool ClipControls() const { return m_clipControls; }
    void setClipControls(bool value) { m_clipControls = value; }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QWidget::setEnabled(value); }
    std::int16_t MousePointer() const { return m_mousePointer; }
    void setMousePointer(std::int16_t value);
    tv::gdi::PicturePtr MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(tv::gdi::PicturePtr icon);
    // 0 none, 1 manual (raises the drag events), 2 automatic (accepts the drop itself).
    std::int16_t OLEDropMode() const { return m_oleDropMode; }
    void setOLEDropMode(std::int16_t value);

    // The scale of the client area (inside the border).
    const tv::forms::ScaleSystem& scale() const { return m_scale; }
    tv::forms::ScaleSystem& scale() { return m_scale; }
    QRect clientRect() const;

    tv::sys::HWND hwnd();
    tv::gdi::HDC hDC();

    // Repaints now.
    void Refresh();
    // The region the surface shows and takes clicks in, in widget pixels.
    QRegion shape() const { return m_shape; }

    // Starts a drag of data from the surface; returns the effect (0 none, 1 copy, 2 move).
    std::int32_t OLEDrag(QMimeData* data, std::int32_t allowedEffects);

    std::function<void()> Click;
    std::function<void()> DblClick;
    KeyHandler KeyDown;
    std::function<void(std::int16_t& KeyAscii)> KeyPress;
    KeyHandler KeyUp;
    MouseHandler MouseDown;
    MouseHandler MouseMove;
    MouseHandler MouseUp;
    std::function<void()> Paint;
    std::function<void()> Resize;
    DragOverHandler OLEDragOver;
    DragDropHandler OLEDragDrop;
    std::function<void(std::int32_t& Effect, bool& DefaultCursors)> OLEGiveFeedback;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int borderWidth() const;
    void updateClient();
    void updateShape();
    void raiseMouse(const MouseHandler& handler, std::int16_t button, QMouseEvent* event);

    tv::forms::ScaleSystem m_scale { tv::forms::vbTwips };
    tv::gdi::PicturePtr m_picture;
    tv::gdi::PicturePtr m_maskPicture;
    tv::gdi::PicturePtr m_mouseIcon;
    tv::forms::OleColor m_maskColor { tv::forms::vbButtonFace };
    tv::forms::OleColor m_backColor { tv::forms::vbButtonFace };
    std::int16_t m_backStyle { 0 };
    std::int16_t m_appearance { 1 };
    std::int16_t m_borderStyle { 0 };
    bool m_clipControls { true };
    std::int16_t m_mousePointer { 0 };
    std::int16_t m_oleDropMode { 0 };
    QRegion m_shape;
    // What was drawn through hDC since the last picture change, over the picture.
    QImage m_drawn;
    tv::gdi::HDC m_dc { 0 };
    bool m_pressed { false };
    bool m_clicked { false }; // the last press and release on this surface made a click
    quint64 m_pressTime { 0 }; // of the last press
};

// The key code of a Qt key (letters and digits as their upper-case characters, the named keys as
// the platform's virtual-key codes), 0 for keys without one.
std::int16_t keyCodeOf(int qtKey);

} // namespace glasspane
