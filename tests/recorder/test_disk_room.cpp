// A folder's free space through statvfs: a folder not made yet is looked at through the one above
// it, a path that cannot be a folder gives nothing, and removing a file frees its blocks only when
// no other name holds them.
#include "recorder/DiskRoom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace fs = std::filesystem;
using tonvale::DiskRoom;

namespace {

class DiskRoomTest : public ::testing::Test {
protected:
    DiskRoomTest()
    {
        std::string pattern = (fs::temp_directory_path() / "disk-room-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no test folder at " << pattern;
        folder = pattern;
    }
    ~DiskRoomTest() override { fs::remove_all(folder); }

    static void write(const fs::path& file, std::size_t bytes)
    {
        std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
    }

    fs::path folder;
};

TEST_F(DiskRoomTest, LooksAtTheFolderOrTheNearestOneAboveThatExists)
{
    const std::optional<DiskRoom> here = DiskRoom::of(folder);
    ASSERT_TRUE(here);
    struct statvfs expected { };
    ASSERT_EQ(::statvfs(folder.c_str(), &expected), 0);
    // Others may write meanwhile: the figure is near the one statvfs gives, not equal.
    EXPECT_NEAR(double(here->freeBytes), double(expected.f_bavail) * double(expected.f_frsize), 64e6);
    struct stat status { };
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(here->fileSystem, std::uint64_t(status.st_dev));

    const std::optional<DiskRoom> later = DiskRoom::of(folder / "not" / "made" / "yet");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->fileSystem, here->fileSystem);

    write(folder / "file", 10);
    EXPECT_FALSE(DiskRoom::of(folder / "file")) << "a file is no folder";
    EXPECT_FALSE(DiskRoom::of(folder / "file" / "below")) << "nothing can be made below a file";
}

TEST_F(DiskRoomTest, RemovingAFileFreesItsBlocksOnlyWhenItIsTheirOneName)
{
    write(folder / "take.wav", 100000);
    struct stat status { };
    ASSERT_EQ(::stat((folder / "take.wav").c_str(), &status), 0);
    EXPECT_EQ(DiskRoom::freedByRemoving(folder / "take.wav"), std::int64_t(status.st_blocks) * 512);
    EXPECT_GE(DiskRoom::freedByRemoving(folder / "take.wav"), 100000);

    fs::create_hard_link(folder / "take.wav", folder / "linked.wav");
    EXPECT_EQ(DiskRoom::freedByRemoving(folder / "take.wav"), 0);
    EXPECT_EQ(DiskRoom::freedByRemoving(folder / "missing.wav"), 0);
    EXPECT_EQ(DiskRoom::freedByRemoving(folder), 0);
}

TEST(DiskRoomSeconds, RoomAtAByteRate)
{
    EXPECT_EQ(DiskRoom::seconds(176400 * 600, 176400), 600.0);
    EXPECT_EQ(DiskRoom::seconds(0, 176400), 0.0);
    EXPECT_FALSE(DiskRoom::seconds(-1, 176400)) << "room unknown";
    EXPECT_FALSE(DiskRoom::seconds(1000, 0)) << "rate unknown";
}

} // namespace
