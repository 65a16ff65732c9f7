#include "Resources.h"

#include "Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace tv::forms {
namespace {
    // The resource file :/res/<type>/<name>.<any extension>, matched without regard to case.
    QString findResource(const QString& type, const QString& name)
    {
        const QDir root(QStringLiteral(":/res"));
        for (const auto& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (folder.compare(type, Qt::CaseInsensitive) != 0)
                continue;
            const QDir typeDir(root.filePath(folder));
            for (const auto& file : typeDir.entryInfoList(QDir::Files)) {
                if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
                    || file.fileName().compare(name, Qt::CaseInsensitive) == 0)
                    return file.filePath();
            }
        }
        return {};
    }

    base::Result<QByteArray, Error> readResource(const QString& type, const QString& name)
    {
        const QString path = findResource(type, name);
        if (path.isEmpty())
            return std::unexpected(Error::ResourceNotFound);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(Error::ResourceNotFound);
        return file.readAll();
    }

    gdi::Picture::Kind kindOf(const QByteArray& format)
    {
        if (format == "bmp")
            return gdi::Picture::Kind::Bitmap;
        if (format == "gif")
            return gdi::Picture::Kind::Gif;
        if (format == "png")
            return gdi::Picture::Kind::Png;
        if (format == "jpeg" || format == "jpg")
            return gdi::Picture::Kind::Jpeg;
        return gdi::Picture::Kind::Other;
    }
}

base::Result<gdi::PicturePtr, Error> pictureFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return std::unexpected(Error::InvalidPicture);
    return std::make_shared<const gdi::Picture>(std::move(image), bytes, kindOf(format));
}

base::Result<gdi::PicturePtr, Error> LoadResPicture(const QString& name)
{
    return pictureFromBytes(TV_TRY(readResource(QStringLiteral("BITMAP"), name)));
}

base::Result<QByteArray, Error> LoadResData(std::int32_t id, const QString& type)
{
    return readResource(type, QString::number(id));
}

base::Result<QByteArray, Error> LoadResData(const QString& name, const QString& type)
{
    return readResource(type, name);
}

base::Result<gdi::PicturePtr, Error> LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return gdi::PicturePtr();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::unexpected(Error::FileNotFound);
    return pictureFromBytes(file.readAll());
}

base::Result<void, Error> SavePicture(const gdi::PicturePtr& picture, const QString& path)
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
