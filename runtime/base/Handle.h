// Handle<Tag>: a small integer that names one kind of thing (a window, a hot key, a device), so
// that two kinds cannot be passed for each other. 0 is "no handle". Construction from a number
// is explicit; value() gives the number back where the platform wants it.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tv::base {

template<class Tag, class Value = std::int32_t> class Handle {
public:
    using ValueType = Value;

    constexpr Handle() = default;
    constexpr explicit Handle(Value value)
        : m_value(value)
    {
    }

    constexpr Value value() const { return m_value; }
    constexpr explicit operator bool() const { return m_value != 0; }

    friend constexpr auto operator<=>(Handle, Handle) = default;
    friend std::ostream& operator<<(std::ostream& out, Handle handle) { return out << handle.m_value; }

private:
    Value m_value { 0 };
};

} // namespace tv::base

template<class Tag, class Value> struct std::hash<tv::base::Handle<Tag, Value>> {
    std::size_t operator()(tv::base::Handle<Tag, Value> handle) const noexcept
    {
        return std::hash<Value> {}(handle.value());
    }
};
