// Draws the main window's skin: the pearl panel, the raised disc with its button well, the
// label window and the control strip.
#pragma once

#include <QImage>
#include <QPointF>

namespace tonvale::artwork {

class SkinPainter {
public:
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
};

} // namespace tonvale::artwork
