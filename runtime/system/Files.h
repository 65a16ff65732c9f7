// File tests the forms runtime and the application use: existence of normal files and deletion.
#pragma once

#include "SystemErrors.h"
#include "base/Result.h"

#include <string>

namespace tv::sys {

// True for a normal file: not a directory or other special file, and not hidden (a name starting
// with "."), the way a directory listing with default attributes sees it. Links are followed.
bool fileExists(const std::string& path);
// Deletes a file (never a directory).
[[nodiscard]] base::Result<void, FileError> deleteFile(const std::string& path);

} // namespace tv::sys
