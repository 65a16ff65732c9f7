// TV_TRY: the value passes through, an error returns at once from the enclosing function (also
// converted to a wider error type, also from a lambda), the expression is evaluated once and a
// value that can only be moved is moved out.
#include "base/Result.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using tv::base::Result;

// Bad is 1, so its conversion to Wide below gives code 101, which tells a converted error apart
// from a raw one.
enum class Narrow { Bad = 1 };
struct Wide {
    int code;
    // Not explicit, so a Narrow error can turn into a Wide one where TV_TRY returns from a
    // function with the wider error type.
    Wide(Narrow n)
        : code(static_cast<int>(n) + 100)
    {
    }
};

// Counts the calls of half; a macro that expanded its expression twice would show up here as a
// doubled count.
int evaluations = 0;

[[nodiscard]] Result<int, Narrow> half(int n)
{
    ++evaluations;
    if (n % 2)
        return std::unexpected(Narrow::Bad);
    return n / 2;
}

[[nodiscard]] Result<void, Narrow> check(bool good)
{
    if (!good)
        return std::unexpected(Narrow::Bad);
    return {};
}

[[nodiscard]] Result<int, Narrow> quarter(int n, bool* reachedEnd)
{
    // For n = 6 this gives 3, then half(3) fails and reachedEnd is left as the caller set it.
    int h = TV_TRY(half(n));
    int q = TV_TRY(half(h));
    *reachedEnd = true;
    return q;
}

[[nodiscard]] Result<std::string, Wide> described(int n, bool good)
{
    // A void result has no value to yield, so TV_TRY stands here as a plain statement.
    TV_TRY(check(good));
    // Here TV_TRY sits inside a larger expression: an error must leave described before to_string
    // runs.
    return std::to_string(TV_TRY(half(n)));
}

[[nodiscard]] Result<std::unique_ptr<int>, Narrow> boxed(int n)
{
    return std::make_unique<int>(n);
}

TEST(Try, PassesValuesAndReturnsTheFirstError)
{
    struct Case {
        int n;
        bool reachesEnd;
        Result<int, Narrow> expected;
        int evaluations;
    } cases[] = {
        { 8, true, 2, 2 },
        { 6, false, std::unexpected(Narrow::Bad), 2 },
        { 7, false, std::unexpected(Narrow::Bad), 1 },
    };
    for (const Case& c : cases) {
        // The counter is global, so it restarts for each case; 7 is odd and stops after one call.
        evaluations = 0;
        bool reachedEnd = false;
        EXPECT_EQ(quarter(c.n, &reachedEnd), c.expected) << c.n;
        EXPECT_EQ(reachedEnd, c.reachesEnd) << c.n;
        EXPECT_EQ(evaluations, c.evaluations) << c.n;
    }
}

TEST(Try, ConvertsTheErrorAndWorksForVoidAndInLambdas)
{
    EXPECT_EQ(described(8, true).value(), "4");
    EXPECT_EQ(described(8, false).error().code, 101);
    EXPECT_EQ(described(3, true).error().code, 101);

    auto lambda = [](int n) -> Result<int, Narrow> { return TV_TRY(half(n)) + 1; };
    EXPECT_EQ(lambda(4), 3);
    EXPECT_EQ(lambda(5), std::unexpected(Narrow::Bad));
}

TEST(Try, MovesAValueThatCannotBeCopied)
{
    auto unboxed = [](int n) -> Result<int, Narrow> {
        // A unique_ptr cannot be copied, so this line compiles only if TV_TRY moves the value out.
        std::unique_ptr<int> box = TV_TRY(boxed(n));
        return *box;
    };
    EXPECT_EQ(unboxed(9), 9);
}

} // namespace
