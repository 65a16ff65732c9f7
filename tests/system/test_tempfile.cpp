// The temporary directory and uniquely named temporary files.
#include "system/TempFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>

using namespace tv::sys;
namespace fs = std::filesystem;

namespace {

// Runs each test in a directory of its own, either named by TMPDIR or passed in directly, and
// restores TMPDIR afterwards because it belongs to the whole process. The tests compare the
// returned length or number with the text produced and then look at the disk, since a correct name
// alone does not show whether a file was made.
class TempFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tv-temp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        if (const char* old = std::getenv("TMPDIR"))
            savedTmpdir = old;
    }
    void TearDown() override
    {
        if (savedTmpdir)
            setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(root);
    }
    // Ends in a slash, the form in which GetTempPathA reports a directory.
    std::string dir() const { return root.string() + "/"; }

    fs::path root;
    std::optional<std::string> savedTmpdir;
};

} // namespace

TEST_F(TempFileTest, TempPathFollowsTmpdirOnlyWhenItIsADirectory)
{
    std::ofstream(root / "file") << "x";
    struct Case {
        std::optional<std::string> tmpdir;
        std::string expected;
    };
    // An unusable value falls back to /tmp/ without an error, and a slash already present is not
    // doubled.
    const Case cases[] = {
        { root.string(), dir() },
        { dir(), dir() },
        { std::nullopt, "/tmp/" },
        { "", "/tmp/" },
        { (root / "missing").string(), "/tmp/" },
        { (root / "file").string(), "/tmp/" },
        { "relative/dir", "/tmp/" },
    };
    for (const Case& c : cases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::string path;
        EXPECT_EQ(GetTempPathA(path), c.expected.size()) << c.tmpdir.value_or("(unset)");
        EXPECT_EQ(path, c.expected);

        char buffer[255];
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        // The result is the length without the terminating NUL: 5 for "/tmp/".
        EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), c.expected.size());
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(TempFileTest, TempPathIntoASmallBufferAsksForMoreAndWritesNothing)
{
    setenv("TMPDIR", root.c_str(), 1);
    char buffer[4] = { 'a', 'b', 'c', '\0' };
    // When the buffer is too small the result counts the NUL as well, so it is the size to
    // allocate for a second call.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), dir().size() + 1);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(TempFileTest, MakesNewPrivateEmptyFilesWithDistinctNames)
{
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string name;
        std::uint32_t number = GetTempFileNameA(dir(), "~rs", 0, name);
        ASSERT_NE(number, 0u);
        char expected[32];
        // The name is the prefix and the number in upper-case hex: 0x1A2B gives ~rs1A2B.tmp.
        std::snprintf(expected, sizeof expected, "~rs%X.tmp", number);
        EXPECT_EQ(name, dir() + expected);
        struct stat info { };
        // lstat looks at the entry itself, so a link to a regular file would not pass.
        ASSERT_EQ(lstat(name.c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 0);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST_F(TempFileTest, ClashesAndPlantedLinksAreSkippedNeverFollowed)
{
    std::string first;
    std::uint32_t number = GetTempFileNameA(root.string(), "~rs", 0, first);
    ASSERT_NE(number, 0u);
    EXPECT_EQ(first.rfind(dir(), 0), 0u) << "a directory without a trailing slash gets one";
    // Occupy the next numbers: plain files, and links to a file someone wants to keep.
    std::ofstream(root / "precious") << "keep";
    std::set<std::string> planted;
    // Names use 16 bits, so the planted numbers wrap: after FFFF comes 0. Odd numbers become links
    // and even ones plain files.
    for (std::uint32_t n = number + 1; n <= number + 40; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "~rs%X.tmp", n & 0xffff);
        if (n % 2)
            fs::create_symlink(root / "precious", root / name);
        else
            std::ofstream(root / name) << "busy";
        planted.insert(dir() + name);
    }
    for (int i = 0; i < 5; ++i) {
        std::string name;
        ASSERT_NE(GetTempFileNameA(dir(), "~rs", 0, name), 0u);
        EXPECT_FALSE(planted.contains(name)) << name;
        EXPECT_FALSE(fs::is_symlink(name));
    }
    // Had a call written through or emptied a planted link's target, the word would be gone.
    std::ifstream precious(root / "precious");
    std::string content;
    precious >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(TempFileTest, GivenNumberOnlyFormsTheName)
{
    std::string name;
    // A nonzero number is used as given and no file is created. Only the first three letters of
    // the prefix go into the name.
    EXPECT_EQ(GetTempFileNameA(dir(), "prefix", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(name, dir() + "pre1A2B.tmp");
    EXPECT_FALSE(fs::exists(name));
    // The name takes the low 16 bits, 0x51A2B & 0xFFFF = 0x1A2B, while the result keeps the whole
    // number.
    EXPECT_EQ(GetTempFileNameA(dir(), "", 0x51A2B, name), 0x51A2Bu);
    EXPECT_EQ(name, dir() + "1A2B.tmp");
}

TEST_F(TempFileTest, BadInputFailsAndLeavesNothingBehind)
{
    std::string name = "unchanged";
    EXPECT_EQ(GetTempFileNameA(dir(), "../x", 0, name), 0u) << "a prefix must not leave the directory";
    EXPECT_EQ(GetTempFileNameA((root / "missing").string(), "~rs", 0, name), 0u);
    // Neither failed call touched the output string.
    EXPECT_EQ(name, "unchanged");

    char small[8] = "";
    // Eight bytes cannot hold even the directory, so the call has to fail.
    EXPECT_EQ(GetTempFileNameA(dir(), "~rs", 0, small, sizeof small), 0u);
    EXPECT_TRUE(fs::is_empty(root)) << "a name too long for the buffer must not leave a file";

    char buffer[255];
    // The same request succeeds once the buffer is large enough, and here the file stays.
    std::uint32_t number = GetTempFileNameA(dir(), "~rs", 0, buffer, sizeof buffer);
    ASSERT_NE(number, 0u);
    EXPECT_TRUE(fs::exists(buffer));
}
