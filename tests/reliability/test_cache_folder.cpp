// The real program with a cache folder it must not record into (a symbolic link, another user's,
// not writable, reached through a link into a folder that another user controls): pressing
// record is refused with a message that names the folder and what is wrong, nothing is recorded
// anywhere and the recorder stays idle.
#include "support/TestableProgram.h"
#include "support/WavFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonvale::test {
namespace {

    struct SpoiltFolder {
        const char* name;
        // Spoils `folder`; false when that cannot be done here.
        std::function<bool(const QString& folder)> spoil;
        const char* what; // "{root}" stands for the test's folder
    };

    bool makeFolder(const QString& folder)
    {
        return QDir().mkpath(folder);
    }

    class CacheFolderTest : public testing::TestWithParam<SpoiltFolder> { };

    // Takes a mount made over the folder away again before the folder itself goes.
    struct Unmount {
        QByteArray path;
        ~Unmount()
        {
            if (!path.isEmpty())
                ::umount2(path.constData(), MNT_DETACH);
        }
    };

    TEST_P(CacheFolderTest, StartIsRefusedNamingTheFolder)
    {
        if (testDisplay().isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_DISPLAY is not set (scripts/test.sh starts a private X server)";
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir root(dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("home")));
        const QString cache = root.filePath(QStringLiteral("cache"));
        const QString folder = QDir(cache).filePath(QStringLiteral("tonvale"));
        ASSERT_TRUE(root.mkpath(QStringLiteral("cache")));
        Unmount unmount;
        if (!GetParam().spoil(folder))
            GTEST_SKIP() << "cannot make such a folder here";
        if (std::string(GetParam().name) == "notWritable" && ::geteuid() == 0)
            unmount.path = QFile::encodeName(folder);
        const QString target = root.filePath(QStringLiteral("take.wav"));

        TestableProgram program(root.filePath(QStringLiteral("home")), writeAlsaConfig(dir.path()), cache, target);
        ASSERT_FALSE(program.window().isEmpty());
        program.click(recordBar);
        // The state file shows a message's line breaks as \n.
        const QString message = QStringLiteral("message Tonvale|48|No recording was started.\\n\\nThe cache folder ")
            + folder + u' ' + QString::fromLatin1(GetParam().what).replace(QLatin1String("{root}"), dir.path()) + u'.';
        ASSERT_TRUE(program.waitFor(message)) << program.lines().join(u'\n').toStdString();
        EXPECT_TRUE(program.running());
        EXPECT_TRUE(program.has(QStringLiteral("iRecordState 1")));
        EXPECT_FALSE(program.has(QStringLiteral("iRecordState 2")));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QDir(root.filePath(QStringLiteral("elsewhere"))).isEmpty(QDir::Files | QDir::Hidden));
        EXPECT_TRUE(QDir(root.filePath(QStringLiteral("theirs")))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "nothing is made in a folder another user controls";
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::Files | QDir::Hidden));
    }

    INSTANTIATE_TEST_SUITE_P(Folders, CacheFolderTest,
        testing::Values(SpoiltFolder { "symbolicLink",
                            [](const QString& folder) {
                                const QString elsewhere = QDir::cleanPath(folder + QStringLiteral("/../../elsewhere"));
                                return makeFolder(elsewhere) && QFile::link(elsewhere, folder);
                            },
                            "is a symbolic link" },
            SpoiltFolder { "anotherUsers",
                [](const QString& folder) {
                    return makeFolder(folder) && ::geteuid() == 0
                        && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
                },
                "belongs to another user" },
            SpoiltFolder { "notWritable",
                [](const QString& folder) {
                    if (!makeFolder(folder))
                        return false;
                    const QByteArray path = QFile::encodeName(folder);
                    if (::geteuid() != 0)
                        return ::chmod(path.constData(), 0500) == 0;
                    // Root writes anywhere the file system lets it: make it a read-only one.
                    return ::mount("tmpfs", path.constData(), "tmpfs", MS_RDONLY, "mode=0700,size=64k") == 0;
                },
                "cannot be written" },
            // ~/.cache a link into a folder that another user owns, or that anyone can write to.
            SpoiltFolder { "linkIntoAnotherUsersFolder",
                [](const QString& folder) {
                    const QString cache = QFileInfo(folder).absolutePath();
                    const QString theirs = QDir::cleanPath(cache + QStringLiteral("/../theirs"));
                    return ::geteuid() == 0 && makeFolder(theirs)
                        && ::chmod(QFile::encodeName(theirs).constData(), 0777) == 0
                        && ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0
                        && QDir(cache).removeRecursively() && QFile::link(theirs, cache);
                },
                "lies in {root}/theirs, which belongs to another user" },
            SpoiltFolder { "linkIntoAFolderOthersCanWrite",
                [](const QString& folder) {
                    const QString cache = QFileInfo(folder).absolutePath();
                    const QString theirs = QDir::cleanPath(cache + QStringLiteral("/../theirs"));
                    return makeFolder(theirs) && ::chmod(QFile::encodeName(theirs).constData(), 0777) == 0
                        && QDir(cache).removeRecursively() && QFile::link(theirs, cache);
                },
                "lies in {root}/theirs, which can be written by others" }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tonvale::test
