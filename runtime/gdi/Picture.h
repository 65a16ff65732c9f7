// A picture object: an immutable decoded image together with the file bytes it came from (kept
// so that a picture can be stored again exactly as it was loaded). Shared by reference.
#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

namespace tv::gdi {

class Picture {
public:
    enum class Kind { None, Bitmap, Gif, Png, Jpeg, Other };

    Picture(QImage image, QByteArray fileBytes, Kind kind)
        : m_image(std::move(image))
        , m_fileBytes(std::move(fileBytes))
        , m_kind(kind)
    {
    }

    // The picture a file holds, with its kind read from its signature; null when it does not
    // decode.
    static std::shared_ptr<const Picture> fromFile(const QByteArray& bytes);

    const QImage& image() const { return m_image; }
    const QByteArray& fileBytes() const { return m_fileBytes; }
    Kind kind() const { return m_kind; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    QImage m_image;
    QByteArray m_fileBytes;
    Kind m_kind;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace tv::gdi
