// File tests the forms runtime and the application use: existence of normal files and deletion.
#pragma once

#include <expected>
#include <string>

namespace tv::sys {

enum class FileError {
    NotFound = 53,
    AccessDenied = 75,
    IsDirectory = 76,
    Failed = 57,
};

const char* fileErrorName(FileError error);
// "NotFound (53)".
std::string describe(FileError error);

// True for a normal file: not a directory or other special file, and not hidden (a name starting
// with "."), the way a directory listing with default attributes sees it. Links are followed.
bool fileExists(const std::string& path);
// Deletes a file (never a directory).
std::expected<void, FileError> deleteFile(const std::string& path);

} // namespace tv::sys
