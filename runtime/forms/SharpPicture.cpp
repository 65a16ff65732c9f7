/*
 * Finds a larger drawing of a picture by using the picture's file bytes as a hash key. The first
 * lookup that needs the table scans the resources and decodes the companions; later ones search
 * that table and pick a ratio.
 */
#include "SharpPicture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace tv::forms {

namespace {

    struct Companion {
        int ratio;
        QImage image;
    };

    QByteArray bytesOf(const QString& path)
    {
        // An unreadable file gives empty bytes, which decode to a null image, so companions skips
        // the entry.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every resource that has a companion, by its bytes; read once.
    const QHash<QByteArray, QList<Companion>>& companions()
    {
        static const QHash<QByteArray, QList<Companion>> found = [] {
            QHash<QByteArray, QList<Companion>> all;
            // Matched against the name without its last extension: "skin@2x" yields "skin" and 2.
            const QRegularExpression larger(QStringLiteral("^(.+)@([2-9])x$"));
            const QDir root(QStringLiteral(":/res"));
            for (const QString& type : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QDir folder(root.filePath(type));
                for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
                    const auto match = larger.match(file.completeBaseName());
                    if (!match.hasMatch())
                        continue;
                    // The plain resource must sit in the same folder with the same extension.
                    const QString base = folder.filePath(match.captured(1) + u'.' + file.suffix());
                    const QByteArray baseBytes = bytesOf(base);
                    const QImage plain = QImage::fromData(baseBytes);
                    QImage image(file.filePath());
                    const int ratio = match.captured(2).toInt();
                    // A companion of any other size would paint beyond the picture or short of it.
                    if (plain.isNull() || image.size() != plain.size() * ratio)
                        continue;
                    // With this set, a 40 by 20 image of ratio 2 paints over 20 by 10 units.
                    image.setDevicePixelRatio(ratio);
                    // Resources with identical bytes share one list, so a companion of either
                    // serves both.
                    all[baseBytes].append(Companion { ratio, image });
                }
            }
            return all;
        }();
        return found;
    }

} // namespace

QImage SharpPicture::forRatio(const gdi::Picture& picture, qreal ratio)
{
    // A picture without file bytes has no key to look up.
    if (ratio < 2 || picture.fileBytes().isEmpty())
        return {};
    const auto found = companions().constFind(picture.fileBytes());
    if (found == companions().constEnd())
        return {};
    const Companion* best = nullptr;
    for (const Companion& companion : *found) {
        // The list has no set order of ratios, so it is searched whole: for 3.5, companions of 2,
        // 3 and 4 give 3.
        if (companion.ratio <= ratio && (!best || companion.ratio > best->ratio))
            best = &companion;
    }
    return best ? best->image : QImage();
}

} // namespace tv::forms
