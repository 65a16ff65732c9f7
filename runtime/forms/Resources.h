// Pictures and raw data from the program's Qt resources (":/res/<TYPE>/<NAME>.<ext>", names and
// types matched without regard to case, the extension ignored) and pictures from files. A loaded
// picture keeps the bytes it came from.
#pragma once

#include "Errors.h"
#include "gdi/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <expected>

namespace tv::forms {

// A bitmap resource by name (":/res/BITMAP/<name>.*").
std::expected<gdi::PicturePtr, ResourceError> LoadResPicture(const QString& name);
// Raw bytes of ":/res/<type>/<id>.*".
std::expected<QByteArray, ResourceError> LoadResData(std::int32_t id, const QString& type);
std::expected<QByteArray, ResourceError> LoadResData(const QString& name, const QString& type);
// A picture file (BMP, GIF, PNG, JPEG). An empty path gives no picture (nullptr), as clearing a
// Picture property does.
std::expected<gdi::PicturePtr, ResourceError> LoadPicture(const QString& path);
// A picture decoded from bytes in memory.
std::expected<gdi::PicturePtr, ResourceError> pictureFromBytes(const QByteArray& bytes);
// Writes the picture's original bytes, or a BMP when it has none (a drawn image).
std::expected<void, FileError> SavePicture(const gdi::PicturePtr& picture, const QString& path);

} // namespace tv::forms
