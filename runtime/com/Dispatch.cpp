/*
 * Calls members of a dispatch object by name: idOfName turns the name into a DISPID, invoke makes
 * the call, and the status codes and out parameters come back as one Result. Events go the other
 * way, by DISPID and without a name lookup. A plain function can also be wrapped as a dispatch
 * object, for instance to serve as an event sink.
 */
#include "Dispatch.h"
#include "DispatchTable.h"

#include <vector>

namespace tv::com {

bool isArgumentError(HResult code)
{
    return code == DISP_E_TYPEMISMATCH || code == DISP_E_OVERFLOW || code == DISP_E_PARAMNOTOPTIONAL
        || code == DISP_E_BADPARAMCOUNT || code == DISP_E_BADVARTYPE;
}

[[nodiscard]] base::Result<DISPID, HResult> idOfName(IDispatch& object, const QString& name)
{
    DISPID id = DISPID_UNKNOWN;
    HResult result = object.GetIDsOfNames(std::span<const QString>(&name, 1), std::span<DISPID>(&id, 1));
    if (result.failed())
        return std::unexpected(result);
    return id;
}

[[nodiscard]] base::Result<Variant, HResult> invoke(
    IDispatch& object, DISPID id, std::uint16_t flags, std::span<Variant> arguments)
{
    Variant result;
    ExceptionInfo exception;
    HResult code = object.Invoke(id, flags, arguments, &result, &exception);
    // The object's own code is preferred, but only if it is a failure; otherwise a failed call
    // would carry a success code as its error.
    if (code == DISP_E_EXCEPTION)
        return std::unexpected(exception.code.failed() ? exception.code : DISP_E_EXCEPTION);
    if (code.failed())
        return std::unexpected(code);
    return result;
}

[[nodiscard]] base::Result<Variant, HResult> getProperty(IDispatch& object, const QString& name)
{
    return invoke(object, TV_TRY(idOfName(object, name)), DISPATCH_PROPERTYGET);
}

HResult putProperty(IDispatch& object, const QString& name, Variant value)
{
    auto id = idOfName(object, name);
    if (!id)
        return id.error();
    // The span points at the by-value parameter, which lives until Invoke returns.
    auto result = invoke(object, *id, DISPATCH_PROPERTYPUT, std::span<Variant>(&value, 1));
    return result ? S_OK : result.error();
}

[[nodiscard]] base::Result<Variant, HResult> callMethod(
    IDispatch& object, const QString& name, std::span<Variant> arguments)
{
    return invoke(object, TV_TRY(idOfName(object, name)), DISPATCH_METHOD, arguments);
}

// Having no listener is success. The sink gets references to the caller's values, so what a
// handler assigns is seen by the caller afterwards.
HResult raiseEvent(IDispatch* sink, DISPID id, std::span<Variant> values)
{
    if (!sink)
        return S_OK;
    std::vector<Variant> references;
    references.reserve(values.size());
    for (Variant& value : values)
        references.push_back(Variant::byRef(value));
    return sink->Invoke(id, DISPATCH_METHOD, references, nullptr, nullptr);
}

namespace {

    // Reachable by DISPID only, since no name resolves.
    class FunctionDispatch final : public IDispatch {
    public:
        explicit FunctionDispatch(InvokeFunction function)
            : m_function(std::move(function))
        {
        }

        // Fills just as many ids as both spans hold, and fails even for an empty list.
        HResult GetIDsOfNames(std::span<const QString> names, std::span<DISPID> ids) override
        {
            for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
                ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }

        HResult Invoke(
            DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result, ExceptionInfo*) override
        {
            // An empty std::function would throw when called, so it answers as having no members.
            return m_function ? m_function(id, flags, arguments, result) : DISP_E_MEMBERNOTFOUND;
        }

    private:
        InvokeFunction m_function;
    };

} // namespace

DispatchPtr makeFunctionDispatch(InvokeFunction function)
{
    return std::make_shared<FunctionDispatch>(std::move(function));
}

} // namespace tv::com
