#include "ServerRegistration.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>

namespace tv::com {

QString modulePath(const void* address)
{
    Dl_info info {};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    const QString name = QFile::decodeName(info.dli_fname);
    // A component is loaded by the name of its checked descriptor, which stays open for good.
    if (name.startsWith(QLatin1String("/proc/self/fd/")))
        return QFileInfo(name).symLinkTarget();
    return name;
}

namespace {

    // The exports can hand back only a code; the registry's own words (its file, and the line
    // for a file that is not a registry) go to the error output.
    HResult refused(HResult code, const RegistryError& error)
    {
        std::fprintf(stderr, "tonvale: registry not changed: %s\n", qPrintable(error.toString()));
        return code;
    }

} // namespace

HResult registerServer(const ServerRegistration& registration, const QString& serverPath, ComponentRegistry registry)
{
    for (ClassRecord record : registration.classes) {
        if (record.serverPath.isEmpty())
            record.serverPath = serverPath;
        // This must follow the serverPath default, since it uses the completed path: ",30000" with
        // server "/opt/a.so" becomes "/opt/a.so,30000". A bitmap that does not start with a comma
        // is left alone.
        if (record.toolboxBitmap.startsWith(u','))
            record.toolboxBitmap.prepend(record.serverPath);
        if (auto written = registry.registerClass(record); !written)
            return refused(SELFREG_E_CLASS, written.error());
    }
    if (registration.typeLib) {
        TypeLibRecord record = *registration.typeLib;
        if (record.path.isEmpty())
            record.path = serverPath;
        if (auto written = registry.registerTypeLib(record); !written)
            return refused(SELFREG_E_TYPELIB, written.error());
    }
    return S_OK;
}

HResult unregisterServer(const ServerRegistration& registration, ComponentRegistry registry)
{
    // Removal goes by clsid alone, so the paths in the records play no part and may be blank.
    for (const ClassRecord& record : registration.classes)
        if (auto removed = registry.unregisterClass(record.clsid); !removed)
            return refused(SELFREG_E_CLASS, removed.error());
    if (registration.typeLib)
        if (auto removed = registry.unregisterTypeLib(registration.typeLib->id); !removed)
            return refused(SELFREG_E_TYPELIB, removed.error());
    return S_OK;
}

} // namespace tv::com
