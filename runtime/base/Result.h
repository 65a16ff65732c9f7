// The one result type: a value or an error value, and TV_TRY to pass an error on unchanged.
#pragma once

#include <expected>
#include <utility>

namespace tv::base {

template<class T, class E> using Result = std::expected<T, E>;

} // namespace tv::base

// TV_TRY(expr) evaluates a Result; on an error it returns that error from the enclosing function
// (whose error type must be constructible from it), otherwise it yields the value (nothing for
// Result<void, E>). A statement expression, which g++ and clang both offer; __extension__ keeps
// -Wpedantic quiet about it.
#define TV_TRY(...)                                                                                                    \
    __extension__({                                                                                                    \
        auto&& tvTryResult_ = (__VA_ARGS__);                                                                           \
        if (!tvTryResult_) [[unlikely]]                                                                                \
            return ::std::unexpected(std::move(tvTryResult_).error());                                                 \
        *std::move(tvTryResult_);                                                                                      \
    })
