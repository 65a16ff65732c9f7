/*
 * Runs file tests, deletion and whole-file writing, and turns failures into the forms runtime's
 * error codes. Where Qt says only that a call failed, the path is examined to choose the code.
 * Nothing is kept between calls.
 */
#include "Files.h"

#include "system/Files.h"

#include <QFile>
#include <QFileInfo>

namespace tv::forms {
namespace {
    Error openFailure(const QString& path)
    {
        if (path.isEmpty())
            return Error::BadFileName;
        const QFileInfo info(path);
        if (!QFileInfo(info.absolutePath()).isDir())
            return Error::PathNotFound;
        return Error::PermissionDenied;
    }
}

bool FileExists(const QString& path)
{
    // The system layer keeps the one rule of what counts as a normal file.
    return sys::fileExists(QFile::encodeName(path).toStdString());
}

[[nodiscard]] base::Result<void, Error> Kill(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return std::unexpected(Error::BadFileName);
    // exists() follows a link, so a link whose target is gone counts as missing; the isSymLink()
    // test lets the link itself be deleted.
    if (!info.exists() && !info.isSymLink()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            return std::unexpected(Error::PathNotFound);
        return std::unexpected(Error::FileNotFound);
    }
    if (info.isDir() && !info.isSymLink())
        return std::unexpected(Error::FileNotFound);
    if (!QFile::remove(path))
        return std::unexpected(Error::PermissionDenied);
    return {};
}

[[nodiscard]] base::Result<void, Error> WriteFile(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isDir())
        return std::unexpected(Error::PermissionDenied);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::unexpected(openFailure(path));
    // write() may only fill QFile's buffer, so a full disk can show up first at flush().
    if (file.write(bytes) != bytes.size() || !file.flush())
        return std::unexpected(Error::DeviceIOError);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Error::DeviceIOError);
    return {};
}

} // namespace tv::forms
