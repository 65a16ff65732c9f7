#include "Picture.h"

#include <QBuffer>
#include <QImageReader>

namespace tv::gdi {

Picture::Kind Picture::kindOfFile(QByteArrayView bytes)
{
    if (bytes.startsWith("GIF8"))
        return Kind::Gif;
    if (bytes.startsWith("BM"))
        return Kind::Bitmap;
    if (bytes.startsWith("\x89PNG"))
        return Kind::Png;
    if (bytes.startsWith("\xFF\xD8"))
        return Kind::Jpeg;
    return Kind::Other;
}

QImage Picture::decodeFile(const QByteArray& bytes)
{
    // Guessing the format asks every image plugin in turn, loading each one with its libraries;
    // a known signature goes straight to its own reader, and start-up loads only what it shows.
    const char* format = nullptr;
    switch (kindOfFile(bytes)) {
    case Kind::Bitmap:
        format = "bmp";
        break;
    case Kind::Gif:
        format = "gif";
        break;
    case Kind::Png:
        format = "png";
        break;
    case Kind::Jpeg:
        format = "jpeg";
        break;
    default:
        break;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

} // namespace tv::gdi
