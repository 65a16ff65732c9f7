// Error codes made from a list: numbers as listed, names and sentences from the table, a number
// outside the list printed with the type's own fallback name, and stream output for GoogleTest.
#include "base/ErrorCode.h"

#include <gtest/gtest.h>
#include <sstream>

namespace sample {

// The two lists are expanded by TV_DEFINE_ERROR into the error types SampleError and
// NegativeError, and the rest checks what that expansion gives. The compile-time assertions prove
// that numbers and names can be used in constant expressions, while the tests go through the
// printed and streamed forms at run time. toString is called without a namespace, so it has to be
// found through the error type itself.
#define SAMPLE_ERRORS(X)                                                                                               \
    X(None, 0, "SAMPLE_OK", "Done.")                                                                                   \
    X(Missing, 275, "SAMPLE_MISSING", "It is missing.")                                                                \
    X(Late, 512, "SAMPLE_LATE", "It came late.")
TV_DEFINE_ERROR(SampleError, std::uint32_t, SAMPLE_ERRORS, "SAMPLE_UNKNOWN", "Something failed.")
#undef SAMPLE_ERRORS

#define NEGATIVE_ERRORS(X) X(Below, -3, "Below", "Below zero.")
TV_DEFINE_ERROR(NegativeError, int, NEGATIVE_ERRORS, "Negative", "")
#undef NEGATIVE_ERRORS

} // namespace sample

namespace {

using sample::SampleError;
namespace base = tv::base;

static_assert(base::ErrorCode<SampleError>);
// A plain int must stay outside the concept, or functions meant for error codes would accept loose
// numbers.
static_assert(!base::ErrorCode<int>);
static_assert(base::number(SampleError::Missing) == 275u);
static_assert(base::name(SampleError::Late) == "SAMPLE_LATE");

TEST(ErrorCode, EveryListedCodeHasItsNumberNameAndText)
{
    struct Case {
        SampleError error;
        std::uint32_t number;
        const char* printed;
        const char* text;
    } cases[] = {
        { SampleError::None, 0, "SAMPLE_OK (0)", "Done." },
        { SampleError::Missing, 275, "SAMPLE_MISSING (275)", "It is missing." },
        { SampleError::Late, 512, "SAMPLE_LATE (512)", "It came late." },
        { static_cast<SampleError>(12345), 12345, "SAMPLE_UNKNOWN (12345)", "Something failed." },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::number(c.error), c.number);
        EXPECT_EQ(toString(c.error), c.printed);
        EXPECT_EQ(base::text(c.error), c.text);
        // The number 12345 is the one row made by a cast, so it alone is expected to be unknown.
        EXPECT_EQ(base::isKnown(c.error), c.number != 12345) << c.printed;
        std::ostringstream out;
        out << c.error;
        EXPECT_EQ(out.str(), c.printed);
    }
}

TEST(ErrorCode, SignedNumbersPrintWithTheirSign)
{
    EXPECT_EQ(toString(sample::NegativeError::Below), "Below (-3)");
    // -4 lies next to the listed -3 but is not in the list, so it takes the fallback name and
    // keeps its sign.
    EXPECT_EQ(toString(static_cast<sample::NegativeError>(-4)), "Negative (-4)");
}

} // namespace
