#include "Files.h"

#include "system/Files.h"

#include <QFile>
#include <QFileInfo>

namespace tv::forms {
namespace {
    FileError openFailure(const QString& path)
    {
        if (path.isEmpty())
            return FileError::BadFileName;
        const QFileInfo info(path);
        if (!QFileInfo(info.absolutePath()).isDir())
            return FileError::PathNotFound;
        return FileError::PermissionDenied;
    }
}

bool FileExists(const QString& path)
{
    // The system layer keeps the one rule of what counts as a normal file.
    return sys::fileExists(QFile::encodeName(path).toStdString());
}

std::expected<void, FileError> Kill(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return std::unexpected(FileError::BadFileName);
    if (!info.exists() && !info.isSymLink()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            return std::unexpected(FileError::PathNotFound);
        return std::unexpected(FileError::FileNotFound);
    }
    if (info.isDir() && !info.isSymLink())
        return std::unexpected(FileError::FileNotFound);
    if (!QFile::remove(path))
        return std::unexpected(FileError::PermissionDenied);
    return {};
}

std::expected<void, FileError> WriteFile(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isDir())
        return std::unexpected(FileError::PermissionDenied);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::unexpected(openFailure(path));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return std::unexpected(FileError::DeviceIOError);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(FileError::DeviceIOError);
    return {};
}

} // namespace tv::forms
