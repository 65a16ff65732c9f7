// A class factory makes the objects of one class; a component hands it out for a class id.
#pragma once

#include "HResult.h"
#include "Unknown.h"

#include <expected>
#include <functional>
#include <memory>

namespace tv::com {

inline constexpr Guid IID_IClassFactory { 0x00000001, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

class IClassFactory : public virtual Unknown {
public:
    static constexpr Guid iid = IID_IClassFactory;

    // A new object seen as interface iid; E_NOINTERFACE when it does not implement it.
    [[nodiscard]] virtual base::Result<std::shared_ptr<void>, HResult> CreateInstance(const Guid& iid) = 0;

    template<class I> base::Result<std::shared_ptr<I>, HResult> create()
    {
        return std::static_pointer_cast<I>(TV_TRY(CreateInstance(I::iid)));
    }

    std::shared_ptr<void> QueryInterface(const Guid& iid) override;
};

// A factory whose objects come from a function (typically std::make_shared<MyClass>).
using CreateFunction = std::function<std::shared_ptr<Unknown>()>;
std::shared_ptr<IClassFactory> makeClassFactory(CreateFunction create);

} // namespace tv::com
