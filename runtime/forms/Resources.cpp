#include "Resources.h"

#include "Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <mutex>

namespace tv::forms {
namespace {
    // The resource file :/res/<type>/<name>.<any extension>, matched without regard to case. The
    // resources are built in and never change, so the folders are listed once, not at each of the
    // dozen lookups a start-up makes.
    QString findResource(const QString& type, const QString& name)
    {
        static const QHash<QString, QString> paths = [] {
            QHash<QString, QString> found;
            QStringList types;
            const QDir root(QStringLiteral(":/res"));
            for (const auto& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                // Of folders whose names differ only in case, the first is the type's.
                if (types.contains(folder, Qt::CaseInsensitive))
                    continue;
                types.append(folder);
                const QString prefix = folder.toUpper() + u'/';
                const QDir typeDir(root.filePath(folder));
                // In listing order, the first file a name matches (by base name or by whole name)
                // is the one it finds.
                for (const auto& file : typeDir.entryInfoList(QDir::Files)) {
                    for (const QString& candidate : { file.completeBaseName(), file.fileName() }) {
                        const QString key = prefix + candidate.toUpper();
                        if (!found.contains(key))
                            found.insert(key, file.filePath());
                    }
                }
            }
            return found;
        }();
        return paths.value(type.toUpper() + u'/' + name.toUpper());
    }

    [[nodiscard]] base::Result<QByteArray, Error> readResource(const QString& type, const QString& name)
    {
        const QString path = findResource(type, name);
        if (path.isEmpty())
            return std::unexpected(Error::ResourceNotFound);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(Error::ResourceNotFound);
        return file.readAll();
    }
} // namespace

[[nodiscard]] base::Result<gdi::PicturePtr, Error> pictureFromBytes(const QByteArray& bytes)
{
    gdi::PicturePtr picture = gdi::Picture::fromFile(bytes);
    if (!picture)
        return std::unexpected(Error::InvalidPicture);
    return picture;
}

[[nodiscard]] base::Result<gdi::PicturePtr, Error> LoadResPicture(const QString& name)
{
    // Resources are built in and pictures never change, so each is decoded once: the skin and
    // the record button's bitmaps are asked for again at every load and every press.
    static std::mutex lock;
    static QHash<QString, gdi::PicturePtr> decoded;
    const QString key = name.toUpper();
    {
        const std::lock_guard guard(lock);
        if (const auto found = decoded.constFind(key); found != decoded.cend())
            return *found;
    }
    gdi::PicturePtr picture = TV_TRY(pictureFromBytes(TV_TRY(readResource(QStringLiteral("BITMAP"), name))));
    const std::lock_guard guard(lock);
    decoded.insert(key, picture);
    return picture;
}

[[nodiscard]] base::Result<QByteArray, Error> LoadResData(std::int32_t id, const QString& type)
{
    return readResource(type, QString::number(id));
}

[[nodiscard]] base::Result<QByteArray, Error> LoadResData(const QString& name, const QString& type)
{
    return readResource(type, name);
}

[[nodiscard]] base::Result<gdi::PicturePtr, Error> LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return gdi::PicturePtr();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::unexpected(Error::FileNotFound);
    return pictureFromBytes(file.readAll());
}

[[nodiscard]] base::Result<void, Error> SavePicture(const gdi::PicturePtr& picture, const QString& path)
{
    if (!picture)
        return std::unexpected(Error::BadFileName);
    QByteArray bytes = picture->fileBytes();
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(picture->image().convertToFormat(QImage::Format_RGB888)))
            return std::unexpected(Error::DeviceIOError);
    }
    return WriteFile(path, bytes);
}

} // namespace tv::forms
