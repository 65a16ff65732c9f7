// Error values of the forms runtime. Each error has a printable name and the number the design's
// run-time errors carried, so a message or a log line can show both ("cdlCancel (32755)").
#pragma once

#include <QString>
#include <cstdint>

namespace tv::forms {

// A file dialog that did not produce a file name.
enum class DialogError : std::int32_t {
    Cancelled = 32755, // the user closed the dialog without choosing
    Failed = 32765, // the dialog could not be shown
};

// A file operation (FileExists, Kill, WriteFile).
enum class FileError : std::int32_t {
    FileNotFound = 53,
    PermissionDenied = 70,
    PathNotFound = 76,
    BadFileName = 52,
    DeviceIOError = 57,
};

// A resource or picture lookup.
enum class ResourceError : std::int32_t {
    ResourceNotFound = 326,
    InvalidPicture = 481,
    FileNotFound = 53,
};

// "NAME (NUMBER)".
QString errorText(DialogError error);
QString errorText(FileError error);
QString errorText(ResourceError error);

} // namespace tv::forms
