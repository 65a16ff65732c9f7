// Existence of normal files only, deletion and writing with errors as values, resources found by
// names and types in any letter case and decoded once, and pictures of every format loaded from
// files keeping their bytes and their kind.
#include "forms/App.h"
#include "forms/Files.h"
#include "forms/Resources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // Returns the full path of a new file; its bytes are written out when the QFile goes out of
    // scope. EXPECT is used because GoogleTest's ASSERT macros work only in functions that return
    // void.
    QString make(const QString& name, const QByteArray& bytes = "x")
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(FilesTest, FileExistsSeesNormalFilesOnly)
{
    const QString file = make(QStringLiteral("take.wav"));
    // On Unix a leading dot is what makes a file hidden.
    const QString hidden = make(QStringLiteral(".hidden.wav"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("dir.wav")));
    // A link counts as what it points to, here a normal file.
    ASSERT_TRUE(QFile::link(file, folder.filePath(QStringLiteral("link.wav"))));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(folder.filePath(QStringLiteral("link.wav"))));
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("dir.wav"))));
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(FilesTest, KillDeletesFilesAndReportsWhatItCouldNotDo)
{
    const QString file = make(QStringLiteral("a.wav"));
    ASSERT_TRUE(Kill(file).has_value());
    EXPECT_FALSE(QFile::exists(file));
    // The folder is there but the file is gone. In the next check the folder is missing as well,
    // and that is a different error.
    EXPECT_EQ(Kill(file).error(), Error::FileNotFound);
    EXPECT_EQ(Kill(folder.filePath(QStringLiteral("no/such.wav"))).error(), Error::PathNotFound);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("d")));
    // A folder is not a file to Kill: it reports that no file was found and leaves the folder in
    // place.
    EXPECT_EQ(Kill(folder.filePath(QStringLiteral("d"))).error(), Error::FileNotFound);
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("d"))).exists());
    EXPECT_EQ(errorText(Error::FileNotFound), QStringLiteral("File not found (53)"));
}

TEST_F(FilesTest, WriteFileReplacesTheWholeContent)
{
    // The old content is longer than the new, so bytes left over from it would show up in the
    // comparison.
    const QString file = make(QStringLiteral("b.bin"), "a much longer old content");
    ASSERT_TRUE(WriteFile(file, "new").has_value());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("new"));
    EXPECT_EQ(WriteFile(folder.filePath(QStringLiteral("no/dir/c.bin")), "x").error(), Error::PathNotFound);
    // The path exists but is a folder, so the error is not the one for a missing path.
    EXPECT_EQ(WriteFile(folder.path(), "x").error(), Error::PermissionDenied);
}

TEST(Resources, BitmapsAndRawDataAreFoundByNameAndTypeInAnyCase)
{
    for (const char* name : { "recordbuttonup", "RECORDBUTTONUP", "RecordButtonUp" }) {
        auto picture = LoadResPicture(QLatin1String(name));
        // Fatal, as the lines below reach through the result to the picture.
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ((*picture)->width(), 4);
        EXPECT_EQ((*picture)->height(), 3);
        EXPECT_EQ((*picture)->kind(), tv::gdi::Picture::Kind::Bitmap);
        EXPECT_EQ((*picture)->image().pixelColor(0, 0), QColor(10, 20, 30));
    }
    for (const char* type : { "Custom", "CUSTOM", "custom" }) {
        auto data = LoadResData(101, QLatin1String(type));
        ASSERT_TRUE(data.has_value()) << type;
        // Raw data comes back as stored, so it still begins with the signature of a GIF.
        EXPECT_TRUE(data->startsWith("GIF89a"));
    }
    // Decoded once: every later request is the same picture.
    EXPECT_EQ(LoadResPicture(QStringLiteral("recordbuttonup")).value(),
        LoadResPicture(QStringLiteral("RECORDBUTTONUP")).value());
    EXPECT_EQ(LoadResPicture(QStringLiteral("TVSKIN")).error(), Error::ResourceNotFound);
    EXPECT_EQ(LoadResData(102, QStringLiteral("Custom")).error(), Error::ResourceNotFound);
    // 101 does exist, but under Custom: number and type have to match together.
    EXPECT_EQ(LoadResData(101, QStringLiteral("BITMAP")).error(), Error::ResourceNotFound);
}

TEST_F(FilesTest, LoadPictureKeepsTheFileBytesAndRejectsWhatIsNoPicture)
{
    const QByteArray gif = *LoadResData(101, QStringLiteral("CUSTOM"));
    // The name ends in .tmp, so the kind found below can come only from the bytes.
    const QString path = make(QStringLiteral("~rs1234.tmp"), gif);
    auto picture = LoadPicture(path);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ((*picture)->kind(), tv::gdi::Picture::Kind::Gif);
    EXPECT_EQ((*picture)->fileBytes(), gif);
    EXPECT_EQ((*picture)->image().pixelColor(2, 1), QColor(0, 128, 0));
    // Transparency has to survive decoding, so the alpha of this pixel is 0.
    EXPECT_EQ(qAlpha((*picture)->image().pixel(0, 0)), 0); // the transparent grey

    // The reverse of the case above: the name says GIF, but the bytes are no picture.
    EXPECT_EQ(LoadPicture(make(QStringLiteral("text.gif"), "not a picture")).error(), Error::InvalidPicture);
    EXPECT_EQ(LoadPicture(folder.filePath(QStringLiteral("missing.gif"))).error(), Error::FileNotFound);
    // An empty name is no error and gives a null picture, so a caller has to check the pointer as
    // well as the result.
    auto none = LoadPicture(QString());
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, nullptr);

    const QString copy = folder.filePath(QStringLiteral("copy.gif"));
    // Qt has no GIF writer, so an identical copy can come only from the bytes the picture kept.
    ASSERT_TRUE(SavePicture(*picture, copy).has_value());
    EXPECT_EQ(LoadPicture(copy).value()->fileBytes(), gif);
}

// Each file is read by the reader its signature names, and one without a known signature by the
// reader that recognises it; a signature over bytes that are no such picture is refused.
TEST_F(FilesTest, PicturesOfEveryFormatDecodeWithTheirKind)
{
    using Kind = tv::gdi::Picture::Kind;
    struct Row {
        const char* format;
        Kind kind;
    };
    // Kind::Other stands for formats that Qt can read but that have no kind of their own, here ppm
    // and xpm.
    for (const Row row : { Row { "bmp", Kind::Bitmap }, Row { "png", Kind::Png }, Row { "jpeg", Kind::Jpeg },
             Row { "gif", Kind::Gif }, Row { "ppm", Kind::Other }, Row { "xpm", Kind::Other } }) {
        // Qt reads GIF but cannot write it; the resource's own GIF stands in.
        if (row.kind != Kind::Gif && !QImageWriter::supportedImageFormats().contains(row.format))
            continue;
        QImage image(5, 4, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        QByteArray bytes;
        if (row.kind == Kind::Gif) {
            bytes = *LoadResData(101, QStringLiteral("Custom"));
        } else {
            // The buffer writes straight into `bytes`, so the encoded image is there as soon as
            // the writer is done.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(QImageWriter(&buffer, row.format).write(image)) << row.format;
        }
        auto picture = LoadPicture(make(QStringLiteral("picture.%1").arg(QLatin1String(row.format)), bytes));
        ASSERT_TRUE(picture.has_value()) << row.format;
        EXPECT_EQ((*picture)->kind(), row.kind) << row.format;
        EXPECT_FALSE((*picture)->image().isNull()) << row.format;
        // The GIF comes from the resource and has a size of its own. For the others only the size
        // is compared, because JPEG does not keep colours exact.
        if (row.kind != Kind::Gif) {
            EXPECT_EQ((*picture)->image().size(), QSize(5, 4)) << row.format;
        }
    }
    for (const char* forged : { "BM not a bitmap", "GIF89a not a gif", "\x89PNG not a png", "\xFF\xD8 nor a jpeg" })
        EXPECT_EQ(LoadPicture(make(QStringLiteral("forged.bin"), forged)).error(), Error::InvalidPicture) << forged;
}

TEST(AppPaths, PathHasNoTrailingSlashExceptForTheRoot)
{
    EXPECT_FALSE(App::Path().endsWith(QLatin1Char('/')));
    EXPECT_EQ(App::ExeName(), QStringLiteral("forms_files_resources"));
    // For the root the slash is the whole path; cutting it would leave nothing. Any longer path
    // loses it, as /opt/tonvale/ does below.
    App::setPathForTesting(QStringLiteral("/"));
    EXPECT_EQ(App::Path(), QStringLiteral("/"));
    App::setPathForTesting(QStringLiteral("/opt/tonvale/"));
    EXPECT_EQ(App::Path(), QStringLiteral("/opt/tonvale"));
    // The path is shared by the whole program, so the made-up one must not stay in force after
    // this test.
    App::setPathForTesting(QString());
    EXPECT_FALSE(App::HomeFolder().isEmpty());
}

} // namespace
