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

    std::expected<QByteArray, ResourceError> readResource(const QString& type, const QString& name)
    {
        const QString path = findResource(type, name);
        if (path.isEmpty())
            return std::unexpected(ResourceError::ResourceNotFound);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(ResourceError::ResourceNotFound);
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

std::expected<gdi::PicturePtr, ResourceError> pictureFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return std::unexpected(ResourceError::InvalidPicture);
    return std::make_shared<const gdi::Picture>(std::move(image), bytes, kindOf(format));
}

std::expected<gdi::PicturePtr, ResourceError> LoadResPicture(const QString& name)
{
    auto bytes = readResource(QStringLiteral("BITMAP"), name);
    if (!bytes)
        return std::unexpected(bytes.error());
    return pictureFromBytes(*bytes);
}

std::expected<QByteArray, ResourceError> LoadResData(std::int32_t id, const QString& type)
{
    return readResource(type, QString::number(id));
}

std::expected<QByteArray, ResourceError> LoadResData(const QString& name, const QString& type)
{
    return readResource(type, name);
}

std::expected<gdi::PicturePtr, ResourceError> LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return gdi::PicturePtr();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::unexpected(ResourceError::FileNotFound);
    return pictureFromBytes(file.readAll());
}

std::expected<void, FileError> SavePicture(const gdi::PicturePtr& picture, const QString& path)
{
    if (!picture)
        return std::unexpected(FileError::BadFileName);
    QByteArray bytes = picture->fileBytes();
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(picture->image().convertToFormat(QImage::Format_RGB888)))
            return std::unexpected(FileError::DeviceIOError);
    }
    return WriteFile(path, bytes);
}

} // namespace tv::forms
