#include "ServerRegistration.h"

#include <QFile>
#include <dlfcn.h>

namespace tv::com {

QString modulePath(const void* address)
{
    Dl_info info {};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

HResult registerServer(const ServerRegistration& registration, const QString& serverPath, ComponentRegistry registry)
{
    for (ClassRecord record : registration.classes) {
        if (record.serverPath.isEmpty())
            record.serverPath = serverPath;
        if (record.toolboxBitmap.startsWith(u','))
            record.toolboxBitmap.prepend(record.serverPath);
        if (!registry.registerClass(record))
            return SELFREG_E_CLASS;
    }
    if (registration.typeLib) {
        TypeLibRecord record = *registration.typeLib;
        if (record.path.isEmpty())
            record.path = serverPath;
        if (!registry.registerTypeLib(record))
            return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HResult unregisterServer(const ServerRegistration& registration, ComponentRegistry registry)
{
    for (const ClassRecord& record : registration.classes)
        if (!registry.unregisterClass(record.clsid))
            return SELFREG_E_CLASS;
    if (registration.typeLib && !registry.unregisterTypeLib(registration.typeLib->id))
        return SELFREG_E_TYPELIB;
    return S_OK;
}

} // namespace tv::com
