/*
 * Paints the skin in two stages: first vector shapes in logical pixels through a scaled QPainter,
 * then single device pixels along the window's edge. paint() runs the steps from back to front,
 * and each vector step after the body is clipped to the outline. The pixel steps ask inside(),
 * which maps a device pixel to its logical one, so the edge has the same shape at every scale.
 * Positions of the well and its sockets come from the button constants in Layout.h, so they move
 * with the buttons. The scale is the only state, and it has to be at least 1.
 */
#include "SkinPainter.h"
#include "Layout.h"
#include "Outline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tonvale::artwork {

namespace {

    // Works in floating point because an odd size has its centre on a half pixel: a width of 55 at
    // x 10 gives 37.5.
    QPointF centreOf(QPoint at, QSize size)
    {
        return QPointF(at.x() + size.width() / 2.0, at.y() + size.height() / 2.0);
    }

    // Blends each channel from a (t = 0) to b (t = 1) and returns an opaque colour. Going from 200
    // to 96 with t = 0.45 gives 153.2, rounded to 153. The clamp keeps a channel in range if t
    // leaves 0..1.
    QRgb mix(QRgb a, QRgb b, double t)
    {
        auto ch = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255); };
        return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
    }

    void insetGroove(QPainter& p, const QPainterPath& shape, QColor fill)
    {
        // A recess: darker rim above, a light lip below, the face inside.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        p.drawPath(shape.translated(0, 1));
        p.setBrush(QColor(60, 72, 80, 120));
        p.drawPath(shape.translated(0, -0.6));
        // The face covers both shifted copies except for the slivers that stick out, and these
        // form the lip and the rim.
        p.setBrush(fill);
        p.drawPath(shape);
        // This replaces the caller's clip instead of narrowing it; restore() brings the caller's
        // back. The three strokes below fade from alpha 46 through 32 to 18 as they move down.
        p.setClipPath(shape);
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(40, 50, 60, 46 - i * 14), 1.0));
            p.drawPath(shape.translated(0, 0.5 + i));
        }
        p.restore();
    }

} // namespace

// The x comes from the left and right buttons and the y from the upper and lower ones, so each
// pair fixes one axis.
QPointF SkinPainter::wellCentre()
{
    const QPointF cut = centreOf(kCutAt, kRoundSize);
    const QPointF time = centreOf(kTimeAt, kRoundSize);
    const QPointF wav = centreOf(kWavAt, kWavSize);
    const QPointF play = centreOf(kPlayAt, kRoundSize);
    return QPointF((wav.x() + play.x()) / 2.0, (cut.y() + time.y()) / 2.0);
}

QImage SkinPainter::paint() const
{
    QImage skin(kSkinSize * m_scale, QImage::Format_RGB32);
    skin.fill(kOutside);
    paintBody(skin);
    {
        // The painter lives in its own block so that it is finished before paintBevel() and
        // clearOutside() write pixels directly.
        QPainter p(&skin);
        p.scale(m_scale, m_scale);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipPath(Outline::path());
        paintDisc(p);
        paintControlStrip(p);
        paintLabelWindow(p);
        paintWell(p);
        paintWordmark(p);
    }
    paintBevel(skin);
    clearOutside(skin);
    return skin;
}

void SkinPainter::paintBody(QImage& skin) const
{
    QPainter p(&skin);
    p.scale(m_scale, m_scale);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 40, kSkinSize.height());
    g.setColorAt(0.0, QColor(247, 248, 246));
    g.setColorAt(0.55, QColor(232, 235, 235));
    g.setColorAt(1.0, QColor(214, 219, 222));
    // The fill runs a little past the outline so the cut never lands on the outside colour.
    const QPainterPath body = Outline::path();
    // Half of the 4-wide pen falls outside the path, which gives two logical pixels of body colour
    // there. clearOutside() keeps one of them.
    p.setPen(QPen(QBrush(g), 4.0));
    p.setBrush(g);
    p.drawPath(body);
}

void SkinPainter::paintDisc(QPainter& p) const
{
    const QPainterPath disc = Outline::discPath();
    const QRectF r = disc.boundingRect();
    p.save();
    // The disc stands a little proud of the panel: a soft shadow where it overlaps it.
    p.setClipPath(Outline::panelPath().subtracted(disc), Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    // The three faint ellipses overlap, so the shadow is darkest next to the disc. They grow more
    // at the bottom than at the top: for i = 3, by 3 against 1.2.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(50, 60, 70, 16));
        p.drawEllipse(r.adjusted(-i * 0.6, -i * 0.4, i * 0.6, i * 1.0).translated(0.4, 0.8));
    }
    // Needed before the disc is drawn, since the clip above leaves out exactly the disc's area.
    p.restore();

    QRadialGradient g(r.left() + r.width() * 0.38, r.top() + r.height() * 0.28, r.width() * 0.75);
    g.setColorAt(0.0, QColor(250, 251, 250));
    g.setColorAt(0.6, QColor(231, 234, 235));
    g.setColorAt(1.0, QColor(208, 213, 217));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    // Rolled edge: light on the upper left, shade on the lower right.
    QLinearGradient rim(r.topLeft(), r.bottomRight());
    rim.setColorAt(0.0, QColor(255, 255, 255, 230));
    rim.setColorAt(0.5, QColor(255, 255, 255, 40));
    rim.setColorAt(1.0, QColor(90, 100, 110, 110));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 1.2));
    p.drawEllipse(r.adjusted(1.1, 1.1, -1.1, -1.1));
}

void SkinPainter::paintControlStrip(QPainter& p) const
{
    QPainterPath strip;
    strip.addRoundedRect(QRectF(7.5, 5, 150, 28), 9, 11);
    insetGroove(p, strip, QColor(221, 226, 228));
}

void SkinPainter::paintLabelWindow(QPainter& p) const
{
    QPainterPath window;
    window.addRoundedRect(QRectF(6, 46, 52, 129), 5, 5);
    p.save();
    insetGroove(p, window, QColor(241, 245, 242));
    p.setClipPath(window, Qt::IntersectClip);
    // The gradient runs between the corners of the window rectangle above, (6, 46) and (58, 175),
    // so change both together.
    QLinearGradient sheen(6, 46, 58, 175);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 90));
    sheen.setColorAt(1.0, QColor(210, 225, 215, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPath(window);
    p.restore();
}

void SkinPainter::paintWell(QPainter& p) const
{
    const QPointF c = wellCentre();
    const QRectF well(c.x() - 68, c.y() - 72.5, 136, 145);
    QPainterPath wellPath;
    wellPath.addEllipse(well);

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(well.translated(0, 1.2));
    QRadialGradient face(c.x() - 20, c.y() - 30, 110);
    face.setColorAt(0.0, QColor(78, 86, 94));
    face.setColorAt(0.7, QColor(48, 54, 61));
    face.setColorAt(1.0, QColor(36, 41, 47));
    p.setBrush(face);
    p.drawEllipse(well);
    // This clip stays on until restore(), so the track, sockets and hub below are also cut at the
    // well's edge.
    p.setClipPath(wellPath, Qt::IntersectClip);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(10, 12, 15, 70 - i * 16), 1.2));
        p.drawEllipse(well.translated(0, 0.6 + i));
    }

    // The track the buttons ride on.
    const QRectF track(c.x() - 40, c.y() - 45.5, 80, 91);
    p.setPen(QPen(QColor(24, 27, 31), 12));
    p.drawEllipse(track);
    p.setPen(QPen(QColor(120, 130, 140, 90), 1));
    // The track's 12-wide pen reaches 6 to each side of its ellipse, so lines set off by 6.5 run
    // just along its outer and inner edges.
    p.drawEllipse(track.adjusted(-6.5, -6.5, 6.5, 6.5));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawEllipse(track.adjusted(6.5, 6.5, -6.5, -6.5));

    // Sockets under the four buttons, so each seems to sit in the track.
    const QPointF centres[] = { centreOf(kCutAt, kRoundSize), centreOf(kWavAt, kWavSize), centreOf(kPlayAt, kRoundSize),
        centreOf(kTimeAt, kRoundSize) };
    p.setPen(Qt::NoPen);
    for (const QPointF& b : centres) {
        QRadialGradient shade(b + QPointF(0, 2), 28);
        // Inside the first stop the colour is constant, so the shade is even out to 0.78 * 28,
        // about 21.8, and then fades to nothing at 28.
        shade.setColorAt(0.78, QColor(0, 0, 0, 150));
        shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(shade);
        p.drawEllipse(b + QPointF(0, 2), 28, 28);
    }

    // The hub in the middle of the cross.
    const QRectF hub(c.x() - 11, c.y() - 11, 22, 22);
    QLinearGradient hubFace(hub.topLeft(), hub.bottomRight());
    hubFace.setColorAt(0.0, QColor(236, 239, 240));
    hubFace.setColorAt(1.0, QColor(150, 158, 165));
    p.setBrush(QColor(10, 12, 15, 140));
    p.drawEllipse(hub.translated(0, 1.5));
    p.setBrush(hubFace);
    p.drawEllipse(hub);
    QRadialGradient led(c + QPointF(-1, -1), 5);
    led.setColorAt(0.0, QColor(255, 150, 170));
    led.setColorAt(0.6, QColor(214, 40, 80));
    led.setColorAt(1.0, QColor(140, 20, 50));
    p.setBrush(led);
    p.drawEllipse(c, 4, 4);
    p.restore();
}

void SkinPainter::paintWordmark(QPainter& p) const
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.save();
    p.setFont(f);
    const QRectF box(9, 182, 60, 12);
    p.setPen(QColor(255, 255, 255, 220));
    // The white copy one pixel lower goes first, so the grey letters on top look engraved.
    p.drawText(box.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TONVALE"));
    p.setPen(QColor(128, 138, 146));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TONVALE"));

    // The microphone grille under the name.
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Odd rows shift by 2.75, half the column pitch, which staggers the holes. Row 1,
            // column 7 lands at 12.5 + 38.5 + 2.75 = 53.75.
            const QPointF hole(12.5 + col * 5.5 + (row % 2) * 2.75, 200.5 + row * 5);
            if (hole.x() > 54)
                continue;
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(hole + QPointF(0, 0.8), 1.5, 1.5);
            p.setBrush(QColor(92, 100, 108));
            p.drawEllipse(hole, 1.4, 1.4);
        }
    }
    p.restore();
}

bool SkinPainter::inside(int x, int y) const
{
    // Rounds towards minus infinity, because the searches below step past the left and top
    // borders. At scale 2, -1 and -2 both give -1, where plain division would turn -1 into 0 and
    // count it as part of the first column or row.
    const auto logical = [this](int v) { return v >= 0 ? v / m_scale : -((-v + m_scale - 1) / m_scale); };
    return Outline::contains(logical(x), logical(y));
}

// Finds the nearest outside pixel for each inside pixel and treats the direction to it as the way
// the edge faces. Edges facing the light at the upper left are blended towards white, the others
// towards dark grey, fading with distance. The cost per pixel grows with the square of the reach,
// so doubling the scale makes the search much slower.
void SkinPainter::paintBevel(QImage& skin) const
{
    const int reach = 6 * m_scale;
    const QImage before = skin.copy();
    const double lx = -0.55, ly = -0.83;
    for (int y = 0; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            if (!inside(x, y))
                continue;
            // One more than the largest squared distance accepted. It limits the square search to
            // a circle, and a value still above reach * reach afterwards means no edge is near.
            double best = reach * reach + 1;
            double nx = 0, ny = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double d2 = dx * dx + dy * dy;
                    if (d2 < best && !inside(x + dx, y + dy)) {
                        best = d2;
                        nx = dx;
                        ny = dy;
                    }
                }
            }
            if (best > reach * reach)
                continue;
            // Dividing by the distance makes this close to the cosine of the angle to the light.
            // At scale 1, a pixel on a straight top edge has (0, -1), so shade is 0.83, fall is 1
            // and the blend towards white is about 0.62.
            const double shade = (nx * lx + ny * ly) / std::sqrt(best);
            // Measured in logical pixels, so the bevel is equally wide at every scale.
            const double d = std::sqrt(best) / m_scale;
            const double fall = std::exp(-(d - 1.0) / 1.5);
            QRgb c = before.pixel(x, y);
            if (shade > 0)
                c = mix(c, qRgb(255, 255, 255), 0.75 * shade * fall);
            else
                c = mix(c, qRgb(70, 80, 90), -0.45 * shade * fall);
            if (d < 1.5)
                c = mix(c, qRgb(96, 104, 112), 0.45);
            skin.setPixel(x, y, c);
        }
    }
}

void SkinPainter::clearOutside(QImage& skin) const
{
    // Keep a one-pixel margin of body colour beyond the outline; past that, plain neutral.
    const QImage before = skin.copy();
    for (int y = 0; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            if (inside(x, y))
                continue;
            bool nearBody = false;
            // Looks one logical pixel in each direction, diagonals included, and stops at the
            // first inside pixel.
            for (int dy = -m_scale; dy <= m_scale && !nearBody; ++dy)
                for (int dx = -m_scale; dx <= m_scale && !nearBody; ++dx)
                    nearBody = inside(x + dx, y + dy);
            // The same grey and weight as the bevel's outermost line, so the dark edge carries on
            // across the margin.
            skin.setPixel(x, y, nearBody ? mix(before.pixel(x, y), qRgb(96, 104, 112), 0.45) : kOutside.rgb());
        }
    }
}

} // namespace tonvale::artwork
