// The four entry points of a component file (a shared object loaded with dlopen), with C linkage
// so the host finds them by name. A component defines all four; HRESULTs travel as their 32-bit
// value. DllGetClassObject stores the class factory (seen as interface iid) in *object.
#pragma once

#include "Guid.h"

#include <cstdint>
#include <memory>

#define TONVALE_COM_EXPORT extern "C" __attribute__((visibility("default")))

TONVALE_COM_EXPORT std::int32_t DllGetClassObject(
    const tv::com::Guid* clsid, const tv::com::Guid* iid, std::shared_ptr<void>* object);
TONVALE_COM_EXPORT std::int32_t DllCanUnloadNow();
TONVALE_COM_EXPORT std::int32_t DllRegisterServer();
TONVALE_COM_EXPORT std::int32_t DllUnregisterServer();

namespace tv::com {

using DllGetClassObjectFunction = std::int32_t (*)(const Guid*, const Guid*, std::shared_ptr<void>*);
using DllCanUnloadNowFunction = std::int32_t (*)();
using DllRegisterServerFunction = std::int32_t (*)();
using DllUnregisterServerFunction = std::int32_t (*)();

} // namespace tv::com
