/*
 * Paints each button from vector shapes into a fresh transparent picture and keeps nothing between
 * calls. Tab keys and round buttons take separate paths; both lay down a dark base, a gradient
 * face and a gloss, then stamp the symbol twice, first as a pale lip one pixel low and then in
 * dark ink. Pressed pictures shift the symbol down and dull or drop the highlights. Flattening is
 * a separate later step, which takes a finished picture and the skin and turns soft alpha into
 * solid colours plus one key colour.
 */
#include "ButtonPainter.h"
#include "Layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace tonvale::artwork {

namespace {

    const QColor kInk(9, 58, 22);
    // Partly transparent, so the face shows through the lip that stays visible beneath the ink.
    const QColor kInkLip(196, 244, 176, 150);

    // Returns a tapered four-sided strip around the line between the two points. With from (0,0),
    // to (10,0) and widths 4 and 2, the normal is (0,1) and the corners are (0,2), (10,1), (10,-1)
    // and (0,-2). The points must differ, because the normal is divided by their distance.
    QPolygonF blade(QPointF from, QPointF to, double baseWidth, double tipWidth)
    {
        const QPointF d = to - from;
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len, d.x() / len);
        return QPolygonF { from + n * (baseWidth / 2), to + n * (tipWidth / 2), to - n * (tipWidth / 2),
            from - n * (baseWidth / 2) };
    }

} // namespace

QImage ButtonPainter::paint(Glyph glyph, bool pressed) const
{
    if (glyph == Glyph::Minimize || glyph == Glyph::Close)
        return paintTab(glyph, pressed);
    return paintRound(glyph, pressed);
}

QImage ButtonPainter::paintTab(Glyph glyph, bool pressed) const
{
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    QImage img(kTabSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset lets the one-pixel outline fill whole pixels: the stroke spans 0 to 18
    // across and 0 to 20 down, exactly kTabSize.
    const QRectF outer(0.5, 0.5, 17, 19);
    // The key's side shows below its face; pressing sinks the face onto it.
    const double sink = pressed ? 1.5 : 0.0;
    // At rest the face spans y 1.5 to 16; pressed, it spans 3 to 17.05. The strip of side below it
    // thus shrinks from 3.5 to 2.45 pixels, which makes the key look lower.
    const QRectF face(1.5, 1.5 + sink, 15, 14.5 - sink * 0.3);

    p.setPen(QPen(pressed ? QColor(52, 128, 62) : QColor(20, 78, 32), 1.0));
    QLinearGradient side(0, 10, 0, 20);
    side.setColorAt(0.0, pressed ? QColor(110, 190, 108) : QColor(46, 128, 56));
    side.setColorAt(1.0, pressed ? QColor(84, 160, 86) : QColor(22, 88, 34));
    p.setBrush(side);
    p.drawRoundedRect(outer, 4.5, 4.5);

    QLinearGradient top(0, face.top(), 0, face.bottom());
    if (pressed) {
        top.setColorAt(0.0, QColor(178, 234, 160));
        top.setColorAt(1.0, QColor(136, 208, 124));
    } else {
        top.setColorAt(0.0, QColor(168, 232, 140));
        top.setColorAt(0.5, QColor(92, 186, 86));
        top.setColorAt(1.0, QColor(58, 152, 64));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(top);
    p.drawRoundedRect(face, 3.5, 3.5);
    if (!pressed) {
        QLinearGradient gloss(0, face.top(), 0, face.center().y());
        gloss.setColorAt(0.0, QColor(255, 255, 255, 170));
        gloss.setColorAt(1.0, QColor(255, 255, 255, 10));
        p.setBrush(gloss);
        p.drawRoundedRect(
            QRectF(face.left() + 1.5, face.top() + 0.8, face.width() - 3, face.height() / 2 - 0.5), 2.5, 2);
    }

    // Without smoothing the minimize bar fills whole pixels and keeps sharp edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int dy = pressed ? 1 : 0;
    // Draws the symbol in one colour, moved down by lift. The cross needs smoothing for its
    // diagonals and switches it off again, so that the next call starts from the same setting.
    auto mark = [&](QColor ink, int lift) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        if (glyph == Glyph::Minimize) {
            p.drawRect(QRect(5, 10 + dy + lift, 8, 3));
        } else {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(ink, 2.3, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(5.2, 4.7 + dy + lift), QPointF(12.8, 12.3 + dy + lift));
            p.drawLine(QPointF(12.8, 4.7 + dy + lift), QPointF(5.2, 12.3 + dy + lift));
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    };
    // The lip must come first: the ink then covers all of it but the lower edge. For the resting
    // bar, the lip fills rows 11 to 13 and the ink rows 10 to 12, leaving row 13 pale.
    mark(kInkLip, 1);
    mark(kInk, 0);
    return img;
}

QImage ButtonPainter::paintRound(Glyph glyph, bool pressed) const
{
    const QSize size = glyph == Glyph::Wav ? kWavSize : kRoundSize;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The centre follows the picture's size, so the Wav button, one pixel taller, sits half a
    // pixel lower. A radius of 23.5 still leaves at least half a pixel free on every side.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const double r = 23.5;

    p.setPen(Qt::NoPen);
    // This full-size disc becomes the rim: the body drawn over it is 1.3 pixels smaller all round.
    p.setBrush(pressed ? QColor(70, 150, 78) : QColor(14, 66, 26));
    p.drawEllipse(c, r, r);

    // The gradient's centre lies up and to the left of the button's, so the light seems to come
    // from there and the far lower right turns darkest.
    QRadialGradient body(c + QPointF(-7, -9), r * 1.45);
    if (pressed) {
        body.setColorAt(0.0, QColor(176, 234, 158));
        body.setColorAt(0.6, QColor(120, 206, 112));
        body.setColorAt(1.0, QColor(86, 170, 86));
    } else {
        body.setColorAt(0.0, QColor(176, 240, 142));
        body.setColorAt(0.45, QColor(84, 184, 78));
        body.setColorAt(1.0, QColor(20, 96, 36));
    }
    p.setBrush(body);
    p.drawEllipse(c, r - 1.3, r - 1.3);

    if (!pressed) {
        // Light caught in the lower rim, as through coloured glass.
        QRadialGradient glow(c + QPointF(0, r * 0.75), r * 0.8);
        glow.setColorAt(0.0, QColor(190, 255, 150, 150));
        glow.setColorAt(1.0, QColor(190, 255, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(c, r - 1.5, r - 1.5);
    }

    // The gloss ends 2.3 pixels above the centre, so it lights the upper half only.
    const QRectF shine(c.x() - 15.5, c.y() - r + 2.2, 31, 19);
    QLinearGradient gloss(0, shine.top(), 0, shine.bottom());
    gloss.setColorAt(0.0, QColor(255, 255, 255, pressed ? 110 : 215));
    gloss.setColorAt(1.0, QColor(255, 255, 255, pressed ? 0 : 18));
    p.setBrush(gloss);
    p.drawEllipse(shine);

    // A pressed symbol moves down one pixel, and its lip moves with it.
    const QPointF at = c + QPointF(0, pressed ? 1.0 : 0.0);
    drawGlyph(p, glyph, at + QPointF(0, 1), kInkLip);
    drawGlyph(p, glyph, at, kInk);
    return img;
}

void ButtonPainter::drawGlyph(QPainter& p, Glyph glyph, QPointF c, QColor ink) const
{
    // Each symbol sets its own pen and brush; saving and restoring keeps these from leaking into
    // the caller's next drawing.
    p.save();
    switch (glyph) {
    case Glyph::Play: {
        // The corners' x offsets, -6, -6 and 12, add up to zero, so the triangle balances on the
        // centre although it reaches further right. The round-joined pen softens its corners.
        const QPolygonF tri { c + QPointF(-6, -10.5), c + QPointF(12, 0), c + QPointF(-6, 10.5) };
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(ink);
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Cut:
        drawCut(p, c, ink);
        break;
    case Glyph::Time:
        drawTime(p, c, ink);
        break;
    case Glyph::Wav:
        drawWav(p, c, ink);
        break;
    // The tab symbols are drawn in paintTab, so there is nothing to do for them here.
    case Glyph::Minimize:
    case Glyph::Close:
        break;
    }
    p.restore();
}

void ButtonPainter::drawCut(QPainter& p, QPointF c, QColor ink) const
{
    // The tape runs upright through the open jaws; the cut shows as a break in it.
    const double tx = c.x() + 7;
    QColor tape = ink;
    // The tape's fill is 45 percent of the ink's own alpha, 114 for the ink and 67 for the lip, so
    // it stays faint in both passes; the edges drawn below use the full ink.
    tape.setAlpha(ink.alpha() * 45 / 100);
    const QRectF upper(tx - 3.5, c.y() - 15, 6, 12.5);
    // The lower piece sits one pixel to the right of the upper, and a gap of five pixels parts
    // them.
    const QRectF lower(tx - 2.5, c.y() + 2.5, 6, 12.5);
    p.setPen(Qt::NoPen);
    for (const QRectF& piece : { upper, lower }) {
        p.setBrush(tape);
        p.drawRect(piece);
        p.setBrush(ink);
        p.drawRect(QRectF(piece.left(), piece.top(), 1, piece.height()));
        p.drawRect(QRectF(piece.right() - 1, piece.top(), 1, piece.height()));
    }

    const QPointF pivot = c + QPointF(-2, 0);
    const QPointF upperRing = c + QPointF(-12, -6.5);
    const QPointF lowerRing = c + QPointF(-12, 6.5);
    const QPointF upperTip = c + QPointF(15, -6.5);
    const QPointF lowerTip = c + QPointF(15, 6.5);
    p.setBrush(ink);
    // Each blade leaves its ring, crosses at the pivot and opens to the far side.
    const QPointF d1 = pivot - upperRing;
    const QPointF d2 = pivot - lowerRing;
    // Starting 35 percent of the way to the pivot, about 4.2 pixels from the ring's centre, hides
    // the blade's end under the ring's stroke and keeps the finger hole open.
    p.drawPolygon(blade(upperRing + d1 * 0.35, pivot, 3.2, 3.4));
    p.drawPolygon(blade(pivot, lowerTip, 3.4, 0.8));
    p.drawPolygon(blade(lowerRing + d2 * 0.35, pivot, 3.2, 3.4));
    p.drawPolygon(blade(pivot, upperTip, 3.4, 0.8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.2));
    p.drawEllipse(upperRing, 4.0, 3.6);
    p.drawEllipse(lowerRing, 4.0, 3.6);
    p.setPen(Qt::NoPen);
    // Takes the ink's alpha, so the rivet is as transparent as the rest of the lip pass.
    p.setBrush(QColor(150, 220, 140, ink.alpha()));
    p.drawEllipse(pivot, 1.2, 1.2);
}

void ButtonPainter::drawTime(QPainter& p, QPointF c, QColor ink) const
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.4));
    p.drawEllipse(c, 13, 13);
    for (int i = 0; i < 12; ++i) {
        // Angles run clockwise from twelve o'clock, since y grows downwards: i = 3 gives 90
        // degrees and the direction (1, 0). Every third mark is longer and thicker.
        const double a = i * std::numbers::pi / 6;
        const double inner = i % 3 == 0 ? 8.0 : 9.6;
        p.setPen(QPen(ink, i % 3 == 0 ? 1.8 : 1.1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + QPointF(std::sin(a), -std::cos(a)) * inner, c + QPointF(std::sin(a), -std::cos(a)) * 11.2);
    }
    // The position is given in hours on the twelve-hour dial for both hands, so 2.0 puts the long
    // one at ten minutes past.
    auto hand = [&](double hours, double length, double width) {
        const double a = hours * std::numbers::pi / 6;
        p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(std::sin(a), -std::cos(a)) * length);
    };
    hand(10.2, 6.0, 2.2);
    hand(2.0, 8.5, 1.6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(c, 1.8, 1.8);
}

void ButtonPainter::drawWav(QPainter& p, QPointF c, QColor ink) const
{
    const QRectF frame(c.x() - 13.5, c.y() - 13.5, 27, 27);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.0));
    p.drawRoundedRect(frame, 3.5, 3.5);
    p.setPen(ink);
    // Sizes are set in pixels, so the letters keep their fit in the frame whatever the screen's
    // resolution setting.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRectF(frame.left(), frame.top() + 1, frame.width(), 10), Qt::AlignCenter, QStringLiteral("w"));
    QFont large(QStringLiteral("DejaVu Sans"));
    large.setPixelSize(17);
    large.setBold(true);
    p.setFont(large);
    p.drawText(QRectF(frame.left(), frame.top() + 9, frame.width(), 17), Qt::AlignCenter, QStringLiteral("m"));
}

QImage ButtonPainter::keyed(const QImage& art, const QImage& skin, QPoint at)
{
    // The blend below weights colours by alpha itself; premultiplied values would be weighted
    // twice and darken the soft edges.
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB888);
    const QRgb key = kTransparentKey.rgb();
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb s = src.pixel(x, y);
            const int a = qAlpha(s);
            // Only alpha 0 counts as bare; even the faintest edge pixel is blended and stays part
            // of the button.
            if (a == 0) {
                out.setPixel(x, y, key);
                continue;
            }
            // The skin must cover the whole picture when placed at this corner.
            const QRgb b = skin.pixel(at.x() + x, at.y() + y);
            // Adding 127 rounds to the nearest value: 201 at alpha 128 over 100 gives 38555 / 255
            // = 151, where plain division would give 150.
            auto ch = [a](int f, int g) { return (f * a + g * (255 - a) + 127) / 255; };
            QRgb c = qRgb(ch(qRed(s), qRed(b)), ch(qGreen(s), qGreen(b)), ch(qBlue(s), qBlue(b)));
            // A blend that happens to hit the key colour would be cut out as a hole, so its red is
            // raised by one, which the eye cannot tell.
            if ((c & 0xffffff) == (key & 0xffffff))
                c = qRgb(191, 190, 190);
            out.setPixel(x, y, c);
        }
    }
    return out;
}

} // namespace tonvale::artwork
