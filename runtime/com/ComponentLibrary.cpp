#include "ComponentLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tv::com {

namespace {

    // Every component file opened in this process, by canonical path; never unloaded.
    QHash<QString, std::shared_ptr<ComponentLibrary>>& openLibraries()
    {
        // Built on first use and shared by all calls of open. Dropping an entry would not unload
        // the file, since ComponentLibrary has no destructor that calls dlclose.
        static QHash<QString, std::shared_ptr<ComponentLibrary>> libraries;
        return libraries;
    }

    // Null when the file lacks the export, which is how callers tell an optional export is absent.
    // Function must match the export's real signature; the cast cannot check it.
    template<class Function> Function symbol(void* handle, const char* name)
    {
        return reinterpret_cast<Function>(::dlsym(handle, name));
    }

    QString programFolder()
    {
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        // applicationDirPath needs an application object, so the link to the running executable is
        // resolved instead. The section call drops the last part: /opt/tv/bin/app gives
        // /opt/tv/bin.
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    }

    QString systemMessage()
    {
        return QString::fromLocal8Bit(std::strerror(errno));
    }

    QString mode(const struct stat& status)
    {
        return QStringLiteral("mode %1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }

    // Opens the file at canonical (absolute, no links) folder by folder from the root, so that
    // what is checked is what is opened, and says why it must not be loaded, if it must not. The
    // file and every folder from it up to the root, sticky ones too, must be the user's or root's
    // and writable by nobody else: anyone who can rename a folder's entries can swap the file.
    // The descriptor is left in fd (or -1).
    std::optional<QString> openTrusted(const QString& canonical, int& fd)
    {
        fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("/ cannot be opened: ") + systemMessage();
        const QStringList parts = canonical.split(u'/', Qt::SkipEmptyParts);
        std::vector<std::pair<QString, struct stat>> folders;
        QString reached;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            struct stat folder { };
            if (::fstat(fd, &folder) != 0)
                return QStringLiteral("its folder %1 cannot be examined: %2")
                    .arg(reached.isEmpty() ? QStringLiteral("/") : reached, systemMessage());
            folders.emplace_back(reached.isEmpty() ? QStringLiteral("/") : reached, folder);
            reached += u'/' + parts[i];
            const int next = ::openat(fd, QFile::encodeName(parts[i]).constData(),
                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK : O_DIRECTORY));
            const int error = errno;
            ::close(fd);
            fd = next;
            if (fd < 0) {
                errno = error;
                return (last ? QStringLiteral("cannot be opened: ")
                             : QStringLiteral("its folder %1 cannot be opened: ").arg(reached))
                    + systemMessage();
            }
        }
        struct stat file { };
        if (::fstat(fd, &file) != 0)
            return QStringLiteral("cannot be examined: ") + systemMessage();
        if (!S_ISREG(file.st_mode))
            return QStringLiteral("is not a regular file");
        if (file.st_uid != ::geteuid() && file.st_uid != 0)
            return QStringLiteral("is owned by uid %1, neither you nor root").arg(file.st_uid);
        if (file.st_mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("is writable by its group or others (%1)").arg(mode(file));
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
            const auto& [path, folder] = *it;
            if (folder.st_uid != ::geteuid() && folder.st_uid != 0)
                return QStringLiteral("its folder %1 is owned by uid %2, neither you nor root")
                    .arg(path)
                    .arg(folder.st_uid);
            if (folder.st_mode & S_IWOTH)
                return QStringLiteral("its folder %1 is writable by others (%2)").arg(path, mode(folder));
            if (folder.st_mode & S_IWGRP)
                return QStringLiteral("its folder %1 is writable by its group (%2)").arg(path, mode(folder));
        }
        return std::nullopt;
    }

    void report(const LoadFailure& failure)
    {
        std::fprintf(stderr, "tonvale: component not used: %s\n", qPrintable(failure.toString()));
    }

    [[nodiscard]] base::Result<std::shared_ptr<Control>, LoadFailure> createFrom(const QString& path, const Guid& clsid)
    {
        auto library = TV_TRY(ComponentLibrary::open(path));
        auto control = library->create<Control>(clsid);
        if (!control)
            return std::unexpected(
                LoadFailure { control.error(), path + QStringLiteral(": class ") + clsid.toString() });
        return *control;
    }

} // namespace

QString LoadFailure::toString() const
{
    return code.toString() + QStringLiteral(": ") + detail;
}

std::ostream& operator<<(std::ostream& out, const LoadFailure& failure)
{
    return out << failure.toString().toStdString();
}

// Looks the exports up once. A missing one leaves a null pointer: open turns away a file without
// DllGetClassObject, and the methods for the other three test theirs before calling.
ComponentLibrary::ComponentLibrary(QString path, void* handle)
    : m_path(std::move(path))
    , m_handle(handle)
    , m_getClassObject(symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject"))
    , m_canUnloadNow(symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow"))
    , m_registerServer(symbol<DllRegisterServerFunction>(handle, "DllRegisterServer"))
    , m_unregisterServer(symbol<DllUnregisterServerFunction>(handle, "DllUnregisterServer"))
{
}

base::Result<std::shared_ptr<ComponentLibrary>, LoadFailure> ComponentLibrary::open(const QString& path)
{
    // dlopen would search its library path for a bare name and resolve any other relative path
    // against the current folder, where anyone could have left a file.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return std::unexpected(LoadFailure { E_ACCESSDENIED, path + QStringLiteral(": not an absolute path") });
    // One look: a file that goes between a check that it exists and the reading of its canonical
    // path would leave an empty path to open, the root.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::unexpected(LoadFailure { CO_E_DLLNOTFOUND, path + QStringLiteral(": no such file") });
    auto& libraries = openLibraries();
    if (auto it = libraries.find(canonical); it != libraries.end())
        return it.value();

    int fd = -1;
    const std::optional<QString> refusal = openTrusted(canonical, fd);
    if (refusal) {
        if (fd >= 0)
            ::close(fd);
        return std::unexpected(LoadFailure { E_ACCESSDENIED, canonical + QStringLiteral(": ") + *refusal });
    }
    // Loading by the descriptor's name loads the very file checked, whatever happens to its path
    // meanwhile. The descriptor stays open as long as the library stays loaded, to the end: the
    // loader knows the library by that name, which must never come to mean another file. The
    // file's own $ORIGIN is /proc/self/fd: what it needs of the runtime the host has loaded.
    const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
    void* handle = ::dlopen(byDescriptor.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ::close(fd);
        const char* why = ::dlerror();
        return std::unexpected(LoadFailure {
            CO_E_ERRORINDLL, canonical + QStringLiteral(": ") + QString::fromLocal8Bit(why ? why : "dlopen failed") });
    }
    auto library = std::make_shared<ComponentLibrary>(canonical, handle);
    if (!library->m_getClassObject)
        // Not a component; it stays loaded like every other, as its constructors have already run.
        return std::unexpected(
            LoadFailure { ERROR_PROC_NOT_FOUND_HRESULT, canonical + QStringLiteral(": no DllGetClassObject") });
    libraries.insert(canonical, library);
    return library;
}

base::Result<std::shared_ptr<IClassFactory>, HResult> ComponentLibrary::getClassFactory(const Guid& clsid)
{
    std::shared_ptr<void> object;
    HResult result { static_cast<std::uint32_t>(m_getClassObject(&clsid, &IID_IClassFactory, &object)) };
    if (result.failed())
        return std::unexpected(result);
    if (!object)
        return std::unexpected(E_POINTER);
    // A cast from void adjusts no address, so the component must have stored the pointer as an
    // IClassFactory, the interface asked for.
    return std::static_pointer_cast<IClassFactory>(object);
}

base::Result<std::shared_ptr<void>, HResult> ComponentLibrary::createInstance(const Guid& clsid, const Guid& iid)
{
    auto factory = TV_TRY(getClassFactory(clsid));
    auto object = factory->CreateInstance(iid);
    // Success with an empty pointer becomes an error, so callers may use a successful result
    // without testing it.
    if (object && !*object)
        return std::unexpected(E_POINTER);
    return object;
}

HResult ComponentLibrary::canUnloadNow()
{
    // Without the export the answer is S_FALSE, COM's "not now".
    return m_canUnloadNow ? HResult { static_cast<std::uint32_t>(m_canUnloadNow()) } : S_FALSE;
}

HResult ComponentLibrary::registerServer()
{
    return m_registerServer ? HResult { static_cast<std::uint32_t>(m_registerServer()) } : ERROR_PROC_NOT_FOUND_HRESULT;
}

HResult ComponentLibrary::unregisterServer()
{
    return m_unregisterServer ? HResult { static_cast<std::uint32_t>(m_unregisterServer()) }
                              : ERROR_PROC_NOT_FOUND_HRESULT;
}

QStringList programCopies(const QString& fileName)
{
    const QString folder = programFolder();
    QStringList copies { QDir::cleanPath(folder + u'/' + fileName),
        QDir::cleanPath(folder + QStringLiteral("/../lib/tonvale/") + fileName) };
    const QString installed
        = QDir::cleanPath(folder + QStringLiteral("/../" TONVALE_INSTALL_LIBDIR "/tonvale/") + fileName);
    // With the folder /opt/tv/bin and a library folder of lib, the third path equals
    // /opt/tv/lib/tonvale/ plus the name and is left out; with lib64 it is added. cleanPath
    // resolves the ".." first, so equal places compare equal.
    if (!copies.contains(installed))
        copies << installed;
    return copies;
}

QString locateServer(const Guid& clsid, const QString& fileName, const ComponentRegistry& registry)
{
    // The outer test is that the registry could be read, the inner one that the class is in it.
    // Either failing falls through to the program's copies.
    if (auto record = registry.findClass(clsid);
        record && *record && !QDir::isRelativePath((*record)->serverPath) && QFileInfo((*record)->serverPath).isFile())
        return (*record)->serverPath;
    const QStringList copies = programCopies(fileName);
    for (const QString& copy : copies)
        if (QFileInfo(copy).isFile())
            return copy;
    return copies.first();
}

[[nodiscard]] base::Result<std::shared_ptr<Control>, LoadFailure> createControl(
    const Guid& clsid, const QString& fileName, const ComponentRegistry& registry, std::vector<LoadFailure>* passedOver)
{
    std::vector<LoadFailure> failures;
    auto passOver = [&](LoadFailure failure) {
        report(failure);
        if (passedOver)
            passedOver->push_back(failure);
        failures.push_back(std::move(failure));
    };

    if (auto record = registry.findClass(clsid); !record) {
        passOver(LoadFailure { REGDB_E_READREGDB, record.error().toString() });
    } else if (*record) {
        const QString& serverPath = (*record)->serverPath;
        auto control = createFrom(serverPath, clsid);
        if (control)
            return control;
        passOver(LoadFailure { control.error().code,
            QStringLiteral("%1: class %2, inprocServer32 \"%3\": %4")
                .arg(registry.path(), clsid.toString(), serverPath, control.error().detail) });
    }

    QStringList missing;
    for (const QString& copy : programCopies(fileName)) {
        if (!QFileInfo::exists(copy)) {
            missing << copy;
            continue;
        }
        auto control = createFrom(copy, clsid);
        if (control)
            return control;
        passOver(control.error());
    }
    if (!missing.isEmpty() && missing.size() == programCopies(fileName).size())
        passOver(
            LoadFailure { CO_E_DLLNOTFOUND, missing.join(QStringLiteral(", ")) + QStringLiteral(": no such file") });
    return std::unexpected(failures.front());
}

} // namespace tv::com
