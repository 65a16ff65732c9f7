/*
 * Checks the stored button pictures against their drawings and assembles pictures of the whole
 * window for viewing. The check returns its findings as text, an empty list meaning none, and goes
 * on after a failure so that one run reports everything. The window picture layers skin, buttons,
 * record button and captions before cutting the outline, and the sheet shows the resting and held
 * windows side by side. Pictures are read from disk at each use.
 */
#include "Preview.h"
#include "Layout.h"
#include "Outline.h"

#include <QFont>
#include <QPainter>
#include <cstdlib>

namespace tonvale::artwork {

namespace {

    // Holds the resting picture's number; the held picture is the next one, so 101 pairs with 102.
    struct Placed {
        int normal;
        QPoint at;
    };

    constexpr Placed kButtons[]
        = { { 101, kMinAt }, { 103, kCloseAt }, { 105, kCutAt }, { 107, kPlayAt }, { 109, kTimeAt }, { 111, kWavAt } };

    struct Caption {
        QRect box;
        const char* text;
    };

    constexpr Caption kCaptions[] = {
        { QRect(10, 51, 105, 17), "19.5 KB" },
        { QRect(10, 67, 81, 17), "2.5 sec" },
        { QRect(10, 88, 57, 17), "Record:" },
        { QRect(10, 104, 49, 33), "1:00:00 AM" },
        { QRect(10, 136, 65, 17), "\u00a9 Tonvale" },
        { QRect(10, 152, 49, 17), "v 1.1" },
    };

} // namespace

Preview::Preview(QString resourceDir)
    : m_dir(std::move(resourceDir))
{
}

QImage Preview::bitmap(const QString& name) const
{
    return QImage(m_dir + "/bitmap/" + name + ".bmp");
}

QImage Preview::custom(int id) const
{
    // A file that cannot be read gives a null image, which the conversion passes on and the check
    // looks for.
    return QImage(m_dir + "/custom/" + QString::number(id) + ".gif").convertToFormat(QImage::Format_ARGB32);
}

QStringList Preview::check(const QString& drawnDir) const
{
    QStringList problems;
    for (int id = 101; id <= 112; ++id) {
        const QImage stored = custom(id);
        const QImage drawn
            = QImage(drawnDir + "/" + QString::number(id) + ".png").convertToFormat(QImage::Format_RGB32);
        // A drawing that fails to load has an empty size and ends here too, before any pixel is
        // read.
        if (stored.isNull() || stored.size() != drawn.size()) {
            problems << QStringLiteral("%1.gif is missing or has the wrong size").arg(id);
            continue;
        }
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb d = drawn.pixel(x, y);
                const QRgb s = stored.pixel(x, y);
                // The drawing marks bare pixels by the key colour, the stored picture by alpha 0;
                // the two must agree pixel by pixel.
                const bool bare = (d & 0xffffff) == (kTransparentKey.rgb() & 0xffffff);
                if (bare != (qAlpha(s) == 0))
                    problems << QStringLiteral("%1.gif: transparency differs at %2,%3").arg(id).arg(x).arg(y);
                if (!bare)
                    worst = std::max({ worst, std::abs(qRed(d) - qRed(s)), std::abs(qGreen(d) - qGreen(s)),
                        std::abs(qBlue(d) - qBlue(s)) });
            }
        }
        // The worst difference in a single channel counts. A GIF holds at most 256 colours per
        // frame, so small shifts are accepted: 180 stored as 158 differs by 22 and passes.
        if (worst > 24)
            problems << QStringLiteral("%1.gif: colours drift by up to %2 from the drawing").arg(id).arg(worst);
    }
    // A held button must cover every pixel its resting picture covers, or the rest would linger.
    for (int id = 101; id <= 111; id += 2) {
        const QImage rest = custom(id);
        const QImage held = custom(id + 1);
        // Pictures of unequal size cannot be compared pixel by pixel.
        if (rest.size() != held.size())
            continue;
        for (int y = 0; y < rest.height(); ++y)
            for (int x = 0; x < rest.width(); ++x)
                if ((qAlpha(rest.pixel(x, y)) == 0) != (qAlpha(held.pixel(x, y)) == 0))
                    problems << QStringLiteral("%1 and %2 differ in shape at %3,%4").arg(id).arg(id + 1).arg(x).arg(y);
    }
    return problems;
}

QImage Preview::window(bool held) const
{
    QImage img(204, 231, QImage::Format_ARGB32);
    img.fill(QColor(90, 120, 150));
    QPainter p(&img);
    p.drawImage(0, 0, bitmap(QStringLiteral("TVSKIN")));
    for (const Placed& b : kButtons)
        p.drawImage(b.at, custom(held ? b.normal + 1 : b.normal));
    // Both record bitmaps are cropped to the resting size, so the held one takes up no extra row.
    p.drawImage(kRecordAt,
        bitmap(held ? QStringLiteral("RECORDBUTTONRECORDING") : QStringLiteral("RECORDBUTTONUP"))
            .copy(QRect(QPoint(), kRecordSize)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const Caption& c : kCaptions)
        p.drawText(c.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(c.text));
    // Painting ends before pixels are set directly, so no active painter still refers to the
    // image. The cut-away area then gets a checkerboard of 8-pixel squares.
    p.end();
    // The desktop shows where the window is cut away.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!Outline::contains(x, y))
                img.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(92, 122, 152) : qRgb(104, 134, 164));
    return img;
}

QImage Preview::compose() const
{
    // Two windows of 204 pixels with a 12-pixel gap make 420, so the held window starts at 216.
    QImage sheet(204 * 2 + 12, 231, QImage::Format_ARGB32);
    sheet.fill(QColor(92, 122, 152));
    QPainter p(&sheet);
    p.drawImage(0, 0, window(false));
    p.drawImage(204 + 12, 0, window(true));
    return sheet;
}

} // namespace tonvale::artwork
