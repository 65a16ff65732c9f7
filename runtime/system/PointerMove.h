// Moves a top-level window with the pointer until the mouse button that started the move is
// released, for desktops where no window manager runs a move loop. Lives as an application-wide
// event filter and deletes itself at that release, or when the window goes away.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace tv::sys {

class PointerMove : public QObject {
    Q_OBJECT
public:
    static void start(QWidget* topLevel, Qt::MouseButton button);
    // True while a follow-the-pointer move runs (there is at most one).
    static bool active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerMove(QWidget* topLevel, Qt::MouseButton button);
    ~PointerMove() override;
    void finish();

    QPointer<QWidget> m_window;
    QPoint m_startPointer;
    QPoint m_startPosition;
    Qt::MouseButton m_button;
};

} // namespace tv::sys
