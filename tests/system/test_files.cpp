// Which paths count as existing normal files, and deletion results.
#include "system/Files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tv::sys;
namespace fs = std::filesystem;

// Gives each test a fresh temporary directory holding one entry of each kind that matters: a file,
// a hidden file, a folder, links to both and a link to nothing. The tests turn these names into
// full paths with at() and compare the answers of fileExists and deleteFile, and TearDown removes
// whatever is left.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tv-files-XXXXXX";
        // mkdtemp writes the chosen name into pattern itself, so the array must be writable.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::ofstream(root / "take.wav") << "data";
        std::ofstream(root / ".hidden") << "data";
        fs::create_directory(root / "folder");
        fs::create_symlink(root / "take.wav", root / "link.wav");
        fs::create_symlink(root / "folder", root / "link-folder");
        fs::create_symlink(root / "missing", root / "dangling");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const std::string& name) const { return (root / name).string(); }

    fs::path root;
};

TEST_F(FilesTest, OnlyVisibleNormalFilesExist)
{
    struct Case {
        std::string name;
        bool exists;
    };
    // Links are judged by their target, and a trailing slash asks for a directory, which take.wav
    // is not.
    const Case cases[] = {
        { "take.wav", true },
        { "link.wav", true },
        { ".hidden", false },
        { "folder", false },
        { "link-folder", false },
        { "dangling", false },
        { "missing", false },
        { "take.wav/", false },
        { "folder/../take.wav", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileExists(at(c.name)), c.exists) << c.name;
    EXPECT_FALSE(fileExists(""));
    // The explicit length 10 keeps the NUL and the x after the eight characters of take.wav.
    EXPECT_FALSE(fileExists(std::string("take.wav\0x", 10)));
}

TEST_F(FilesTest, DeleteRemovesFilesAndRefusesTheRest)
{
    EXPECT_TRUE(deleteFile(at("take.wav")).has_value());
    EXPECT_FALSE(fs::exists(at("take.wav")));
    EXPECT_TRUE(deleteFile(at("link-folder")).has_value()) << "a link goes, not what it names";
    EXPECT_TRUE(fs::is_directory(at("folder")));

    // The first deletion above makes this name a missing one.
    EXPECT_EQ(deleteFile(at("take.wav")).error(), FileError::NotFound);
    EXPECT_EQ(deleteFile("").error(), FileError::NotFound);
    EXPECT_EQ(deleteFile(at("folder")).error(), FileError::IsDirectory);
    EXPECT_TRUE(fs::is_directory(at("folder")));
    EXPECT_EQ(toString(FileError::NotFound), "NotFound (53)");
}
