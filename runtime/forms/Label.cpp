/*
 * Draws a caption inside the control's rectangle and reports mouse events in scale units rather
 * than pixels. Setters store a value and ask for a repaint; the font is worked out anew at each
 * paint, so shrinking follows the current size, caption and font without a stored result. Painting
 * and the fitting in shownFont use the same textFlags, so that the layout measured is the one
 * drawn.
 */
#include "Label.h"

#include "EventRaise.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tv::forms {

Label::Label(QWidget* container)
    : Control(container)
{
    // With back style 0 nothing fills the area, so whatever lies behind the label shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void Label::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void Label::setBackStyle(std::int16_t style)
{
    if (style != 0 && style != 1)
        return;
    m_backStyle = style;
    update();
}

void Label::setBackColor(OleColor colour)
{
    m_backColor = colour;
    update();
}

void Label::setForeColor(OleColor colour)
{
    m_foreColor = colour;
    update();
}

void Label::setFont(const gdi::Font& font)
{
    m_font = font;
    update();
}

void Label::setAlignment(std::int16_t alignment)
{
    if (alignment < 0 || alignment > 2)
        return;
    m_alignment = alignment;
    update();
}

void Label::setShrinksToFit(bool shrink)
{
    m_shrinksToFit = shrink;
    update();
}

void Label::setRewrapsToFit(bool rewrap)
{
    m_rewrapsToFit = rewrap;
    update();
}

int Label::textFlags() const
{
    const int horizontal = m_alignment == 1 ? Qt::AlignRight : m_alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    return horizontal | Qt::AlignTop | Qt::TextWordWrap;
}

QFont Label::shownFont() const
{
    QFont font = m_font.toQFont();
    if (!m_shrinksToFit || m_caption.isEmpty())
        return font;
    constexpr qreal leastPointSize = 4.0;
    const QRectF area(rect());
    // A smaller font must not break the caption into more lines than the label holds at its own
    // size: a figure meant for one line stays on one.
    const int lines = std::max(1, int(area.height() / QFontMetricsF(font, this).lineSpacing()));
    // Starts at the font's own size, so a caption that fits is left alone; otherwise the first fit
    // is the largest in steps of 0.25 points. If none fits, 4 points is used even though the
    // caption may be cut.
    for (qreal size = font.pointSizeF(); size > leastPointSize; size -= 0.25) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, this);
        const QRectF needed = metrics.boundingRect(area, textFlags(), m_caption);
        if (needed.width() <= area.width() && needed.height() <= area.height()
            && (m_rewrapsToFit || needed.height() < (lines + 0.5) * metrics.lineSpacing()))
            return font;
    }
    font.setPointSizeF(leastPointSize);
    return font;
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backStyle == 1)
        painter.fillRect(rect(), toQColor(m_backColor));
    painter.setFont(shownFont());
    painter.setPen(toQColor(m_foreColor));
    painter.drawText(rect(), textFlags(), m_caption);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    // Accepted so that the press does not go on to the container, which might raise a MouseDown of
    // its own.
    event->accept();
    const auto at = event->position();
    raiseEvent(MouseDown, buttonOf(event->button()), shiftOf(event->modifiers()), float(at.x() / pixelsPerUnitX()),
        float(at.y() / pixelsPerUnitY()));
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const auto at = event->position();
    raiseEvent(MouseMove, buttonsOf(event->buttons()), shiftOf(event->modifiers()), float(at.x() / pixelsPerUnitX()),
        float(at.y() / pixelsPerUnitY()));
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const auto at = event->position();
    raiseEvent(MouseUp, buttonOf(event->button()), shiftOf(event->modifiers()), float(at.x() / pixelsPerUnitX()),
        float(at.y() / pixelsPerUnitY()));
    // A drag that ends outside the label gives MouseUp but no Click.
    if (event->button() == Qt::LeftButton && rect().contains(at.toPoint()))
        raiseEvent(Click);
}

} // namespace tv::forms
