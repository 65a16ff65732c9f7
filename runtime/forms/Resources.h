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
[[nodiscard]] base::Result<gdi::PicturePtr, Error> LoadResPicture(const QString& name);
// Raw bytes of ":/res/<type>/<id>.*".
[[nodiscard]] base::Result<QByteArray, Error> LoadResData(std::int32_t id, const QString& type);
[[nodiscard]] base::Result<QByteArray, Error> LoadResData(const QString& name, const QString& type);
// A picture file (BMP, GIF, PNG, JPEG). An empty path gives no picture (nullptr), as clearing a
// Picture property does.
[[nodiscard]] base::Result<gdi::PicturePtr, Error> LoadPicture(const QString& path);
// A picture decoded from bytes in memory.
[[nodiscard]] base::Result<gdi::PicturePtr, Error> pictureFromBytes(const QByteArray& bytes);
// Writes the picture's original bytes, or a BMP when it has none (a drawn image).
[[nodiscard]] base::Result<void, Error> SavePicture(const gdi::PicturePtr& picture, const QString& path);

} // namespace tv::forms
