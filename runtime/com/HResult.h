// Result codes of the component layer: a 32-bit value whose top bit marks failure, with the
// platform's names. name() and toString() give "DISP_E_OVERFLOW (0x8002000A)" for logs and tests.
#pragma once

#include "base/Result.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <ostream>

namespace tv::com {

struct HResult {
    std::int32_t value { 0 };

    constexpr HResult() = default;
    constexpr explicit HResult(std::uint32_t bits)
        : value(static_cast<std::int32_t>(bits))
    {
    }

    constexpr bool succeeded() const { return value >= 0; }
    constexpr bool failed() const { return value < 0; }
    constexpr std::uint32_t bits() const { return static_cast<std::uint32_t>(value); }

    // The platform name, or "HRESULT" for codes this layer does not know.
    const char* name() const;
    QString toString() const;

    friend constexpr bool operator==(HResult, HResult) = default;
};

inline constexpr HResult S_OK { 0x00000000u };
inline constexpr HResult S_FALSE { 0x00000001u };
inline constexpr HResult E_NOTIMPL { 0x80004001u };
inline constexpr HResult E_NOINTERFACE { 0x80004002u };
inline constexpr HResult E_POINTER { 0x80004003u };
inline constexpr HResult E_ABORT { 0x80004004u };
inline constexpr HResult E_FAIL { 0x80004005u };
inline constexpr HResult E_UNEXPECTED { 0x8000FFFFu };
inline constexpr HResult E_ACCESSDENIED { 0x80070005u };
inline constexpr HResult E_OUTOFMEMORY { 0x8007000Eu };
inline constexpr HResult E_INVALIDARG { 0x80070057u };
inline constexpr HResult CLASS_E_NOAGGREGATION { 0x80040110u };
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE { 0x80040111u };
inline constexpr HResult REGDB_E_CLASSNOTREG { 0x80040154u };
inline constexpr HResult REGDB_E_WRITEREGDB { 0x80040151u };
inline constexpr HResult REGDB_E_READREGDB { 0x80040150u };
inline constexpr HResult CO_E_DLLNOTFOUND { 0x800401F8u };
inline constexpr HResult CO_E_ERRORINDLL { 0x800401F9u };
inline constexpr HResult CO_E_CLASSSTRING { 0x800401F3u };
inline constexpr HResult SELFREG_E_TYPELIB { 0x80040200u };
inline constexpr HResult SELFREG_E_CLASS { 0x80040201u };
inline constexpr HResult ERROR_FILE_NOT_FOUND_HRESULT { 0x80070002u };
inline constexpr HResult ERROR_PROC_NOT_FOUND_HRESULT { 0x8007007Fu };
inline constexpr HResult DISP_E_UNKNOWNINTERFACE { 0x80020001u };
inline constexpr HResult DISP_E_MEMBERNOTFOUND { 0x80020003u };
inline constexpr HResult DISP_E_PARAMNOTFOUND { 0x80020004u };
inline constexpr HResult DISP_E_TYPEMISMATCH { 0x80020005u };
inline constexpr HResult DISP_E_UNKNOWNNAME { 0x80020006u };
inline constexpr HResult DISP_E_NONAMEDARGS { 0x80020007u };
inline constexpr HResult DISP_E_BADVARTYPE { 0x80020008u };
inline constexpr HResult DISP_E_EXCEPTION { 0x80020009u };
inline constexpr HResult DISP_E_OVERFLOW { 0x8002000Au };
inline constexpr HResult DISP_E_BADINDEX { 0x8002000Bu };
inline constexpr HResult DISP_E_BADPARAMCOUNT { 0x8002000Eu };
inline constexpr HResult DISP_E_PARAMNOTOPTIONAL { 0x8002000Fu };

// GoogleTest and stream output print the name and number.
std::ostream& operator<<(std::ostream& out, HResult result);

} // namespace tv::com
