/*
 * Finds the temporary directory and makes new files in it. Both forms of each call share one
 * helper, `temporaryDirectory` or `makeTempFile`, and differ only in how they hand back the text.
 * File numbers run from 1 to 0xffff, because 0 is the failure result. A free number is found by
 * trying to create the file, not by looking first, so two processes cannot both take the same
 * name.
 */
#include "TempFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::sys {

namespace {

    std::optional<std::string> temporaryDirectory()
    {
        std::string directory = "/tmp";
        // A relative TMPDIR is ignored, since its meaning would change with the current directory.
        if (const char* fromEnvironment = std::getenv("TMPDIR"); fromEnvironment && *fromEnvironment == '/') {
            struct stat info { };
            if (::stat(fromEnvironment, &info) == 0 && S_ISDIR(info.st_mode))
                directory = fromEnvironment;
        }
        // Checked again because /tmp, the fallback, has not been looked at yet.
        struct stat info { };
        if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt;
        if (directory.back() != '/')
            directory += '/';
        return directory;
    }

    std::string nameFor(std::string_view directory, std::string_view prefix, std::uint32_t number)
    {
        std::string name(directory);
        if (!name.empty() && name.back() != '/')
            name += '/';
        name += prefix;
        // The callers keep numbers within 16 bits, so at most four digits are written.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(number));
        name += digits;
        name += ".tmp";
        return name;
    }

    // Where the search for a free number starts; each call in this process moves it on, so
    // successive files rarely clash even within one second.
    std::uint32_t nextCandidate()
    {
        // Set once per process from its id and the time, so processes started in the same second
        // tend to begin at different numbers.
        static std::uint32_t next
            = (static_cast<std::uint32_t>(::getpid()) * 2654435761u ^ static_cast<std::uint32_t>(std::time(nullptr)))
            & 0xffff;
        next = (next + 1) & 0xffff;
        if (next == 0)
            next = 1;
        return next;
    }

    std::uint32_t makeTempFile(
        std::string_view directory, std::string_view prefix, std::uint32_t unique, std::string& tempFileName)
    {
        // Cut at the first NUL or after three characters, whichever comes first: "setup" becomes
        // "set".
        prefix = prefix.substr(0, std::min<std::size_t>(prefix.find('\0'), 3));
        if (prefix.find('/') != std::string_view::npos || directory.find('\0') != std::string_view::npos)
            return 0;
        // No file is touched here. The name uses the low 16 bits but the value comes back whole:
        // 0x12345 gives "2345" in the name and returns 0x12345.
        if (unique != 0) {
            tempFileName = nameFor(directory, prefix, unique & 0xffff);
            return unique;
        }
        std::uint32_t number = nextCandidate();
        for (std::uint32_t tries = 0; tries < 0xffff; ++tries) {
            std::string name = nameFor(directory, prefix, number);
            // O_EXCL makes the check and the creation one step: if anything has the name, even a
            // dangling link, the call fails with EEXIST.
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                tempFileName = std::move(name);
                return number;
            }
            // Other errors, such as a missing directory, would repeat for every number, so the
            // search stops.
            if (errno != EEXIST)
                return 0;
            // Wraps from 0xffff to 1; with 0xffff tries, each number is tried once.
            number = number == 0xffff ? 1 : number + 1;
        }
        return 0;
    }

} // namespace

DWORD GetTempPathA(DWORD bufferLength, char* buffer)
{
    std::optional<std::string> directory = temporaryDirectory();
    if (!directory)
        return 0;
    // For "/tmp/" the answer is 6 when the buffer is too small and 5 after a copy, so a result
    // below bufferLength means success.
    if (!buffer || bufferLength < directory->size() + 1)
        return static_cast<DWORD>(directory->size() + 1);
    std::memcpy(buffer, directory->c_str(), directory->size() + 1);
    return static_cast<DWORD>(directory->size());
}

DWORD GetTempPathA(std::string& path)
{
    std::optional<std::string> directory = temporaryDirectory();
    if (!directory)
        return 0;
    path = *directory;
    return static_cast<DWORD>(path.size());
}

std::uint32_t GetTempFileNameA(
    std::string_view directory, std::string_view prefix, std::uint32_t unique, std::string& tempFileName)
{
    return makeTempFile(directory, prefix, unique, tempFileName);
}

std::uint32_t GetTempFileNameA(
    std::string_view directory, std::string_view prefix, std::uint32_t unique, char* buffer, std::size_t bufferLength)
{
    if (!buffer || bufferLength == 0)
        return 0;
    // The longest name this call can form, checked before a file is made that the caller could
    // never learn the name of.
    std::size_t longest = directory.size() + 1 + 3 + 4 + 4;
    // The sum is the directory, a slash, three prefix characters, four digits and ".tmp": "/tmp"
    // gives 16, so 17 bytes are required even if the actual name turns out shorter.
    if (longest + 1 > bufferLength)
        return 0;
    std::string name;
    std::uint32_t number = makeTempFile(directory, prefix, unique, name);
    if (number == 0)
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return number;
}

} // namespace tv::sys
