/*
 * Decides whether a point lies in the window's outline, a rounded panel joined with an ellipse,
 * and builds the same two shapes as painter paths. Both forms start from the same layout
 * rectangles, so a change there moves the pixel test and the smooth path together.
 */
#include "Outline.h"
#include "Layout.h"

namespace tonvale::artwork {

namespace {

    bool inEllipse(double x, double y, double cx, double cy, double rx, double ry)
    {
        const double u = (x - cx) / rx;
        const double v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    }

    QRectF exclusive(const QRect& r)
    {
        return QRectF(r.left(), r.top(), r.width(), r.height());
    }

} // namespace

bool Outline::inPanel(double x, double y)
{
    const QRectF r = exclusive(kPanelRect);
    if (!r.contains(x, y))
        return false;
    const double rx = kPanelCorner.width() / 2.0;
    const double ry = kPanelCorner.height() / 2.0;
    // Moves the point to the nearest corner centre. If either coordinate is unchanged, the point
    // is not in a corner zone and is inside; otherwise the corner's ellipse decides.
    const double cx = x < r.left() + rx ? r.left() + rx : (x > r.right() - rx ? r.right() - rx : x);
    const double cy = y < r.top() + ry ? r.top() + ry : (y > r.bottom() - ry ? r.bottom() - ry : y);
    if (cx == x || cy == y)
        return true;
    return inEllipse(x, y, cx, cy, rx, ry);
}

bool Outline::inDisc(double x, double y)
{
    const QRectF r = exclusive(kDiscRect);
    return inEllipse(x, y, r.center().x(), r.center().y(), r.width() / 2.0, r.height() / 2.0);
}

bool Outline::contains(int x, int y)
{
    // Tests the pixel's centre, so pixel 2 is judged at 2.5.
    const double px = x + 0.5;
    const double py = y + 0.5;
    return inPanel(px, py) || inDisc(px, py);
}

QPainterPath Outline::panelPath()
{
    QPainterPath p;
    p.addRoundedRect(exclusive(kPanelRect), kPanelCorner.width() / 2.0, kPanelCorner.height() / 2.0);
    return p;
}

QPainterPath Outline::discPath()
{
    QPainterPath p;
    p.addEllipse(exclusive(kDiscRect));
    return p;
}

QPainterPath Outline::path()
{
    // Uniting removes the edges inside the overlap; simply adding both shapes to one path would
    // leave the overlap unfilled under Qt's default fill rule.
    return panelPath().united(discPath());
}

} // namespace tonvale::artwork
