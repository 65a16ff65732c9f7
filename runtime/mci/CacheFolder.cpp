// Where the cache folder is, and the checks a folder passes before a recording starts in it.
#include "CacheFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    std::mutex locationMutex;
    std::optional<fs::path> located;

    std::string sentence(const fs::path& folder, const std::string& what)
    {
        return "The cache folder " + folder.string() + " " + what + ".";
    }

    std::string reason(int error)
    {
        const char* text = ::strerrordesc_np(error);
        return text ? text : "error " + std::to_string(error);
    }

    bool isAbsolute(const char* path)
    {
        return path && path[0] == '/';
    }

    std::string homeFromPasswd()
    {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
            return {};
        return found->pw_dir;
    }

    // Missing folders on the way are made private too, as a new ~/.cache would be.
    int makeFolders(const fs::path& folder)
    {
        fs::path path;
        int error = 0;
        for (const fs::path& part : folder) {
            path /= part;
            if (part == "/")
                continue;
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST && error == 0)
                error = errno;
        }
        return error;
    }

    enum class Making { Make, Keep };

    [[nodiscard]] base::Result<OpenCacheFolder, Error> openChecked(Making making, std::string* problem)
    {
        const fs::path folder = CacheFolder::location();
        const auto refuse = [&](const std::string& what) -> base::Result<OpenCacheFolder, Error> {
            if (problem)
                *problem = sentence(folder, what);
            return std::unexpected(Error::CacheFolderRefused);
        };
        const int madeError = making == Making::Make ? makeFolders(folder) : 0;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat link { };
            if (error == ELOOP || (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)))
                return refuse("is a symbolic link");
            if (error == ENOTDIR)
                return refuse("is not a folder");
            if (error == ENOENT)
                return refuse("cannot be made (" + reason(madeError ? madeError : error) + ")");
            return refuse("cannot be opened (" + reason(error) + ")");
        }
        struct stat status { };
        std::string wrong;
        if (::fstat(fd, &status) != 0)
            wrong = "cannot be examined (" + reason(errno) + ")";
        else if (status.st_uid != ::geteuid())
            wrong = "belongs to another user";
        else if (making == Making::Make && (status.st_mode & 077) != 0 && ::fchmod(fd, status.st_mode & 0700) != 0)
            wrong = "cannot be made private (" + reason(errno) + ")";
        else if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
            wrong = "cannot be written";
        if (!wrong.empty()) {
            ::close(fd);
            return refuse(wrong);
        }
        return OpenCacheFolder { fd, folder };
    }

} // namespace

fs::path CacheFolder::locate(const char* xdgCacheHome, const char* home, const char* passwdHome)
{
    if (isAbsolute(xdgCacheHome))
        return fs::path(xdgCacheHome) / "tonvale";
    const char* base = isAbsolute(home) ? home : isAbsolute(passwdHome) ? passwdHome : "/tmp";
    return fs::path(base) / ".cache" / "tonvale";
}

fs::path CacheFolder::location()
{
    std::lock_guard lock(locationMutex);
    if (!located) {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        const std::string fromPasswd = isAbsolute(cache) || isAbsolute(home) ? std::string() : homeFromPasswd();
        located = locate(cache, home, fromPasswd.c_str());
    }
    return *located;
}

void CacheFolder::relocate()
{
    std::lock_guard lock(locationMutex);
    located.reset();
}

base::Result<OpenCacheFolder, Error> CacheFolder::open(std::string* problem)
{
    return openChecked(Making::Make, problem);
}

base::Result<OpenCacheFolder, Error> CacheFolder::openExisting()
{
    return openChecked(Making::Keep, nullptr);
}

std::string CacheFolder::problem()
{
    std::string problem;
    if (auto folder = open(&problem))
        ::close(folder->fd);
    return problem;
}

} // namespace tv::mci
