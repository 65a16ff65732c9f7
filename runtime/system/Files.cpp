#include "Files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::sys {

bool fileExists(const std::string& path)
{
    // An embedded NUL would cut the path short in c_str() and test a different file.
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t slash = path.rfind('/');
    std::string_view name
        = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // Only the last component counts: "/.config/a.txt" passes, "/home/.profile" does not.
    if (name.starts_with('.'))
        return false;
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

[[nodiscard]] base::Result<void, FileError> deleteFile(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::unexpected(FileError::NotFound);
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return std::unexpected(errno == EACCES ? FileError::AccessDenied : FileError::NotFound);
    if (S_ISDIR(info.st_mode))
        return std::unexpected(FileError::IsDirectory);
    if (::unlink(path.c_str()) == 0)
        return {};
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return std::unexpected(FileError::NotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
        return std::unexpected(FileError::AccessDenied);
    case EISDIR:
        return std::unexpected(FileError::IsDirectory);
    default:
        return std::unexpected(FileError::Failed);
    }
}

} // namespace tv::sys
