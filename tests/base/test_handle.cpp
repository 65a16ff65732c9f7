// Handles of different kinds do not convert into each other or from plain numbers; 0 is none.
#include "base/Handle.h"

#include <gtest/gtest.h>
#include <type_traits>
#include <unordered_set>

namespace {

using Window = tv::base::Handle<struct WindowTag>;
using Device = tv::base::Handle<struct DeviceTag, std::uint32_t>;

static_assert(!std::is_convertible_v<Window, Device>);
static_assert(!std::is_convertible_v<int, Window>);
static_assert(!std::is_convertible_v<Window, int>);
static_assert(std::is_trivially_copyable_v<Window> && sizeof(Window) == sizeof(int));

TEST(Handle, ZeroIsNoHandleAndValuesCompareAndHash)
{
    EXPECT_FALSE(Window {});
    EXPECT_EQ(Window {}, Window(0));
    EXPECT_TRUE(Window(3));
    EXPECT_EQ(Window(3).value(), 3);
    EXPECT_LT(Window(2), Window(3));
    EXPECT_EQ(Device(7u).value(), 7u);

    std::unordered_set<Window> windows { Window(1), Window(2), Window(1) };
    EXPECT_EQ(windows.size(), 2u);
}

} // namespace
