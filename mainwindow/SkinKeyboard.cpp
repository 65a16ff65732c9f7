/*
 * Lets the keyboard work a set of buttons as the left mouse button would, and rings the focused
 * one. The constructor puts an event filter on each button; the filter turns key presses and
 * releases into mouse events and has the form repaint where the ring comes or goes. paintFocusRing
 * draws from the same entries, once the filter has noted keyboard use. One key is held at a time.
 */
#include "mainwindow/SkinKeyboard.h"

#include "forms/Control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tonvale {

namespace {

    // The glow of the skin's buttons, with their dark ink beneath so that it shows on light and
    // dark parts of the skin alike.
    const QColor ringGlow(190, 255, 150);
    const QColor ringInk(9, 58, 22);
    constexpr int ringGap = 2;
    constexpr int ringWidth = 2;

    // Qt marks the keypad's Enter with KeypadModifier, so that flag is dropped before the test.
    // Ctrl+Space or Shift+Return still fail it and go on to the widget.
    bool pressesButton(const QKeyEvent* event)
    {
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        return modifiers == Qt::NoModifier && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
    }

    QPoint middleOf(const QWidget* widget)
    {
        const QRegion shape = widget->mask();
        return (shape.isEmpty() ? widget->rect() : shape.boundingRect()).center();
    }

} // namespace

SkinKeyboard::SkinKeyboard(QWidget& form, const std::vector<Key>& keys)
    : QObject(&form)
    , m_form(form)
{
    QWidget* previous = nullptr;
    for (const Key& key : keys) {
        if (!key.widget)
            continue;
        m_entries.push_back(Entry { key.widget, key.outline });
        key.widget->setFocusPolicy(Qt::StrongFocus);
        key.widget->installEventFilter(this);
        // The first button takes the focus with a reason other than Tab, so this does not count as
        // keyboard use and shows no ring.
        if (previous)
            QWidget::setTabOrder(previous, key.widget);
        else
            key.widget->setFocus(Qt::OtherFocusReason);
        previous = key.widget;
    }
}

const SkinKeyboard::Entry* SkinKeyboard::entryOf(const QWidget* widget) const
{
    for (const Entry& entry : m_entries)
        if (entry.widget == widget)
            return &entry;
    return nullptr;
}

QRect SkinKeyboard::shownRect(const QWidget* widget)
{
    // A widget without a mask gives an empty region here, so its whole rectangle counts as shown.
    const QRegion shape = widget->mask();
    return shape.isEmpty() ? widget->rect() : shape.boundingRect() & widget->rect();
}

QRect SkinKeyboard::ringArea(const QWidget* widget) const
{
    const QRect shown = shownRect(widget).translated(widget->mapTo(&m_form, QPoint(0, 0)));
    // 2 + 2 + 1 = 5 pixels on each side. The ring's widest stroke ends 4.5 pixels out, so a
    // smaller area would leave traces behind when the focus moves on.
    const int out = ringGap + ringWidth + 1;
    return shown.adjusted(-out, -out, out, out);
}

void SkinKeyboard::paintFocusRing(QPainter& painter) const
{
    if (!m_keyboardUsed)
        return;
    const Entry* focused = nullptr;
    for (const Entry& entry : m_entries)
        if (entry.widget && entry.widget->hasFocus() && entry.widget->isVisible())
            focused = &entry;
    if (!focused)
        return;
    const QWidget* widget = focused->widget;
    const QRectF shown = QRectF(shownRect(widget).translated(widget->mapTo(&m_form, QPoint(0, 0))));
    const qreal middle = ringGap + ringWidth / 2.0;
    const QRectF ring = shown.adjusted(-middle, -middle, middle, middle);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The ink goes first and wider: it spans 1.5 to 4.5 pixels from the button, the glow over it
    // 2.25 to 3.75, which leaves a dark edge on both sides.
    for (const auto& [colour, width] :
        { std::pair { ringInk, ringWidth + 1.0 }, std::pair { ringGlow, ringWidth - 0.5 } }) {
        painter.setPen(QPen(colour, width));
        if (focused->outline == Outline::Round)
            painter.drawEllipse(ring);
        else
            painter.drawRoundedRect(ring, ring.height() / 3, ring.height() / 3);
    }
    painter.restore();
}

void SkinKeyboard::cancelHeld()
{
    // The held state is cleared before an event goes out, so a focus loss during these calls finds
    // nothing held and does not come back here.
    QWidget* held = m_held;
    m_held = nullptr;
    m_heldKey = 0;
    if (!held)
        return;
    const QPoint away(-10000, -10000);
    if (tv::forms::sendLeftButton(held, QEvent::MouseMove, away))
        tv::forms::sendLeftButton(held, QEvent::MouseButtonRelease, away);
}

bool SkinKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !entryOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_keyboardUsed = true;
        m_form.update(ringArea(widget));
        return false;
    }
    case QEvent::FocusOut:
        if (m_held == widget)
            cancelHeld();
        m_form.update(ringArea(widget));
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!pressesButton(key))
            return false;
        if (!m_keyboardUsed) {
            m_keyboardUsed = true;
            m_form.update(ringArea(widget));
        }
        // Repeats and a second key are swallowed: with Space down, Return does not press again,
        // and its release does not let go, since m_heldKey is still Space.
        if (key->isAutoRepeat() || m_held)
            return true;
        m_held = widget;
        m_heldKey = key->key();
        tv::forms::sendLeftButton(widget, QEvent::MouseButtonPress, middleOf(widget));
        return true;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!pressesButton(key))
            return false;
        if (key->isAutoRepeat() || m_held != widget || key->key() != m_heldKey)
            return true;
        // Cleared before the release is sent: the button's action may take the focus away, and
        // FocusOut would then cancel a press that is already finished.
        m_held = nullptr;
        m_heldKey = 0;
        tv::forms::sendLeftButton(widget, QEvent::MouseButtonRelease, middleOf(widget));
        return true;
    }
    default:
        return false;
    }
}

} // namespace tonvale
