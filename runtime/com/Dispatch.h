// Late binding: IDispatch calls a member by its dispatch id (DISPID) with a list of Variant
// arguments, in call order (first argument first). For a property put the list holds exactly the
// new value. A reference Variant (Variant::byRef) in the list is a by-reference argument.
//
// Failures come back by value. The dispatcher's own checks and argument conversion failures are
// the result itself (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTOPTIONAL,
// DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW); any other failure of the member is DISP_E_EXCEPTION with
// the member's own error in ExceptionInfo::code (for a forwarded call, the inner call's error).
#pragma once

#include "HResult.h"
#include "Unknown.h"
#include "Variant.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>

namespace tv::com {

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

inline constexpr Guid IID_IDispatch { 0x00020400, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

struct ExceptionInfo {
    HResult code; // the error that the member (or the call it forwarded) failed with
    QString source; // the member's name
    QString description;
};

class IDispatch : public virtual Unknown {
public:
    static constexpr Guid iid = IID_IDispatch;

    // Ids of members by name, matched without regard to case; DISP_E_UNKNOWNNAME and
    // DISPID_UNKNOWN for a name that is not a member.
    virtual HResult GetIDsOfNames(std::span<const QString> names, std::span<DISPID> ids) = 0;

    // result and exception may be null when the caller does not want them.
    virtual HResult Invoke(
        DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result, ExceptionInfo* exception)
        = 0;

    std::shared_ptr<void> QueryInterface(const Guid& iid) override;
};

// Caller-side helpers. Their error is the effective one: the member's own error for
// DISP_E_EXCEPTION, the dispatcher's result otherwise.
[[nodiscard]] base::Result<DISPID, HResult> idOfName(IDispatch& object, const QString& name);
[[nodiscard]] base::Result<Variant, HResult> invoke(
    IDispatch& object, DISPID id, std::uint16_t flags, std::span<Variant> arguments = {});
[[nodiscard]] base::Result<Variant, HResult> getProperty(IDispatch& object, const QString& name);
HResult putProperty(IDispatch& object, const QString& name, Variant value);
[[nodiscard]] base::Result<Variant, HResult> callMethod(
    IDispatch& object, const QString& name, std::span<Variant> arguments = {});

// Raises an event on a host's sink: each value is passed by reference, so after the call the
// span holds what the host's handler left in it. A null sink is no error (nobody listens).
HResult raiseEvent(IDispatch* sink, DISPID id, std::span<Variant> values = {});

// An event sink (or any dispatch object) made of one function that receives every Invoke.
using InvokeFunction
    = std::function<HResult(DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result)>;
DispatchPtr makeFunctionDispatch(InvokeFunction function);

} // namespace tv::com
