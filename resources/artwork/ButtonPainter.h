// Draws the glossy green skin buttons, round and tab shaped, in their normal and pressed looks,
// and flattens them onto the transparent key colour the control cuts out.
#pragma once

#include <QImage>
#include <QPoint>

class QPainter;

namespace tonvale::artwork {

class ButtonPainter {
public:
    enum class Glyph { Minimize, Close, Cut, Play, Time, Wav };

    // A premultiplied ARGB picture: the button on a fully transparent ground.
    QImage paint(Glyph glyph, bool pressed) const;

    // The picture as it is stored: every pixel the button leaves bare becomes exactly the key
    // colour; every other pixel is the button blended over the skin it sits on, never the key.
    static QImage keyed(const QImage& art, const QImage& skin, QPoint at);

private:
    QImage paintTab(Glyph glyph, bool pressed) const;
    QImage paintRound(Glyph glyph, bool pressed) const;
    void drawGlyph(QPainter& p, Glyph glyph, QPointF c, QColor ink) const;
    void drawCut(QPainter& p, QPointF c, QColor ink) const;
    void drawTime(QPainter& p, QPointF c, QColor ink) const;
    void drawWav(QPainter& p, QPointF c, QColor ink) const;
};

} // namespace tonvale::artwork
