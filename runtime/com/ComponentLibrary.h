// The host side of a component file: dlopen (RTLD_NOW | RTLD_LOCAL), its four exports, and the
// objects it makes. A file is opened once per process and stays loaded to the end: objects, and
// Qt's records of their classes, may outlive every pointer the host holds, so unloading code
// under them is never safe. Objects created here also keep their library alive.
//
// Loading runs the file's code, so only a file nobody else could have planted is loaded: an
// absolute path to a regular file which, like every folder from it up to the root, is owned by
// the user or root and writable by neither its group nor others. The file loaded is the one
// checked, by its open descriptor.
#pragma once

#include "ClassFactory.h"
#include "ComponentRegistry.h"
#include "Control.h"
#include "Guid.h"
#include "HResult.h"
#include "ServerExports.h"

#include <QString>
#include <QStringList>
#include <expected>
#include <memory>
#include <ostream>
#include <vector>

namespace tv::com {

struct LoadFailure {
    // CO_E_DLLNOTFOUND, CO_E_ERRORINDLL, ERROR_PROC_NOT_FOUND_HRESULT, REGDB_E_CLASSNOTREG,
    // E_ACCESSDENIED (a file refused as untrustworthy), REGDB_E_READREGDB (the registry unreadable), ...
    HResult code;
    QString detail; // the loader's message, the file, the missing export; for a registry entry its file and class

    QString toString() const;
};
std::ostream& operator<<(std::ostream& out, const LoadFailure& failure);

class ComponentLibrary {
public:
    // The library for path, loading it on first use once the file passes the checks above.
    [[nodiscard]] static base::Result<std::shared_ptr<ComponentLibrary>, LoadFailure> open(const QString& path);

    const QString& path() const { return m_path; }

    [[nodiscard]] base::Result<std::shared_ptr<IClassFactory>, HResult> getClassFactory(const Guid& clsid);
    // An object of class clsid seen as interface I (I::iid).
    template<class I> base::Result<std::shared_ptr<I>, HResult> create(const Guid& clsid)
    {
        return std::static_pointer_cast<I>(TV_TRY(createInstance(clsid, I::iid)));
    }
    [[nodiscard]] base::Result<std::shared_ptr<void>, HResult> createInstance(const Guid& clsid, const Guid& iid);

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

// The program's own copies of fileName, in the order they are tried: beside the program
// (QCoreApplication::applicationDirPath, or the folder of the running executable without an
// application object), then in an installed program's private library folder, ../lib/tonvale
// (and ../<libdir>/tonvale where the installation's library folder is another).
QStringList programCopies(const QString& fileName);

// Where the server of clsid is: the registry's path when the class is registered under an
// absolute path and its file exists, else the first of programCopies that exists (the first one
// when none does).
QString locateServer(const Guid& clsid, const QString& fileName, const ComponentRegistry& registry);

// The host's one call to make a control of class clsid: the registry's entry first, then the
// program's own copies. Each place that fails is printed on standard error, naming the registry
// file, the entry and the reason, and added to passedOver when given, so a host can show it even
// when a later place served. Fails with the first reason when no place serves.
[[nodiscard]] base::Result<std::shared_ptr<Control>, LoadFailure> createControl(const Guid& clsid,
    const QString& fileName, const ComponentRegistry& registry, std::vector<LoadFailure>* passedOver = nullptr);

} // namespace tv::com
