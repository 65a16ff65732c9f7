#include "Errors.h"

namespace tv::forms {
namespace {
    QString withNumber(const char* name, std::int32_t number)
    {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(number);
    }
}

QString errorText(DialogError error)
{
    switch (error) {
    case DialogError::Cancelled:
        return withNumber("cdlCancel", std::int32_t(error));
    case DialogError::Failed:
        return withNumber("cdlDialogFailure", std::int32_t(error));
    }
    return withNumber("DialogError", std::int32_t(error));
}

QString errorText(FileError error)
{
    switch (error) {
    case FileError::FileNotFound:
        return withNumber("File not found", std::int32_t(error));
    case FileError::PermissionDenied:
        return withNumber("Permission denied", std::int32_t(error));
    case FileError::PathNotFound:
        return withNumber("Path not found", std::int32_t(error));
    case FileError::BadFileName:
        return withNumber("Bad file name or number", std::int32_t(error));
    case FileError::DeviceIOError:
        return withNumber("Device I/O error", std::int32_t(error));
    }
    return withNumber("FileError", std::int32_t(error));
}

QString errorText(ResourceError error)
{
    switch (error) {
    case ResourceError::ResourceNotFound:
        return withNumber("Resource with identifier not found", std::int32_t(error));
    case ResourceError::InvalidPicture:
        return withNumber("Invalid picture", std::int32_t(error));
    case ResourceError::FileNotFound:
        return withNumber("File not found", std::int32_t(error));
    }
    return withNumber("ResourceError", std::int32_t(error));
}

} // namespace tv::forms
