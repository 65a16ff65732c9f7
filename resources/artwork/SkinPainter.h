// Draws the main window's skin: the pearl panel, the raised disc with its button well, the
// label window and the control strip.
#pragma once

#include <QImage>
#include <QPointF>

namespace tonvale::artwork {

class SkinPainter {
public:
    // scale device pixels to each logical pixel of the skin: 2 draws the same skin at twice the size,
    // its edge following the window shape's pixels exactly.
    explicit SkinPainter(int scale = 1)
        : m_scale(scale)
    {
    }
    QImage paint() const;

    // The centre of the cross that the four round buttons form.
    static QPointF wellCentre();

private:
    void paintBody(QImage& skin) const;
    void paintDisc(QPainter& p) const;
    void paintControlStrip(QPainter& p) const;
    void paintLabelWindow(QPainter& p) const;
    void paintWell(QPainter& p) const;
    void paintWordmark(QPainter& p) const;
    void paintBevel(QImage& skin) const;
    void clearOutside(QImage& skin) const;
    // Whether the device pixel lies inside the outline: its logical pixel does.
    bool inside(int x, int y) const;

    int m_scale;
};

} // namespace tonvale::artwork
