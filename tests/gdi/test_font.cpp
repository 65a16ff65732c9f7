/*
 * Checks how Font::toQFont settles on a face: a name that is not installed resolves to the family
 * Qt uses for Sans Serif, with size and style carried over, while an installed name passes through
 * unchanged.
 */
#include "gdi/Font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

using tv::gdi::Font;

// Faces the desktop would otherwise stand in for with a serif or fixed-pitch look-alike too.
TEST(FontResolution, MissingFacesBecomeTheSansSerifAndKeepTheirStyle)
{
    const QString sansSerif = QFontInfo(QFont(QStringLiteral("Sans Serif"))).family();
    for (const char* face : { "MS Sans Serif", "Times New Roman", "Courier New", "No Such Face 7" }) {
        Font font;
        font.name = QString::fromLatin1(face);
        font.size = 12;
        font.weight = 700;
        font.italic = true;
        font.underline = true;
        const QFont resolved = font.toQFont();
        // QFontInfo reports the face Qt really matched, where QFont::family would just repeat the
        // requested name.
        EXPECT_EQ(QFontInfo(resolved).family(), sansSerif) << face;
        EXPECT_DOUBLE_EQ(resolved.pointSizeF(), 12);
        EXPECT_EQ(resolved.weight(), QFont::Bold);
        EXPECT_TRUE(resolved.italic());
        EXPECT_TRUE(resolved.underline());
        EXPECT_FALSE(resolved.strikeOut());
    }
}

TEST(FontResolution, InstalledFaceIsKept)
{
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    Font font;
    font.name = families.back();
    EXPECT_EQ(font.toQFont().family(), families.back());
    // A default-constructed Font pins the defaults: normal weight and 8.25 points.
    EXPECT_EQ(Font {}.toQFont().weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(Font {}.toQFont().pointSizeF(), 8.25);
}
