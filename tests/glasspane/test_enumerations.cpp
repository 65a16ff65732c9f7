// The enumerations and the type library: exact member names, 16-bit narrowing, and the embedded
// type library document matching the tables the control dispatches with.
#include "glasspane/Enumerations.h"
#include "glasspane/TypeLibrary.h"

#include "com/Guid.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace glasspane;

// The cases sit on both sides of each limit: -32768 and 32767 are the last values that fit, -32769
// and 32768 the first that do not, so an off-by-one at either end fails.
TEST(Enumerations, NarrowingOverflowsOutsideSixteenBits)
{
    const std::pair<std::int32_t, bool> cases[] { { 0, true }, { -32768, true }, { 32767, true }, { 32768, false },
        { -32769, false }, { std::numeric_limits<std::int32_t>::min(), false },
        { std::numeric_limits<std::int32_t>::max(), false } };
    for (auto [value, fits] : cases) {
        EXPECT_EQ(narrowEnumValue(value).has_value(), fits) << value;
        // The allowed range here is the whole sixteen-bit range, so a refusal can only mean
        // overflow, and both helpers must agree on every case.
        auto checked = checkedEnumValue(value, -32768, 32767);
        EXPECT_EQ(checked.has_value(), fits) << value;
        // error() may be read only when the result holds no value, hence the guard.
        if (!fits) {
            EXPECT_EQ(checked.error(), tv::com::DISP_E_OVERFLOW);
        }
    }
    // 2 fits in sixteen bits but lies outside 0 to 1, so the error is the invalid-value one, not
    // overflow.
    EXPECT_EQ(checkedEnumValue(2, 0, 1).error(), kInvalidPropertyValue);
}

TEST(Enumerations, TypesMembersAndNamesAreExact)
{
    const std::pair<const char*, std::size_t> counts[] { { "GPMoveStyle", 3 }, { "GPAppearence", 2 },
        { "GPBorderStyle", 2 }, { "GPBackStyle", 2 }, { "GPDrawMode", 16 }, { "GPDrawStyle", 7 }, { "GPFillStyle", 8 },
        { "GPLinkMode", 4 }, { "GPOLEDragMode", 2 }, { "GPOLEDropMode", 3 }, { "GPScaleMode", 8 },
        { "GPMousePointer", 17 } };
    // The loop indexes the table by position in counts, so a size mismatch has to stop the test
    // here; the order of the types is pinned too.
    ASSERT_EQ(enumerationTypes().size(), std::size(counts));
    std::set<tv::com::Guid> ids;
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        EXPECT_EQ(enumerationTypes()[i].name, counts[i].first);
        EXPECT_EQ(enumerationTypes()[i].members.size(), counts[i].second) << counts[i].first;
        auto id = tv::com::Guid::parse(QString::fromLatin1(enumerationTypes()[i].guid.data()));
        ASSERT_TRUE(id) << counts[i].first;
        ids.insert(*id);
    }
    // A set drops duplicates, so the sizes match only if no two types share a GUID.
    EXPECT_EQ(ids.size(), std::size(counts));
    // The table's own spelling is "GPAppearence"; the usual spelling must find nothing. The
    // trailing space in "Point " below is likewise part of the name.
    EXPECT_EQ(findEnumerationType("GPAppearance"), nullptr);
    EXPECT_EQ(findEnumerationType("GPScaleMode")->members[2].name, "Point ");
    EXPECT_EQ(findEnumerationType("GPAppearence")->members[1].name, "3D");
    // Values are not positions: the last of 17 members has index 16 but value 99, and the first
    // draw mode is 1, not 0.
    EXPECT_EQ(findEnumerationType("GPMousePointer")->members.back().value, 99);
    EXPECT_EQ(findEnumerationType("GPDrawMode")->members.front().value, 1);
}

TEST(TypeLibrary, EmbeddedDocumentMatchesTheTables)
{
    const QByteArray built = TypeLibrary::build();
    const QString path = QStringLiteral(TONVALE_SOURCE_DIR "/glasspane/resources/TYPELIB/1.json");
    // With the variable set, the file is rewritten before the comparison. The inner block matters:
    // leaving it closes the file, which flushes the data that is read back below.
    if (qEnvironmentVariableIsSet("GLASSPANE_WRITE_TYPELIB")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(built);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), built) << "regenerate with GLASSPANE_WRITE_TYPELIB=1";

    const QJsonObject library = QJsonDocument::fromJson(built).object();
    EXPECT_EQ(library["name"].toString(), "GlassPaneLib");
    EXPECT_EQ(library["version"].toString(), "1.0");
    const QJsonArray interfaces = library["interfaces"].toArray();
    ASSERT_EQ(interfaces.size(), 2);
    EXPECT_EQ(interfaces[0].toObject()["members"].toArray().size(), 51);
    EXPECT_EQ(interfaces[1].toObject()["members"].toArray().size(), 19);
    // Index 44 pins the member's position as well as its name, so inserting a member before it
    // fails here. The dispid is stored as hexadecimal text; a JSON number would read as an empty
    // string.
    const QJsonObject paintPicture = interfaces[0].toObject()["members"].toArray()[44].toObject();
    EXPECT_EQ(paintPicture["name"].toString(), "PaintPicture");
    EXPECT_EQ(paintPicture["dispid"].toString(), "0x60030043");
    EXPECT_EQ(library["enumerations"].toArray().size(), 12);
}
