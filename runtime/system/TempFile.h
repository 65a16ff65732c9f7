// Temporary files: the user's temporary directory, and new uniquely named files in it that are
// created exclusively, so no other user can plant a file or a link under the name first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::sys {

using DWORD = std::uint32_t;

// Writes the temporary directory ($TMPDIR when it names a directory, else /tmp) with a trailing
// "/" into buffer. Returns its length without the NUL; when the buffer is too small, the length
// it needs including the NUL, and writes nothing; 0 on failure.
DWORD GetTempPathA(DWORD bufferLength, char* buffer);
// The same into a string; returns the length, or 0 (and leaves path alone) on failure.
DWORD GetTempPathA(std::string& path);

// Names "<dir>[/]<first three characters of prefix><hex number>.tmp". With unique 0 it chooses
// the number and creates the new empty file (mode 0600, never through a link), trying the next
// number on a clash; with any other unique it only forms the name from its low 16 bits. Returns
// the number used, or 0 on failure (then tempFileName is left alone). A prefix holding "/" fails.
std::uint32_t GetTempFileNameA(
    std::string_view directory, std::string_view prefix, std::uint32_t unique, std::string& tempFileName);
// The same into a character buffer of bufferLength bytes (NUL-terminated); fails when too small.
std::uint32_t GetTempFileNameA(
    std::string_view directory, std::string_view prefix, std::uint32_t unique, char* buffer, std::size_t bufferLength);

} // namespace tv::sys
