// The main window's outline as the window shape cuts it, pixel by pixel and as a smooth path.
#pragma once

#include <QPainterPath>

namespace tonvale::artwork {

class Outline {
public:
    // Whether the pixel whose top-left corner is (x, y) stays visible once the window is cut.
    static bool contains(int x, int y);
    static bool inPanel(double x, double y);
    static bool inDisc(double x, double y);
    static QPainterPath panelPath();
    static QPainterPath discPath();
    static QPainterPath path();
};

} // namespace tonvale::artwork
