/*
 * A widget that shows a background colour, a picture and a layer of persistent drawing, and turns
 * Qt's events into the handlers set on it, skipping those that are unset. Changes of size, border
 * or appearance go through updateClient(), which refits the scale and the drawing layer and then
 * calls updateShape(); changes of mask or back style need updateShape() alone. Mouse and drag
 * positions are taken from the client area's corner and converted by m_scale, so the scale has to
 * be refitted before a handler runs.
 */
#include "UserControl.h"

#include "forms/Control.h"
#include "gdi/Gdi.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleHints>

namespace glasspane {

namespace {

    // An empty QRegion clears a widget's mask; a region outside the widget cuts everything.
    const QRegion kNothingShows { -1, -1, 1, 1 };

    // Values without a case get the arrow. That includes 99 when no icon is set, because
    // setMousePointer() then falls through to here.
    Qt::CursorShape cursorShapeOf(std::int16_t pointer)
    {
        switch (pointer) {
        case 2:
            return Qt::CrossCursor;
        case 3:
            return Qt::IBeamCursor;
        case 5:
        case 15:
            return Qt::SizeAllCursor;
        case 6:
            return Qt::SizeBDiagCursor;
        case 7:
            return Qt::SizeVerCursor;
        case 8:
            return Qt::SizeFDiagCursor;
        case 9:
            return Qt::SizeHorCursor;
        case 10:
            return Qt::UpArrowCursor;
        case 11:
            return Qt::WaitCursor;
        case 12:
            return Qt::ForbiddenCursor;
        case 13:
            return Qt::BusyCursor;
        case 14:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
        }
    }

    // Copy is bit 1 and move is bit 2, as in actionsOf() and actionOf(). Other actions, a link
    // among them, become 0, which the drag handlers treat as a refusal.
    std::int32_t effectOf(Qt::DropAction action)
    {
        switch (action) {
        case Qt::CopyAction:
            return 1;
        case Qt::MoveAction:
            return 2;
        default:
            return 0;
        }
    }

    // Bits other than 1 and 2 are dropped: 3 allows copy and move, 4 allows nothing.
    Qt::DropActions actionsOf(std::int32_t effects)
    {
        Qt::DropActions actions;
        if (effects & 1)
            actions |= Qt::CopyAction;
        if (effects & 2)
            actions |= Qt::MoveAction;
        return actions;
    }

    // A single action has to be chosen here, and move wins when both bits are set: 3 gives
    // MoveAction.
    Qt::DropAction actionOf(std::int32_t effect)
    {
        if (effect & 2)
            return Qt::MoveAction;
        if (effect & 1)
            return Qt::CopyAction;
        return Qt::IgnoreAction;
    }

} // namespace

// Gives the Windows virtual-key code, or 0 for a key not listed, for which KeyDown and KeyUp are
// not raised.
std::int16_t keyCodeOf(int qtKey)
{
    // Qt numbers these keys by their upper-case ASCII codes, which are also the virtual-key codes,
    // so Key_A passes through as 0x41.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::int16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::int16_t>(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

UserControl::UserControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Made before it is sited, a control would be a 640 x 480 window until its container gives it
    // its extent, and would build and fill drawing surfaces of that size for nothing.
    if (!parent)
        resize(100, 30);
    // A hidden widget gets its resize event only when it is shown, so the scale and the drawing
    // layer are fitted here for callers that use them earlier.
    updateClient();
    updateShape();
}

UserControl::~UserControl()
{
    // Members are destroyed after this body, so the context goes while m_drawn, whose address it
    // was made from, still exists.
    if (m_dc)
        tv::gdi::DeleteDC(m_dc);
}

void UserControl::setPicture(tv::gdi::PicturePtr picture)
{
    m_picture = std::move(picture);
    // The drawing layer lies over the picture, so it is emptied or old drawing would cover the new
    // picture.
    m_drawn.fill(Qt::transparent);
    update();
}

void UserControl::setMaskPicture(tv::gdi::PicturePtr picture)
{
    m_maskPicture = std::move(picture);
    updateShape();
}

void UserControl::setMaskColor(tv::forms::OleColor colour)
{
    m_maskColor = colour;
    updateShape();
}

// The shape depends on the mask colour and not on this one, so a repaint is enough.
void UserControl::setBackColor(tv::forms::OleColor colour)
{
    m_backColor = colour;
    update();
}

void UserControl::setBackStyle(std::int16_t style)
{
    m_backStyle = style;
    updateShape();
    update();
}

// Appearance changes the border's width, from 1 to 2 pixels or back, and with it the client area.
void UserControl::setAppearance(std::int16_t value)
{
    m_appearance = value;
    updateClient();
}

void UserControl::setBorderStyle(std::int16_t value)
{
    m_borderStyle = value;
    updateClient();
}

void UserControl::setMousePointer(std::int16_t value)
{
    m_mousePointer = value;
    // The pointer value is stored first, so setMouseIcon() can apply it again. Value 0 removes the
    // widget's own cursor, which lets the parent's show through; that differs from an explicit
    // arrow.
    if (value == 99 && m_mouseIcon)
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon->image())));
    else if (value == 0)
        unsetCursor();
    else
        setCursor(cursorShapeOf(value));
}

void UserControl::setMouseIcon(tv::gdi::PicturePtr icon)
{
    m_mouseIcon = std::move(icon);
    // Applying the pointer again lets an icon that arrives after the value 99 take effect, and
    // returns to the arrow when the icon is removed.
    setMousePointer(m_mousePointer);
}

void UserControl::setOLEDropMode(std::int16_t value)
{
    m_oleDropMode = value;
    // Any value but 0 lets drags in, yet the drag handlers are called only for 1; otherwise the
    // proposed action is used as it is.
    setAcceptDrops(value != 0);
}

int UserControl::borderWidth() const
{
    if (m_borderStyle == 0)
        return 0;
    return m_appearance == 1 ? 2 : 1;
}

// The size can be negative on a tiny widget: a width of 3 with a 2-pixel border gives -1.
// updateClient() limits it before use.
QRect UserControl::clientRect() const
{
    const int border = borderWidth();
    return rect().adjusted(border, border, -border, -border);
}

// Fits the scale and the drawing layer to the client area. A 100 x 30 widget with a 2-pixel border
// gets a 96 x 26 layer. Old drawing stays at the top left; what a smaller size cuts off does not
// come back when the widget grows.
void UserControl::updateClient()
{
    const QRect client = clientRect();
    m_scale.setPixelSize(client.size().expandedTo(QSize(0, 0)));
    // At least 1 x 1, because an image without pixels is null and cannot be painted on.
    QImage drawn(client.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is assigned, since an image still
        // being painted on would be copied in full.
        QPainter painter(&drawn);
        painter.drawImage(0, 0, m_drawn);
    }
    m_drawn = drawn;
    updateShape();
    update();
}

// With a nonzero back style the whole widget shows. Otherwise only the mask's region inside the
// client area does, so the border is cut away too, and without a mask picture nothing is left.
void UserControl::updateShape()
{
    if (m_backStyle != 0) {
        m_shape = QRegion(rect());
        clearMask();
        return;
    }
    m_shape = QRegion();
    if (m_maskPicture) {
        const QRect client = clientRect();
        // The region is in image coordinates; moving it by the border puts it where paintEvent()
        // draws the picture.
        m_shape = tv::gdi::regionFromMask(m_maskPicture->image(), tv::forms::resolveOleColor(m_maskColor))
                      .translated(client.topLeft())
            & client;
    }
    setMask(m_shape.isEmpty() ? kNothingShows : m_shape);
}

tv::sys::HWND UserControl::hwnd()
{
    return tv::sys::hwndFor(this);
}

tv::gdi::HDC UserControl::hDC()
{
    // The context is made on first use and kept, and the destructor deletes it, so callers must
    // not.
    if (!m_dc)
        m_dc = tv::gdi::CreateDCForImage(&m_drawn);
    // Drawing through the context goes unnoticed by the widget, so a repaint is scheduled on each
    // call; it runs from the event loop, after the caller has drawn.
    update();
    return m_dc;
}

void UserControl::Refresh()
{
    // repaint() paints at once, where update() would wait for the event loop.
    repaint();
}

void UserControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = clientRect();
    // The layers go from back to front: colour, picture, persistent drawing, and last the border,
    // which covers a picture that runs past the client area.
    painter.fillRect(rect(), tv::forms::toQColor(m_backColor));
    if (m_picture)
        painter.drawImage(client.topLeft(), m_picture->image());
    painter.drawImage(client.topLeft(), m_drawn);
    if (const int border = borderWidth()) {
        painter.setPen(m_appearance == 1 ? QColor(128, 128, 128) : QColor(Qt::black));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1. The inner ring below starts one pixel further in, hence 1 and -2.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (border == 2) {
            painter.setPen(QColor(64, 64, 64));
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
    // Ended before the handler runs, so that no painter is still active on the widget during
    // Paint.
    painter.end();
    if (Paint)
        Paint();
}

void UserControl::resizeEvent(QResizeEvent*)
{
    // Comes before the handler so that Resize sees the new scale and drawing layer.
    updateClient();
    if (Resize)
        Resize();
}

void UserControl::raiseMouse(const MouseHandler& handler, std::int16_t button, QMouseEvent* event)
{
    if (!handler)
        return;
    // With a 2-pixel border, a pointer at (12, 7) becomes (10, 5) before it is converted to scale
    // units. Over the border or outside the widget the values can be negative.
    const QPointF position = event->position() - clientRect().topLeft();
    handler(button, tv::forms::shiftOf(event->modifiers()), m_scale.fromPixelsX(position.x()),
        m_scale.fromPixelsY(position.y()));
}

void UserControl::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // Kept for mouseDoubleClickEvent(), which measures the double-click interval from this press.
    m_pressTime = event->timestamp();
    raiseMouse(MouseDown, tv::forms::buttonOf(event->button()), event);
}

void UserControl::mouseMoveEvent(QMouseEvent* event)
{
    // A move passes all the buttons held down, while a press or release passes the one that
    // changed.
    raiseMouse(MouseMove, tv::forms::buttonsOf(event->buttons()), event);
}

void UserControl::mouseReleaseEvent(QMouseEvent* event)
{
    raiseMouse(MouseUp, tv::forms::buttonOf(event->button()), event);
    // Click follows MouseUp, and only when the last button is up. Left down, right down, right up,
    // left up gives two MouseUp events and one Click, provided the pointer ends inside the widget.
    if (m_pressed && event->buttons() == Qt::NoButton) {
        m_pressed = false;
        m_clicked = true;
        if (Click && rect().contains(event->position().toPoint()))
            Click();
    }
}

// The second press of a double click raises DblClick alone, and its release only MouseUp: it
// follows no MouseDown, so it makes no Click either. The window system pairs presses across
// windows, so a double click whose first click this surface did not get is a plain press here.
void UserControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // With an interval of 400 ms, a press at 1000 and a second at 1300 belong together, provided
    // the first was also released here.
    const bool ours = m_clicked
        && event->timestamp() - m_pressTime <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Used up either way, so a later double click needs a new completed click before it.
    m_clicked = false;
    if (!ours) {
        mousePressEvent(event);
        return;
    }
    m_pressed = false;
    if (DblClick)
        DblClick();
}

void UserControl::keyPressEvent(QKeyEvent* event)
{
    std::int16_t code = keyCodeOf(event->key());
    std::int16_t shift = tv::forms::shiftOf(event->modifiers());
    // KeyDown names the key and KeyPress the character: an unshifted A key gives 65 and then 97.
    // The two tests are independent, so an arrow key, which has no text, raises KeyDown alone.
    if (KeyDown && code != 0)
        KeyDown(code, shift);
    const QString text = event->text();
    // Characters from 0x8000 up would turn negative in 16 bits and are left out.
    if (KeyPress && !text.isEmpty() && text.at(0).unicode() < 0x8000) {
        std::int16_t ascii = static_cast<std::int16_t>(text.at(0).unicode());
        KeyPress(ascii);
    }
}

void UserControl::keyReleaseEvent(QKeyEvent* event)
{
    std::int16_t code = keyCodeOf(event->key());
    std::int16_t shift = tv::forms::shiftOf(event->modifiers());
    if (KeyUp && code != 0)
        KeyUp(code, shift);
}

std::int32_t UserControl::OLEDrag(QMimeData* data, std::int32_t allowedEffects)
{
    // On the heap with a parent, as Qt disposes of the drag object itself when the drag is over.
    // setMimeData() hands it ownership of data, so the caller must not delete that.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
        std::int32_t effect = effectOf(action);
        bool defaultCursors = true;
        if (OLEGiveFeedback)
            OLEGiveFeedback(effect, defaultCursors);
    });
    // exec() returns only when the drag has ended, which is why the feedback handler is connected
    // before it.
    return effectOf(drag->exec(actionsOf(allowedEffects)));
}

void UserControl::dragEnterEvent(QDragEnterEvent* event)
{
    // The proposed action is the starting value, and what effect holds after the handler decides
    // the answer. The handler's last argument tells the phases apart: 0 on entering, 2 on moving,
    // 1 on leaving.
    std::int32_t effect = effectOf(event->proposedAction());
    if (m_oleDropMode == 1 && OLEDragOver) {
        const QPointF position = event->position() - clientRect().topLeft();
        OLEDragOver(event->mimeData(), effect, tv::forms::buttonsOf(event->buttons()),
            tv::forms::shiftOf(event->modifiers()), m_scale.fromPixelsX(position.x()),
            m_scale.fromPixelsY(position.y()), 0);
    }
    if (effect == 0) {
        // A drag ignored on entering brings no move events to this widget.
        event->ignore();
        return;
    }
    event->setDropAction(actionOf(effect));
    event->accept();
}

void UserControl::dragMoveEvent(QDragMoveEvent* event)
{
    // Starts afresh from the proposed action, so a decision made in an earlier drag event does not
    // carry over.
    std::int32_t effect = effectOf(event->proposedAction());
    if (m_oleDropMode == 1 && OLEDragOver) {
        const QPointF position = event->position() - clientRect().topLeft();
        OLEDragOver(event->mimeData(), effect, tv::forms::buttonsOf(event->buttons()),
            tv::forms::shiftOf(event->modifiers()), m_scale.fromPixelsX(position.x()),
            m_scale.fromPixelsY(position.y()), 2);
    }
    if (effect == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(actionOf(effect));
    event->accept();
}

void UserControl::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_oleDropMode == 1 && OLEDragOver) {
        std::int32_t effect = 0;
        // A leave event has no data, buttons or position, so null and zeros stand for them, and
        // the effect is not read afterwards.
        OLEDragOver(nullptr, effect, 0, 0, 0, 0, 1);
    }
}

void UserControl::dropEvent(QDropEvent* event)
{
    std::int32_t effect = effectOf(event->proposedAction());
    if (m_oleDropMode == 1 && OLEDragDrop) {
        const QPointF position = event->position() - clientRect().topLeft();
        OLEDragDrop(event->mimeData(), effect, tv::forms::buttonsOf(event->buttons()),
            tv::forms::shiftOf(event->modifiers()), m_scale.fromPixelsX(position.x()),
            m_scale.fromPixelsY(position.y()));
    }
    // This reports to the drag's source what was done. An effect of 0 becomes IgnoreAction,
    // although the event itself is accepted.
    event->setDropAction(actionOf(effect));
    event->accept();
}

} // namespace glasspane
