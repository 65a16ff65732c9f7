#include "ComponentLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

namespace tv::com {

namespace {

    // Every component file opened in this process, by canonical path; never unloaded.
    QHash<QString, std::shared_ptr<ComponentLibrary>>& openLibraries()
    {
        static QHash<QString, std::shared_ptr<ComponentLibrary>> libraries;
        return libraries;
    }

    template<class Function> Function symbol(void* handle, const char* name)
    {
        return reinterpret_cast<Function>(::dlsym(handle, name));
    }

    QString programFolder()
    {
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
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

ComponentLibrary::ComponentLibrary(QString path, void* handle)
    : m_path(std::move(path))
    , m_handle(handle)
    , m_getClassObject(symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject"))
    , m_canUnloadNow(symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow"))
    , m_registerServer(symbol<DllRegisterServerFunction>(handle, "DllRegisterServer"))
    , m_unregisterServer(symbol<DllUnregisterServerFunction>(handle, "DllUnregisterServer"))
{
}

std::expected<std::shared_ptr<ComponentLibrary>, LoadFailure> ComponentLibrary::open(const QString& path)
{
    QFileInfo info(path);
    if (!info.isFile())
        return std::unexpected(LoadFailure { CO_E_DLLNOTFOUND, path + QStringLiteral(": no such file") });
    QString canonical = info.canonicalFilePath();
    auto& libraries = openLibraries();
    if (auto it = libraries.find(canonical); it != libraries.end())
        return it.value();

    void* handle = ::dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return std::unexpected(LoadFailure { CO_E_ERRORINDLL, QString::fromLocal8Bit(why ? why : "dlopen failed") });
    }
    auto library = std::make_shared<ComponentLibrary>(canonical, handle);
    if (!library->m_getClassObject)
        // Not a component; it stays loaded like every other, as its constructors have already run.
        return std::unexpected(
            LoadFailure { ERROR_PROC_NOT_FOUND_HRESULT, canonical + QStringLiteral(": no DllGetClassObject") });
    libraries.insert(canonical, library);
    return library;
}

std::expected<std::shared_ptr<IClassFactory>, HResult> ComponentLibrary::getClassFactory(const Guid& clsid)
{
    std::shared_ptr<void> object;
    HResult result { static_cast<std::uint32_t>(m_getClassObject(&clsid, &IID_IClassFactory, &object)) };
    if (result.failed())
        return std::unexpected(result);
    if (!object)
        return std::unexpected(E_POINTER);
    return std::static_pointer_cast<IClassFactory>(object);
}

std::expected<std::shared_ptr<void>, HResult> ComponentLibrary::createInstance(const Guid& clsid, const Guid& iid)
{
    auto factory = getClassFactory(clsid);
    if (!factory)
        return std::unexpected(factory.error());
    auto object = (*factory)->CreateInstance(iid);
    if (object && !*object)
        return std::unexpected(E_POINTER);
    return object;
}

HResult ComponentLibrary::canUnloadNow()
{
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

QString locateServer(const Guid& clsid, const QString& fileName, const ComponentRegistry& registry)
{
    if (auto record = registry.findClass(clsid); record && *record && QFileInfo((*record)->serverPath).isFile())
        return (*record)->serverPath;
    return programFolder() + u'/' + fileName;
}

std::expected<std::shared_ptr<Control>, LoadFailure> createControl(
    const Guid& clsid, const QString& fileName, const ComponentRegistry& registry)
{
    QString path = locateServer(clsid, fileName, registry);
    auto library = ComponentLibrary::open(path);
    if (!library)
        return std::unexpected(library.error());
    auto control = (*library)->create<Control>(clsid);
    if (!control)
        return std::unexpected(LoadFailure { control.error(), path + QStringLiteral(": class ") + clsid.toString() });
    return *control;
}

} // namespace tv::com
