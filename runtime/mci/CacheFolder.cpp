// Where the cache folder is, and the checks a folder passes before a recording starts in it.
#include "CacheFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tv::mci {

namespace {

    namespace fs = std::filesystem;

    std::mutex locationMutex;
    // Empty until location() is first asked and again after relocate(). Read and written only with
    // locationMutex held.
    std::optional<fs::path> located;

    std::string sentence(const fs::path& folder, const std::string& what)
    {
        return "The cache folder " + folder.string() + " " + what + ".";
    }

    // strerrordesc_np gives null for a number it does not know, so such an error is shown by its
    // number instead.
    std::string reason(int error)
    {
        const char* text = ::strerrordesc_np(error);
        return text ? text : "error " + std::to_string(error);
    }

    bool isAbsolute(const char* path)
    {
        return path && path[0] == '/';
    }

    // The home folder from the user database, or an empty string when the lookup fails or finds no
    // entry. The result is a copy, because pw_dir points into the local buffer.
    std::string homeFromPasswd()
    {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf answers -1 when the system sets no fixed limit, and 16384 bytes are used then.
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
            return {};
        return found->pw_dir;
    }

    // Owns one file descriptor and closes it when destroyed; -1 stands for none. It can be moved
    // but not copied, so no descriptor is closed twice.
    class Descriptor {
    public:
        explicit Descriptor(int fd = -1)
            : m_fd(fd)
        {
        }
        ~Descriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        Descriptor(Descriptor&& other) noexcept
            : m_fd(other.release())
        {
        }
        // Swapping hands the old descriptor to the other object, whose destructor closes it.
        Descriptor& operator=(Descriptor&& other) noexcept
        {
            std::swap(m_fd, other.m_fd);
            return *this;
        }
        int get() const { return m_fd; }
        int release() { return std::exchange(m_fd, -1); }

    private:
        int m_fd;
    };

    // Another user who can rename entries of a folder on the way can swap the cache folder for
    // one of theirs. Root's sticky folders (/tmp) let nobody rename what is not theirs.
    std::string controlledByOthers(const struct stat& folder)
    {
        // Root's folders must pass, since / and usually /home belong to root.
        if (folder.st_uid != ::geteuid() && folder.st_uid != 0)
            return "belongs to another user";
        // A root-owned folder of mode 1777 passes; the same mode on the user's own folder is
        // refused, as is root's without the sticky bit.
        if ((folder.st_mode & S_IWOTH) && !(folder.st_uid == 0 && (folder.st_mode & S_ISVTX)))
            return "can be written by others";
        return {};
    }

    // Bounds the walk: a link that leads back to itself would otherwise put its parts on the list
    // forever.
    constexpr int mostLinks = 40;

    // Make creates missing folders and takes group and other permissions off the last one; Keep
    // changes nothing on disk. The ownership and access checks run for both.
    enum class Making { Make, Keep };

    // The folder opened component by component from the root, never through a link that is its
    // last part; a link on the way is followed, and every folder reached is checked. Missing
    // folders on the way are made private, as a new ~/.cache would be.
    [[nodiscard]] base::Result<OpenCacheFolder, Error> openChecked(Making making, std::string* problem)
    {
        // Taken once, so that the messages and the result name the same path even if relocate()
        // runs meanwhile.
        const fs::path folder = CacheFolder::location();
        const auto refuse = [&](const std::string& what) -> base::Result<OpenCacheFolder, Error> {
            if (problem)
                *problem = sentence(folder, what);
            return std::unexpected(Error::CacheFolderRefused);
        };

        // The parts still to walk, in reverse, so that the next one is taken from the back.
        std::vector<std::string> left;
        for (const fs::path& part : folder.relative_path())
            left.push_back(part.string());
        std::reverse(left.begin(), left.end());
        // The open folders from the root down to the current one. Each step opens relative to the
        // last descriptor, so renaming a folder already passed cannot redirect the walk, and ".."
        // just drops the last entry, never the root.
        std::vector<std::pair<Descriptor, fs::path>> reached;
        reached.emplace_back(Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), fs::path("/"));
        if (reached.back().first.get() < 0)
            return refuse("cannot be opened (" + reason(errno) + ")");
        int links = 0;
        while (!left.empty()) {
            const std::string name = std::move(left.back());
            left.pop_back();
            const bool last = left.empty();
            if (name.empty() || name == ".")
                continue;
            if (name == "..") {
                if (reached.size() > 1)
                    reached.pop_back();
                continue;
            }
            const int parent = reached.back().first.get();
            const fs::path path = reached.back().second / name;
            int madeError = 0;
            int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && making == Making::Make) {
                // EEXIST means someone else made the entry in between. It is opened and checked
                // like one that was there before.
                if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
                    madeError = errno;
                fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (fd < 0) {
                // Saved here because fstatat may overwrite errno. The error alone does not tell a
                // link from a plain file, hence the separate look at the entry itself.
                const int error = errno;
                struct stat link { };
                const bool isLink
                    = ::fstatat(parent, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
                if (isLink && last)
                    return refuse("is a symbolic link");
                if (isLink) {
                    if (++links > mostLinks)
                        return refuse("is reached through too many symbolic links");
                    std::string target(PATH_MAX, '\0');
                    const ssize_t length = ::readlinkat(parent, name.c_str(), target.data(), target.size());
                    // readlinkat neither ends the text with a null nor reports truncation, so a
                    // completely filled buffer counts as too long.
                    if (length <= 0 || std::size_t(length) >= target.size())
                        return refuse("cannot be opened (" + reason(length < 0 ? errno : ENAMETOOLONG) + ")");
                    target.resize(std::size_t(length));
                    const fs::path to(target);
                    std::vector<std::string> parts;
                    for (const fs::path& part : to.relative_path())
                        parts.push_back(part.string());
                    // The target's parts go in front of what is left. With "t" left and a link to
                    // ../big/c, the list becomes t, c, big, "..", and ".." is walked next.
                    left.insert(left.end(), parts.rbegin(), parts.rend());
                    // An absolute target starts over from the root; a relative one goes on from
                    // the folder that holds the link.
                    if (to.is_absolute())
                        reached.erase(reached.begin() + 1, reached.end());
                    continue;
                }
                if (error == ENOTDIR)
                    return refuse(last ? "is not a folder" : "lies in " + path.string() + ", which is not a folder");
                // A failed mkdirat is the real cause, while the second open would only say that
                // the folder is missing.
                if (error == ENOENT)
                    return refuse("cannot be made (" + reason(madeError ? madeError : error) + ")");
                return refuse("cannot be opened (" + reason(error) + ")");
            }
            Descriptor opened(fd);
            struct stat status { };
            if (::fstat(fd, &status) != 0)
                return refuse("cannot be examined (" + reason(errno) + ")");
            if (!last) {
                if (const std::string wrong = controlledByOthers(status); !wrong.empty())
                    return refuse("lies in " + path.string() + ", which " + wrong);
                reached.emplace_back(std::move(opened), path);
                continue;
            }
            if (status.st_uid != ::geteuid())
                return refuse("belongs to another user");
            // Keeps the owner's bits as they are: 0755 becomes 0700.
            if (making == Making::Make && (status.st_mode & 077) != 0 && ::fchmod(fd, status.st_mode & 0700) != 0)
                return refuse("cannot be made private (" + reason(errno) + ")");
            // Asked through the open descriptor and for the effective user, so the answer is about
            // the very folder that was checked.
            if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
                return refuse("cannot be written");
            // The caller now owns the descriptor and must close it; those of the folders on the
            // way close here.
            return OpenCacheFolder { opened.release(), folder };
        }
        return refuse("is not a folder");
    }

} // namespace

// A variable that is unset or not absolute is passed over: the cache variable first, then home,
// then the passwd home, and /tmp last.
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
        // The user database is asked only when neither variable gives an absolute path.
        const std::string fromPasswd = isAbsolute(cache) || isAbsolute(home) ? std::string() : homeFromPasswd();
        located = locate(cache, home, fromPasswd.c_str());
    }
    // Returned by value, copied under the lock, so a later relocate() cannot change what the
    // caller holds.
    return *located;
}

// The next location() reads the environment again; folders already open are not affected.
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

// Runs the full open(), so it may create the folder or change its mode. Empty when the folder can
// be used.
std::string CacheFolder::problem()
{
    std::string problem;
    if (auto folder = open(&problem))
        ::close(folder->fd);
    return problem;
}

} // namespace tv::mci
