// Decoding a picture file: its signature names its kind and the reader that decodes it.
#include "Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <array>

namespace tv::gdi {

namespace {

    struct KnownFormat {
        const char* signature;
        Picture::Kind kind;
        const char* reader;
    };

    constexpr std::array<KnownFormat, 4> knownFormats { {
        { "GIF8", Picture::Kind::Gif, "gif" },
        { "BM", Picture::Kind::Bitmap, "bmp" },
        { "\x89PNG", Picture::Kind::Png, "png" },
        { "\xFF\xD8", Picture::Kind::Jpeg, "jpeg" },
    } };

    const KnownFormat* knownFormatOf(QByteArrayView bytes)
    {
        for (const KnownFormat& format : knownFormats) {
            if (bytes.startsWith(format.signature))
                return &format;
        }
        return nullptr;
    }

} // namespace

std::shared_ptr<const Picture> Picture::fromFile(const QByteArray& bytes)
{
    // Guessing the format asks every image plugin in turn, loading each one with its libraries;
    // a known signature goes straight to its own reader, and start-up loads only what it shows.
    const KnownFormat* format = knownFormatOf(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? format->reader : nullptr);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<const Picture>(std::move(image), bytes, format ? format->kind : Kind::Other);
}

} // namespace tv::gdi
