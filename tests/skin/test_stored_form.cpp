// The main window's stored form data: what the committed file holds for the six buttons, that the
// design-time tool still writes exactly that file, and that damaged data is rejected.
#include "com/PropertyBlock.h"
#include "com/StoredForm.h"

#include "glasspane/Guids.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tv::com::StoredControl;
using tv::com::StoredForm::read;

namespace {

// Checks one committed file from three sides: its parsed contents against a table, its bytes
// against a fresh run of the design-time tool, and the reader's verdict on copies that are cut or
// altered. The tests share no state; each loads the file again through committedForm, which yields
// an empty array when the file cannot be opened. The parsed result is asserted before it is
// dereferenced, so an unreadable form ends a test with a failure instead of a crash.
QByteArray committedForm()
{
    QFile file(QStringLiteral(TONVALE_SOURCE_DIR "/resources/formdata/ShapedForm.frd"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parse result is dereferenced unchecked, so pass only well-formed GUID text such as the
// glasspane constants.
tv::com::Guid guid(std::string_view text)
{
    return *tv::com::Guid::parse(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// One size serves as both width and height, because the buttons are square. The picture number
// picks the GIF in resources/custom, so 101 means 101.gif.
struct Expected {
    const char* name;
    int left, top, size;
    const char* toolTip;
    int normalPicture;
};

} // namespace

TEST(StoredForm, HoldsTheSixButtonsWithExactlyTheirStoredProperties)
{
    const auto controls = read(committedForm());
    ASSERT_TRUE(controls) << controls.error().toString().toStdString();
    const Expected expected[] {
        { "GlassMin", 135, 120, 375, "Minimize", 101 },
        { "GlassClose", 2040, 120, 375, "Close", 103 },
        { "GlassCut", 1560, 960, 825, "Stop Recording", 105 },
        { "GlassWav", 960, 1650, 825, "Convert Wav To mp3", 111 },
        { "GlassPlay", 2160, 1650, 825, "Play File", 107 },
        { "GlassTime", 1560, 2325, 825, "Set Recording Schedule", 109 },
    };
    // Asserted rather than expected, since the loop below indexes the controls by table position;
    // the table must therefore follow the stored order.
    ASSERT_EQ(controls->size(), std::size(expected));
    // Compared as a whole list, so an extra, missing or reordered property fails too.
    const QStringList names { "_extentx", "_extenty", "transparentcolor", "font", "forecolor", "picture", "scaleheight",
        "scalewidth" };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const StoredControl& c = (*controls)[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.name, QLatin1String(e.name));
        EXPECT_EQ(std::tuple(c.left, c.top, c.width, c.height), std::tuple(e.left, e.top, e.size, e.size));
        EXPECT_EQ(c.toolTipText, QLatin1String(e.toolTip));
        EXPECT_EQ(c.clsid, guid(glasspane::CLSID_GlassPane));
        EXPECT_EQ(c.defaultInterface, guid(glasspane::IID__GlassPane));
        EXPECT_EQ(c.eventInterface, guid(glasspane::DIID___GlassPane));
        EXPECT_EQ(c.progId, QStringLiteral("GlassPaneLib.GlassPane"));
        EXPECT_EQ(c.fileName, QStringLiteral("GlassPane.ocx"));

        QStringList stored;
        for (const auto& entry : c.properties.entries())
            stored << entry.name;
        EXPECT_EQ(stored, names);
        const auto& bag = c.properties;
        // Only two sizes occur in the table: 375 goes with 661, and everything else falls to 1455.
        // A button of a third size would need its own case here.
        const int extent = e.size == 375 ? 661 : 1455;
        // A missing or wrongly typed value becomes 0, which none of the expected numbers equals,
        // so it fails the comparison instead of throwing.
        EXPECT_EQ(bag.ReadProperty(u"_extentx").toI4().value_or(0), extent);
        EXPECT_EQ(bag.ReadProperty(u"_extenty").toI4().value_or(0), extent);
        EXPECT_EQ(bag.ReadProperty(u"transparentcolor").toI4().value_or(0), 0xBEBEBE);
        // The constant does not fit a signed 32-bit integer; the cast turns it into -2147483640,
        // the form in which toI4 can return it.
        EXPECT_EQ(bag.ReadProperty(u"forecolor").toI4().value_or(0), std::int32_t(0x80000008u));
        EXPECT_EQ(bag.ReadProperty(u"scaleheight").toR4().value_or(0), float(e.size));
        EXPECT_EQ(bag.ReadProperty(u"scalewidth").toR4().value_or(0), float(e.size));
        const auto font = bag.ReadProperty(u"font").toFont();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->name, QStringLiteral("MS Sans Serif"));
        EXPECT_DOUBLE_EQ(font->size, 8.25);
        EXPECT_EQ(font->weight, 400);

        const auto picture = bag.ReadProperty(u"picture").toPicture();
        // Two checks in one: the property converts to a picture, and the picture it holds is not
        // null.
        ASSERT_TRUE(picture && *picture);
        EXPECT_TRUE((*picture)->fileBytes().startsWith("GIF89a"));
        const QByteArray normal
            = fileBytes(QStringLiteral(TONVALE_SOURCE_DIR "/resources/custom/%1.gif").arg(e.normalPicture));
        // Without this, an unreadable GIF would give an empty array, and the inequality wanted for
        // GlassCut would hold for the wrong reason.
        ASSERT_FALSE(normal.isEmpty());
        // GlassCut keeps a design-time picture of its own, painted over at start-up.
        EXPECT_EQ((*picture)->fileBytes() == normal, c.name != QLatin1String("GlassCut"));
    }
}

TEST(StoredForm, TheDesignTimeToolWritesTheCommittedFile)
{
    QTemporaryDir dir;
    // The tool writes to a temporary folder, so a run never alters the committed file.
    const QString out = dir.filePath(QStringLiteral("ShapedForm.frd"));
    QProcess tool;
    tool.start(QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale_formdata"),
        { QStringLiteral(TONVALE_SOURCE_DIR "/resources/custom"),
            QStringLiteral(TONVALE_SOURCE_DIR "/resources/formdata/GlassCutDesign.gif"), out });
    // Also false when the tool could not be started, so the exit code is read only after a real
    // end.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(fileBytes(out), committedForm()) << "run resources/formdata/generate.sh and commit";
}

TEST(StoredForm, WritesAndReadsBackAndRejectsDamage)
{
    const QByteArray form = committedForm();
    const auto controls = read(form);
    ASSERT_TRUE(controls);
    // Writing back what was read must give identical bytes, so the reader may not lose anything
    // that the writer needs.
    const auto again = tv::com::StoredForm::write(*controls);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, form);

    using Code = tv::com::StoredFormError::Code;
    QByteArray badSignature = form;
    badSignature[0] = 'X';
    QByteArray badVersion = form;
    // Byte 4 belongs to the version, while the signature before it stays intact, so the reader
    // gets past its first check.
    badVersion[4] = 2;
    QByteArray badBlock = form;
    // The first record's property block signature sits after its fixed fields.
    const qsizetype block = form.indexOf(QByteArray::fromHex("93b20000"));
    // indexOf gives -1 when the pattern is absent, which would make the write below land outside
    // the array.
    ASSERT_GT(block, 0);
    badBlock[block] = 0;
    // Each entry pairs damaged bytes with the one code expected. Losing just the last byte counts
    // as a bad property block, not as truncation, whereas three bytes are too few even to begin.
    const std::pair<QByteArray, Code> cases[] {
        { form.left(3), Code::Truncated },
        { badSignature, Code::BadSignature },
        { badVersion, Code::BadVersion },
        { form.left(form.size() - 1), Code::BadPropertyBlock },
        { badBlock, Code::BadPropertyBlock },
    };
    for (const auto& [data, code] : cases) {
        const auto result = read(data);
        ASSERT_FALSE(result) << int(code);
        EXPECT_EQ(result.error().code, code) << result.error().toString().toStdString();
    }
    // Every cut of the form is either rejected or (at a record boundary) never read past its end.
    for (qsizetype size = 0; size < form.size(); size += 97)
        EXPECT_FALSE(read(form.left(size))) << size;
}
