#include "HResult.h"

#include <array>
#include <utility>

namespace tv::com {

namespace {

    constexpr std::array<std::pair<HResult, const char*>, 35> names { {
        { S_OK, "S_OK" },
        { S_FALSE, "S_FALSE" },
        { E_NOTIMPL, "E_NOTIMPL" },
        { E_NOINTERFACE, "E_NOINTERFACE" },
        { E_POINTER, "E_POINTER" },
        { E_ABORT, "E_ABORT" },
        { E_FAIL, "E_FAIL" },
        { E_UNEXPECTED, "E_UNEXPECTED" },
        { E_ACCESSDENIED, "E_ACCESSDENIED" },
        { E_OUTOFMEMORY, "E_OUTOFMEMORY" },
        { E_INVALIDARG, "E_INVALIDARG" },
        { CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION" },
        { CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE" },
        { REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG" },
        { REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB" },
        { REGDB_E_READREGDB, "REGDB_E_READREGDB" },
        { CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND" },
        { CO_E_ERRORINDLL, "CO_E_ERRORINDLL" },
        { CO_E_CLASSSTRING, "CO_E_CLASSSTRING" },
        { SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB" },
        { SELFREG_E_CLASS, "SELFREG_E_CLASS" },
        { ERROR_FILE_NOT_FOUND_HRESULT, "ERROR_FILE_NOT_FOUND" },
        { ERROR_PROC_NOT_FOUND_HRESULT, "ERROR_PROC_NOT_FOUND" },
        { DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE" },
        { DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND" },
        { DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND" },
        { DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH" },
        { DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME" },
        { DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS" },
        { DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE" },
        { DISP_E_EXCEPTION, "DISP_E_EXCEPTION" },
        { DISP_E_OVERFLOW, "DISP_E_OVERFLOW" },
        { DISP_E_BADINDEX, "DISP_E_BADINDEX" },
        { DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT" },
        { DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL" },
    } };

} // namespace

const char* HResult::name() const
{
    for (const auto& [code, text] : names)
        if (code == *this)
            return text;
    return "HRESULT";
}

QString HResult::toString() const
{
    QString hex = QStringLiteral("%1").arg(bits(), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 (0x%2)").arg(QLatin1String(name()), hex);
}

std::ostream& operator<<(std::ostream& out, HResult result)
{
    return out << result.toString().toStdString();
}

} // namespace tv::com
