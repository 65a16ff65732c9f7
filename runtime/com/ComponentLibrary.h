// The host side of a component file: dlopen (RTLD_NOW | RTLD_LOCAL), its four exports, and the
// objects it makes. A file is opened once per process and stays loaded to the end: objects, and
// Qt's records of their classes, may outlive every pointer the host holds, so unloading code
// under them is never safe. Objects created here also keep their library alive.
#pragma once

#include "ClassFactory.h"
#include "ComponentRegistry.h"
#include "Control.h"
#include "Guid.h"
#include "HResult.h"
#include "ServerExports.h"

#include <QString>
#include <expected>
#include <memory>
#include <ostream>

namespace tv::com {

struct LoadFailure {
    HResult code; // CO_E_DLLNOTFOUND, CO_E_ERRORINDLL, ERROR_PROC_NOT_FOUND_HRESULT, REGDB_E_CLASSNOTREG, ...
    QString detail; // the loader's message, the file, the missing export

    QString toString() const;
};
std::ostream& operator<<(std::ostream& out, const LoadFailure& failure);

class ComponentLibrary {
public:
    // The library for path, loading it on first use.
    static std::expected<std::shared_ptr<ComponentLibrary>, LoadFailure> open(const QString& path);

    const QString& path() const { return m_path; }

    std::expected<std::shared_ptr<IClassFactory>, HResult> getClassFactory(const Guid& clsid);
    // An object of class clsid seen as interface I (I::iid).
    template<class I> std::expected<std::shared_ptr<I>, HResult> create(const Guid& clsid)
    {
        auto object = createInstance(clsid, I::iid);
        if (!object)
            return std::unexpected(object.error());
        return std::static_pointer_cast<I>(*object);
    }
    std::expected<std::shared_ptr<void>, HResult> createInstance(const Guid& clsid, const Guid& iid);

    HResult canUnloadNow();
    HResult registerServer();
    HResult unregisterServer();

    ComponentLibrary(QString path, void* handle);
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

private:
    QString m_path;
    void* m_handle;
    DllGetClassObjectFunction m_getClassObject;
    DllCanUnloadNowFunction m_canUnloadNow;
    DllRegisterServerFunction m_registerServer;
    DllUnregisterServerFunction m_unregisterServer;
};

// Where the server of clsid is: the registry's path when the class is registered and its file
// exists, else fileName in the program's folder (QCoreApplication::applicationDirPath, or the
// folder of the running executable without an application object).
QString locateServer(const Guid& clsid, const QString& fileName, const ComponentRegistry& registry);

// locateServer, open, create: the host's one call to make a control of class clsid.
std::expected<std::shared_ptr<Control>, LoadFailure> createControl(
    const Guid& clsid, const QString& fileName, const ComponentRegistry& registry);

} // namespace tv::com
