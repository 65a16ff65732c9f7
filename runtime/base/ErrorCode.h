// Error codes as values with a printable name and number. A layer writes its codes once, as an
// X-macro list of (enumerator, number, printed name, sentence for the user), and
// TV_DEFINE_ERROR turns the list into an enum class, its name table, toString() ("NAME (NUMBER)")
// and operator<<, so GoogleTest and logs print "MCIERR_FILE_NOT_FOUND (275)" and not a bare byte.
#pragma once

// Qt's moc reads this header on its way to a Q_OBJECT class and cannot parse <concepts> when that
// is the first standard header it meets.
#include <cstddef>

#include <concepts>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tv::base {

struct ErrorEntry {
    std::int64_t number;
    std::string_view name;
    std::string_view text;
};

// Everything known about one error type: its entries and what a number outside them prints as.
struct ErrorDomain {
    std::string_view unknownName;
    std::string_view unknownText;
    std::span<const ErrorEntry> entries;
};

// An enum made by TV_DEFINE_ERROR; errorDomain() is found next to the enum by argument lookup.
template<class E>
concept ErrorCode = std::is_enum_v<E> && requires(E error)
{
    {
        errorDomain(error)
        } -> std::same_as<const ErrorDomain&>;
};

template<ErrorCode E> constexpr std::underlying_type_t<E> number(E error)
{
    return std::to_underlying(error);
}

// The entry's position in the domain's entries, or their count for a number that is none of them.
// An index rather than a pointer: g++ does not take a pointer's comparison with null as constant
// under -fsanitize=undefined.
template<ErrorCode E> constexpr std::size_t indexOf(E error)
{
    const std::span<const ErrorEntry> entries = errorDomain(error).entries;
    std::size_t i = 0;
    while (i < entries.size() && entries[i].number != static_cast<std::int64_t>(number(error)))
        ++i;
    return i;
}

// False for a number cast into the enum that is none of its codes.
template<ErrorCode E> constexpr bool isKnown(E error)
{
    return indexOf(error) < errorDomain(error).entries.size();
}

template<ErrorCode E> constexpr std::string_view name(E error)
{
    const ErrorDomain& domain = errorDomain(error);
    const std::size_t i = indexOf(error);
    return i < domain.entries.size() ? domain.entries[i].name : domain.unknownName;
}

// The sentence for the user.
template<ErrorCode E> constexpr std::string_view text(E error)
{
    const ErrorDomain& domain = errorDomain(error);
    const std::size_t i = indexOf(error);
    return i < domain.entries.size() ? domain.entries[i].text : domain.unknownText;
}

// Every number at most once, so that a number names one code.
constexpr bool hasUniqueNumbers(std::span<const ErrorEntry> entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].number == entries[j].number)
                return false;
    return true;
}

// "NAME (NUMBER)"
template<ErrorCode E> std::string toString(E error)
{
    return std::string(name(error)) + " (" + std::to_string(number(error)) + ")";
}

} // namespace tv::base

#define TV_ERROR_ENUMERATOR_(id, number, name, text) id = number,
#define TV_ERROR_ENTRY_(id, number, name, text) ::tv::base::ErrorEntry { number, name, text },

// Defines, in the current namespace, `enum class Type : Underlying` from LIST and its table; a
// list that gives one number to two codes does not compile.
// toString and operator<< are declared beside the enum so that argument lookup finds them from
// any namespace.
#define TV_DEFINE_ERROR(Type, Underlying, LIST, unknownName, unknownText)                                              \
    enum class [[nodiscard]] Type : Underlying { LIST(TV_ERROR_ENUMERATOR_) };                                         \
    inline constexpr ::tv::base::ErrorEntry Type##Entries_[] = { LIST(TV_ERROR_ENTRY_) };                              \
    static_assert(::tv::base::hasUniqueNumbers(Type##Entries_), #Type " gives a number to two codes");                 \
    inline constexpr ::tv::base::ErrorDomain Type##Domain_ { unknownName, unknownText, Type##Entries_ };               \
    constexpr const ::tv::base::ErrorDomain& errorDomain(Type)                                                         \
    {                                                                                                                  \
        return Type##Domain_;                                                                                          \
    }                                                                                                                  \
    inline std::string toString(Type error)                                                                            \
    {                                                                                                                  \
        return ::tv::base::toString(error);                                                                            \
    }                                                                                                                  \
    inline std::ostream& operator<<(std::ostream& out, Type error)                                                     \
    {                                                                                                                  \
        return out << ::tv::base::toString(error);                                                                     \
    }
