// The root of every component object. Objects are owned through std::shared_ptr (create them with
// std::make_shared); QueryInterface hands out another interface of the same object that shares
// its ownership, or null when the object does not implement it. Interfaces derive virtually from
// Unknown and name themselves with a static `iid`.
#pragma once

#include "Guid.h"

#include <memory>

namespace tv::com {

inline constexpr Guid IID_IUnknown { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

class Unknown : public std::enable_shared_from_this<Unknown> {
public:
    static constexpr Guid iid = IID_IUnknown;

    virtual ~Unknown();

    // Implementations answer the ids they support with share<I>() and pass the rest to their base;
    // Unknown itself answers IID_IUnknown.
    virtual std::shared_ptr<void> QueryInterface(const Guid& iid);

    template<class I> std::shared_ptr<I> query() { return std::static_pointer_cast<I>(QueryInterface(I::iid)); }

protected:
    // This object seen as interface I, sharing ownership; null when the object is not owned by a
    // shared_ptr (so a stack or member object never hands out a dangling pointer).
    template<class I> std::shared_ptr<void> share(I* self)
    {
        auto owner = weak_from_this().lock();
        if (!owner)
            return nullptr;
        return std::shared_ptr<void>(owner, static_cast<void*>(self));
    }
};

// queryInterface on any shared pointer: null in, null out.
template<class I, class T> std::shared_ptr<I> queryInterface(const std::shared_ptr<T>& object)
{
    if (!object)
        return nullptr;
    return std::static_pointer_cast<I>(static_cast<Unknown&>(*object).QueryInterface(I::iid));
}

} // namespace tv::com
