// Resource pictures for the skin buttons, the resource writer and the temporary-file helpers.
#include "mainwindow/ResourcePicture.h"

#include "forms/Errors.h"
#include "forms/Resources.h"
#include "system/TempFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tonvale {

namespace {

    constexpr std::size_t bufferLength = 255;

    std::int32_t fileErrorNumber(int error)
    {
        using tv::forms::Error;
        switch (error) {
        case ENOENT:
            return std::int32_t(Error::PathNotFound);
        case EACCES:
        case EPERM:
        case ELOOP: // a link planted under the name
        case EEXIST:
            return std::int32_t(Error::PermissionDenied);
        case ENAMETOOLONG:
            return std::int32_t(Error::BadFileName);
        default:
            return std::int32_t(Error::DeviceIOError);
        }
    }

} // namespace

QString StripNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

Boolean GetTempFile(QString sDir, const QString& sPrefix, std::int16_t iUnique, QString& sTempFile)
{
    if (sDir.isEmpty()) {
        std::string buffer(bufferLength, '\0');
        if (tv::sys::GetTempPathA(tv::sys::DWORD(bufferLength), buffer.data()) == 0)
            return False;
        sDir = StripNul(QFile::decodeName(QByteArray(buffer.data(), qsizetype(buffer.size()))));
    }
    std::string name(bufferLength, '\0');
    const std::uint32_t result = tv::sys::GetTempFileNameA(QFile::encodeName(sDir).toStdString(),
        QFile::encodeName(sPrefix).toStdString(), std::uint16_t(iUnique), name.data(), name.size());
    if (result < 1)
        return False;
    sTempFile = StripNul(QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))));
    return True;
}

std::int32_t WriteResourceToFile(std::int16_t iResId, const QString& sResType, const QString& sFile)
{
    const auto bytes = tv::forms::LoadResData(iResId, sResType);
    if (!bytes)
        return std::int32_t(bytes.error());
    if (sFile.isEmpty())
        return std::int32_t(tv::forms::Error::BadFileName);
    // Never through a link: the name lies in a directory that others may write to. No O_TRUNC:
    // truncating the empty file that GetTempFile made makes ext4 write the data out on close
    // (its replace-by-truncate safeguard), and the unlink that follows then waits for the disk,
    // milliseconds for each button picture. A longer file is cut after the write instead.
    const int fd = ::open(QFile::encodeName(sFile).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fileErrorNumber(errno);
    const char* data = bytes->constData();
    std::size_t left = std::size_t(bytes->size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            ::close(fd);
            return fileErrorNumber(error);
        }
        data += written;
        left -= std::size_t(written);
    }
    struct stat after { };
    if (::fstat(fd, &after) != 0 || (after.st_size > bytes->size() && ::ftruncate(fd, bytes->size()) != 0)) {
        const int error = errno;
        ::close(fd);
        return fileErrorNumber(error);
    }
    if (::close(fd) != 0)
        return fileErrorNumber(errno);
    return 0;
}

tv::gdi::PicturePtr LoadCustomPicture(
    std::int16_t iResId, const QString& sResType, const std::optional<QString>& vFileName)
{
    if (!vFileName) {
        // Decoded in memory: a file under a guessable name in the shared temporary folder is one
        // another user can take first.
        const auto bytes = tv::forms::LoadResData(iResId, sResType);
        if (!bytes)
            return nullptr;
        auto decoded = tv::forms::pictureFromBytes(*bytes);
        return decoded ? *decoded : nullptr;
    }
    const QString& sFileName = *vFileName;
    tv::gdi::PicturePtr picture;
    if (WriteResourceToFile(iResId, sResType, sFileName) == 0) {
        if (auto loaded = tv::forms::LoadPicture(sFileName))
            picture = *loaded;
        ::unlink(QFile::encodeName(sFileName).constData());
    }
    return picture;
}

} // namespace tonvale
