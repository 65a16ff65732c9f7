// The resource picture loader of the main window: a CUSTOM resource becomes a picture decoded in
// memory, or by way of a file the caller names, which is deleted again afterwards.
#pragma once

#include "recorder/AppModule.h"

#include "gdi/Picture.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tonvale {

// The picture of resource iResId of type sResType (matched without regard to case), loaded from
// vFileName or, without it, decoded from the resource's bytes; none when it fails.
tv::gdi::PicturePtr LoadCustomPicture(
    std::int16_t iResId, const QString& sResType, const std::optional<QString>& vFileName = std::nullopt);
// Writes the resource's bytes into sFile; 0, or the error's number.
std::int32_t WriteResourceToFile(std::int16_t iResId, const QString& sResType, const QString& sFile);
// A new, empty, uniquely named file in sDir (the temporary directory when empty) whose name
// begins with the first three characters of sPrefix; its path goes to sTempFile.
Boolean GetTempFile(QString sDir, const QString& sPrefix, std::int16_t iUnique, QString& sTempFile);
// The text before the first NUL, or the whole text.
QString StripNul(const QString& text);

} // namespace tonvale
