// File tests and operations as the application uses them: existence of a normal file (a directory
// or a hidden file does not count), deletion and writing a whole file, with errors as values.
#pragma once

#include "Errors.h"

#include <QByteArray>
#include <QString>
#include <expected>

namespace tv::forms {

// True for an existing regular file whose name does not begin with a dot.
bool FileExists(const QString& path);
// Deletes a file; a directory or a missing file is an error, not a silent success.
[[nodiscard]] base::Result<void, Error> Kill(const QString& path);
// Writes all bytes from the start of the file, replacing what it held.
[[nodiscard]] base::Result<void, Error> WriteFile(const QString& path, const QByteArray& bytes);

} // namespace tv::forms
