// What a component's DllRegisterServer / DllUnregisterServer pass on: the classes and the type
// library a component file serves. The exports only describe; these functions do the work.
#pragma once

#include "ComponentRegistry.h"
#include "HResult.h"

#include <QString>
#include <optional>
#include <vector>

namespace tv::com {

struct ServerRegistration {
    // serverPath may be left empty and toolboxBitmap given as ",30000": registerServer puts the
    // server's path in front.
    std::vector<ClassRecord> classes;
    std::optional<TypeLibRecord> typeLib; // likewise path
};

// The path of the loaded file (program or shared object) that holds address, for a component
// to name itself: modulePath(reinterpret_cast<const void*>(&DllRegisterServer)).
QString modulePath(const void* address);

// Writes every record, with serverPath as the server and type library path where a record leaves
// it empty. SELFREG_E_CLASS / SELFREG_E_TYPELIB when the registry cannot be written.
HResult registerServer(const ServerRegistration& registration, const QString& serverPath,
    ComponentRegistry registry = ComponentRegistry());
// Removes exactly the records of registration.
HResult unregisterServer(const ServerRegistration& registration, ComponentRegistry registry = ComponentRegistry());

} // namespace tv::com
