// Where the main window opens: a second Tonvale started while one is shown would open exactly on
// top of it and hide it, so it moves down and to the right, clear of every Tonvale window already
// on the X server.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace tonvale {

class OpeningPlace {
public:
    // How far each step moves the window.
    static constexpr int step = 32;

    // Moves `window` (not yet shown) off the top-left corner of every other shown window with its
    // caption; nothing on a display other than X11.
    static void keepClearOfOthers(QWidget& window);
};

} // namespace tonvale
