/*
 * Builds each picture from a strip copied out of the skin, so the caller's image stays as it was.
 * One painter, scaled so that coordinates are logical pixels, lays down the layers from back to
 * front: face and outline, shadow or gloss, the dot, the text. The look picks the strip's size,
 * the colours and the offsets, and nothing is kept between calls. The skin has to be drawn at the
 * scale passed in, because the strip is cut at kRecordAt times that scale.
 */
#include "RecordBarPainter.h"
#include "Layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tonvale::artwork {

QImage RecordBarPainter::paint(Look look, const QImage& skin, int scale) const
{
    const QSize size = look == Look::Recording ? kRecordingSize : kRecordSize;
    QImage img = skin.copy(QRect(kRecordAt * scale, size * scale)).convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The half-pixel inset puts the one-pixel outline wholly on the outermost pixels, so the
    // picture's edge does not cut it in half.
    const QRectF bar(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const double radius = bar.height() / 2.0;
    const bool down = look == Look::Down;
    const bool live = look == Look::Recording;

    p.setPen(QPen(down ? QColor(196, 104, 138) : (live ? QColor(150, 24, 70) : QColor(168, 60, 100)), 1.0));
    QLinearGradient face(0, bar.top(), 0, bar.bottom());
    if (down) {
        face.setColorAt(0.0, QColor(236, 150, 182));
        face.setColorAt(1.0, QColor(244, 172, 198));
    } else if (live) {
        face.setColorAt(0.0, QColor(255, 150, 182));
        face.setColorAt(0.5, QColor(236, 74, 128));
        face.setColorAt(1.0, QColor(206, 44, 100));
    } else {
        face.setColorAt(0.0, QColor(255, 206, 222));
        face.setColorAt(0.5, QColor(246, 142, 178));
        face.setColorAt(1.0, QColor(222, 96, 142));
    }
    p.setBrush(face);
    p.drawRoundedRect(bar, radius, radius);

    p.setPen(Qt::NoPen);
    if (down) {
        // Pressed in: the upper edge falls into shadow.
        QLinearGradient shade(0, bar.top(), 0, bar.top() + 6);
        // Beyond six pixels the gradient holds its last stop, which is fully transparent, so the
        // lower part keeps the face colour.
        shade.setColorAt(0.0, QColor(120, 30, 70, 90));
        shade.setColorAt(1.0, QColor(120, 30, 70, 0));
        p.setBrush(shade);
        p.drawRoundedRect(bar.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    } else {
        const QRectF shine = bar.adjusted(5, 1.5, -5, -bar.height() / 2.0);
        QLinearGradient gloss(0, shine.top(), 0, shine.bottom());
        gloss.setColorAt(0.0, QColor(255, 255, 255, live ? 150 : 190));
        gloss.setColorAt(1.0, QColor(255, 255, 255, 20));
        p.setBrush(gloss);
        p.drawRoundedRect(shine, shine.height() / 2.0, shine.height() / 2.0);
    }

    // Dot and text share this offset, so they sink together when pressed.
    const double lift = down ? 1.0 : 0.0;
    const QPointF dot(live ? 11.5 : 14, bar.center().y() + lift);
    QRadialGradient led(dot + QPointF(-1.2, -1.2), 5);
    if (live) {
        led.setColorAt(0.0, QColor(255, 255, 255));
        led.setColorAt(0.35, QColor(255, 70, 70));
        led.setColorAt(1.0, QColor(170, 0, 20));
    } else {
        led.setColorAt(0.0, QColor(255, 140, 140));
        led.setColorAt(1.0, QColor(190, 20, 40));
    }
    p.setBrush(QColor(120, 10, 40, 120));
    p.drawEllipse(dot + QPointF(0, 0.6), 4.6, 4.6);
    p.setBrush(led);
    p.drawEllipse(dot, 4.2, 4.2);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(live ? 11 : 12);
    font.setBold(true);
    p.setFont(font);
    // The box starts just right of the dot's dark ring: at 17 while recording, where the ring ends
    // at 11.5 + 4.6 = 16.1, and otherwise at 22, where it ends at 18.6.
    const QRectF textBox(live ? 17 : 22, bar.top() + lift, bar.width() - (live ? 19 : 26), bar.height());
    const QString text = live ? QStringLiteral("Recording..") : QStringLiteral("Record");
    if (live) {
        p.setPen(QColor(120, 0, 40, 170));
        p.drawText(textBox.translated(0, 1), Qt::AlignCenter, text);
        p.setPen(QColor(255, 255, 255));
    } else {
        p.setPen(QColor(255, 236, 242, down ? 110 : 170));
        p.drawText(textBox.translated(0, 1), Qt::AlignCenter, text);
        p.setPen(QColor(98, 16, 50));
    }
    p.drawText(textBox, Qt::AlignCenter, text);
    p.end();
    return img.convertToFormat(QImage::Format_RGB888);
}

} // namespace tonvale::artwork
