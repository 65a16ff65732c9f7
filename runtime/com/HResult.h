// Result codes of the component layer: a 32-bit value whose top bit marks failure, with the
// platform's names. name() and toString() give "DISP_E_OVERFLOW (0x8002000A)" for logs and tests.
#pragma once

#include "base/Result.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <ostream>

namespace tv::com {

// Carries a success or failure code by value, so callers test what a call returned. The bits are
// kept in a signed integer, which makes the sign the failure test, and bits() hands them back
// unsigned. TV_COM_HRESULTS is the one list of named codes: this header expands it into constants,
// and its third column holds the text to print. The nodiscard mark on the type makes a compiler
// warn where a returned HResult is ignored, even if the function itself carries no such mark.
struct [[nodiscard]] HResult {
    // Signed so that the top bit becomes the sign: the bits 0x8002000A are held here as
    // -2147352566.
    std::int32_t value { 0 };

    // A default-constructed code equals S_OK, so a result variable that no branch sets reads as
    // success.
    constexpr HResult() = default;
    // Takes the bits unsigned, since failure codes such as 0x80004005 are too large for a positive
    // int32; the cast keeps the full 32 bits. Being explicit, it stops a plain number from turning
    // into a code unnoticed.
    constexpr explicit HResult(std::uint32_t bits)
        : value(static_cast<std::int32_t>(bits))
    {
    }

    // Tests the sign, not equality with S_OK, so S_FALSE (1) counts as success too.
    constexpr bool succeeded() const { return value >= 0; }
    constexpr bool failed() const { return value < 0; }
    // Undoes the constructor's cast: E_FAIL gives 0x80004005 again, not a negative number.
    constexpr std::uint32_t bits() const { return static_cast<std::uint32_t>(value); }

    // The platform name, or "HRESULT" for codes this layer does not know.
    const char* name() const;
    // DispatchTable::invoke puts this text into ExceptionInfo::description, so it can reach a
    // caller as well as a log.
    QString toString() const;

    // Compares the whole code, so S_OK and S_FALSE differ although both succeed; use succeeded()
    // when any success will do.
    friend constexpr bool operator==(HResult, HResult) = default;
};

// The codes this layer names, printed as listed.
#define TV_COM_HRESULTS(X)                                                                                             \
    X(S_OK, 0x00000000u, "S_OK")                                                                                       \
    X(S_FALSE, 0x00000001u, "S_FALSE")                                                                                 \
    X(E_NOTIMPL, 0x80004001u, "E_NOTIMPL")                                                                             \
    X(E_NOINTERFACE, 0x80004002u, "E_NOINTERFACE")                                                                     \
    X(E_POINTER, 0x80004003u, "E_POINTER")                                                                             \
    X(E_ABORT, 0x80004004u, "E_ABORT")                                                                                 \
    X(E_FAIL, 0x80004005u, "E_FAIL")                                                                                   \
    X(E_UNEXPECTED, 0x8000FFFFu, "E_UNEXPECTED")                                                                       \
    X(E_ACCESSDENIED, 0x80070005u, "E_ACCESSDENIED")                                                                   \
    X(E_OUTOFMEMORY, 0x8007000Eu, "E_OUTOFMEMORY")                                                                     \
    X(E_INVALIDARG, 0x80070057u, "E_INVALIDARG")                                                                       \
    X(CLASS_E_NOAGGREGATION, 0x80040110u, "CLASS_E_NOAGGREGATION")                                                     \
    X(CLASS_E_CLASSNOTAVAILABLE, 0x80040111u, "CLASS_E_CLASSNOTAVAILABLE")                                             \
    X(REGDB_E_CLASSNOTREG, 0x80040154u, "REGDB_E_CLASSNOTREG")                                                         \
    X(REGDB_E_WRITEREGDB, 0x80040151u, "REGDB_E_WRITEREGDB")                                                           \
    X(REGDB_E_READREGDB, 0x80040150u, "REGDB_E_READREGDB")                                                             \
    X(CO_E_DLLNOTFOUND, 0x800401F8u, "CO_E_DLLNOTFOUND")                                                               \
    X(CO_E_ERRORINDLL, 0x800401F9u, "CO_E_ERRORINDLL")                                                                 \
    X(CO_E_CLASSSTRING, 0x800401F3u, "CO_E_CLASSSTRING")                                                               \
    X(SELFREG_E_TYPELIB, 0x80040200u, "SELFREG_E_TYPELIB")                                                             \
    X(SELFREG_E_CLASS, 0x80040201u, "SELFREG_E_CLASS")                                                                 \
    X(ERROR_FILE_NOT_FOUND_HRESULT, 0x80070002u, "ERROR_FILE_NOT_FOUND")                                               \
    X(ERROR_PROC_NOT_FOUND_HRESULT, 0x8007007Fu, "ERROR_PROC_NOT_FOUND")                                               \
    X(DISP_E_UNKNOWNINTERFACE, 0x80020001u, "DISP_E_UNKNOWNINTERFACE")                                                 \
    X(DISP_E_MEMBERNOTFOUND, 0x80020003u, "DISP_E_MEMBERNOTFOUND")                                                     \
    X(DISP_E_PARAMNOTFOUND, 0x80020004u, "DISP_E_PARAMNOTFOUND")                                                       \
    X(DISP_E_TYPEMISMATCH, 0x80020005u, "DISP_E_TYPEMISMATCH")                                                         \
    X(DISP_E_UNKNOWNNAME, 0x80020006u, "DISP_E_UNKNOWNNAME")                                                           \
    X(DISP_E_NONAMEDARGS, 0x80020007u, "DISP_E_NONAMEDARGS")                                                           \
    X(DISP_E_BADVARTYPE, 0x80020008u, "DISP_E_BADVARTYPE")                                                             \
    X(DISP_E_EXCEPTION, 0x80020009u, "DISP_E_EXCEPTION")                                                               \
    X(DISP_E_OVERFLOW, 0x8002000Au, "DISP_E_OVERFLOW")                                                                 \
    X(DISP_E_BADINDEX, 0x8002000Bu, "DISP_E_BADINDEX")                                                                 \
    X(DISP_E_BADPARAMCOUNT, 0x8002000Eu, "DISP_E_BADPARAMCOUNT")                                                       \
    X(DISP_E_PARAMNOTOPTIONAL, 0x8002000Fu, "DISP_E_PARAMNOTOPTIONAL")

// Turns one row into a constant: the first column is the identifier, the second its bits, and the
// third goes unused here. The two names can differ, as with ERROR_FILE_NOT_FOUND_HRESULT, which
// prints as ERROR_FILE_NOT_FOUND. Because the constant is inline, source files that include this
// header share one definition.
#define TV_COM_HRESULT_CONSTANT_(id, bits, name) inline constexpr HResult id { bits };
// A row added to the list becomes a constant here with no further edit. The helper macro is
// removed afterwards, but the list macro stays defined for other expansions.
TV_COM_HRESULTS(TV_COM_HRESULT_CONSTANT_)
#undef TV_COM_HRESULT_CONSTANT_

// GoogleTest and stream output print the name and number.
std::ostream& operator<<(std::ostream& out, HResult result);

} // namespace tv::com
