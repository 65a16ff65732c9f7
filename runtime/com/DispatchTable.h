// A class's dispatch interface declared as a table: one row per member with its name, DISPID and
// the getter, let, set-by-reference or method functions it has. The table does the dispatcher's
// checks (member, access, argument count, omitted required arguments) and the error wrapping
// described in Dispatch.h; the functions only do the member's work.
//
//   static const DispatchTable<Pane> table {
//       DispatchTable<Pane>::property(u"Moveable"_s, 0x68030001, getMoveable, letMoveable),
//       DispatchTable<Pane>::method(u"PaintPicture"_s, 0x60030043, 3, 7, paintPicture),
//   };
//
// Methods receive exactly maxArguments values: those given, then Missing for omitted ones.
#pragma once

#include "Dispatch.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

namespace tv::com {

// The codes that describe a bad argument; Invoke returns these directly instead of wrapping them.
bool isArgumentError(HResult code);

template<class Self> class DispatchTable {
public:
    using Result = base::Result<Variant, HResult>;
    using Getter = std::function<Result(Self&)>;
    using Setter = std::function<HResult(Self&, const Variant&)>;
    using Method = std::function<Result(Self&, std::span<Variant>)>;

    struct Member {
        QString name;
        DISPID id { DISPID_UNKNOWN };
        Getter get;
        Setter let;
        Setter setRef;
        Method call;
        int requiredArguments { 0 };
        int maxArguments { 0 };
    };

    static Member property(QString name, DISPID id, Getter get, Setter let = {}, Setter setRef = {})
    {
        return Member { std::move(name), id, std::move(get), std::move(let), std::move(setRef), {}, 0, 0 };
    }
    static Member method(QString name, DISPID id, int requiredArguments, int maxArguments, Method call)
    {
        return Member { std::move(name), id, {}, {}, {}, std::move(call), requiredArguments, maxArguments };
    }

    DispatchTable(std::initializer_list<Member> members)
        : m_members(members)
    {
    }
    explicit DispatchTable(std::vector<Member> members)
        : m_members(std::move(members))
    {
    }

    std::span<const Member> members() const { return m_members; }

    const Member* find(DISPID id) const
    {
        for (const Member& member : m_members)
            if (member.id == id)
                return &member;
        return nullptr;
    }

    const Member* find(QStringView name) const
    {
        for (const Member& member : m_members)
            if (member.name.compare(name, Qt::CaseInsensitive) == 0)
                return &member;
        return nullptr;
    }

    HResult idsOfNames(std::span<const QString> names, std::span<DISPID> ids) const
    {
        if (ids.size() < names.size())
            return E_INVALIDARG;
        HResult result = S_OK;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Member* member = find(QStringView(names[i]));
            ids[i] = member ? member->id : DISPID_UNKNOWN;
            if (!member)
                result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }

    HResult invoke(Self& self, DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result,
        ExceptionInfo* exception) const
    {
        const Member* member = find(id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;

        auto fail = [&](HResult code) {
            if (isArgumentError(code))
                return code;
            if (exception)
                *exception = ExceptionInfo { code, member->name, code.toString() };
            return DISP_E_EXCEPTION;
        };

        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            const Setter& setter = (flags & DISPATCH_PROPERTYPUTREF) ? member->setRef : member->let;
            if (!setter)
                return DISP_E_MEMBERNOTFOUND;
            if (arguments.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            if (arguments[0].isMissing())
                return DISP_E_PARAMNOTOPTIONAL;
            HResult code = setter(self, arguments[0].value());
            return code.failed() ? fail(code) : S_OK;
        }

        Result value;
        if ((flags & DISPATCH_METHOD) && member->call) {
            int given = static_cast<int>(arguments.size());
            if (given > member->maxArguments || given < member->requiredArguments)
                return DISP_E_BADPARAMCOUNT;
            for (int i = 0; i < member->requiredArguments; ++i)
                if (arguments[static_cast<std::size_t>(i)].isMissing())
                    return DISP_E_PARAMNOTOPTIONAL;
            std::vector<Variant> padded(arguments.begin(), arguments.end());
            padded.resize(static_cast<std::size_t>(member->maxArguments), Variant::missing());
            value = member->call(self, padded);
        } else if ((flags & DISPATCH_PROPERTYGET) && member->get) {
            if (!arguments.empty())
                return DISP_E_BADPARAMCOUNT;
            value = member->get(self);
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!value)
            return fail(value.error());
        if (result)
            *result = std::move(*value);
        return S_OK;
    }

private:
    std::vector<Member> m_members;
};

// IDispatch implemented by a table: derive from TableDispatch<Self> and return the class's table.
template<class Self> class TableDispatch : public IDispatch {
public:
    HResult GetIDsOfNames(std::span<const QString> names, std::span<DISPID> ids) override
    {
        return dispatchTable().idsOfNames(names, ids);
    }
    HResult Invoke(DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result,
        ExceptionInfo* exception) override
    {
        return dispatchTable().invoke(static_cast<Self&>(*this), id, flags, arguments, result, exception);
    }

protected:
    virtual const DispatchTable<Self>& dispatchTable() const = 0;
};

} // namespace tv::com
