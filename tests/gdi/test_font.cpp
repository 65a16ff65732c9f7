#include "gdi/Font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

using tv::gdi::Font;

// Fonts resolve only inside a running GUI application.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(FontResolution, MissingFaceBecomesTheSansSerifAndKeepsItsStyle)
{
    Font font;
    font.name = QStringLiteral("No Such Face 7");
    font.size = 12;
    font.weight = 700;
    font.italic = true;
    font.underline = true;
    const QFont resolved = font.toQFont();
    Font sans = font;
    sans.name = QStringLiteral("Sans Serif");
    EXPECT_EQ(QFontInfo(resolved).family(), QFontInfo(sans.toQFont()).family());
    EXPECT_DOUBLE_EQ(resolved.pointSizeF(), 12);
    EXPECT_EQ(resolved.weight(), QFont::Bold);
    EXPECT_TRUE(resolved.italic());
    EXPECT_TRUE(resolved.underline());
    EXPECT_FALSE(resolved.strikeOut());
}

TEST(FontResolution, InstalledFaceIsKept)
{
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    Font font;
    font.name = families.back();
    EXPECT_EQ(font.toQFont().family(), families.back());
    EXPECT_EQ(Font {}.toQFont().weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(Font {}.toQFont().pointSizeF(), 8.25);
}
