// Keyboard use of the main window's skin: the record bar and the six skin buttons in one tab
// order, Space and Return pressing the focused one as the left mouse button does (the pressed
// picture while the key is held, the action on its release), and a ring in the skin's glow drawn
// on the skin around the focused one once the keyboard has been used.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QPainter;

namespace tonvale {

class SkinKeyboard : public QObject {
public:
    enum class Outline { Round, Rounded };
    struct Key {
        QWidget* widget;
        Outline outline;
    };

    // `keys` in tab order; the first one takes the focus when the form is first shown.
    SkinKeyboard(QWidget& form, const std::vector<Key>& keys);

    // Draws the ring on the form, below the buttons, which are cut to their pictures.
    void paintFocusRing(QPainter& painter) const;
    // The area, in form pixels, that the ring around `widget` covers.
    QRect ringArea(const QWidget* widget) const;
    bool showsRing() const { return m_keyboardUsed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        Outline outline;
    };
    const Entry* entryOf(const QWidget* widget) const;
    // The shown part of a button: its mask's bounds, in its own pixels.
    static QRect shownRect(const QWidget* widget);
    // Lets go of a key-held button without acting, as dragging off it and releasing does.
    void cancelHeld();

    QWidget& m_form;
    std::vector<Entry> m_entries;
    QPointer<QWidget> m_held;
    int m_heldKey { 0 };
    bool m_keyboardUsed { false };
};

} // namespace tonvale
