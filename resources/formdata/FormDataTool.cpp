// The design-time tool that stores the main window's six GlassPane skin buttons: placement in
// twips, tool tip, the control's identity and its property block, written through the host's
// own property-bag writer. Run by generate.sh; its output is committed and embedded.
//
//   tonvale_formdata <folder of the CUSTOM GIFs> <GlassCut's design-time GIF> <output file>
#include "com/Guid.h"
#include "com/PropertyBag.h"
#include "com/StoredForm.h"
#include "forms/Resources.h"
#include "gdi/Font.h"

#include "../../glasspane/Guids.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace {

// One row per button. At 96 dpi a pixel is 15 twips, so 375 is 25 pixels and 825 is 55.
// normalPicture is the number in the name of the GIF that main() loads.
struct Button {
    const char* name;
    std::int32_t left, top, width, height;
    const char* toolTip;
    int normalPicture;
};

// In the order the form lists them, which is also their tab order.
constexpr Button buttons[] {
    { "GlassMin", 135, 120, 375, 375, "Minimize", 101 },
    { "GlassClose", 2040, 120, 375, 375, "Close", 103 },
    { "GlassCut", 1560, 960, 825, 825, "Stop Recording", 105 },
    { "GlassWav", 960, 1650, 825, 825, "Convert Wav To mp3", 111 },
    { "GlassPlay", 2160, 1650, 825, 825, "Play File", 107 },
    { "GlassTime", 1560, 2325, 825, 825, "Set Recording Schedule", 109 },
};

// The result of parse() is used directly, so the text has to be a well-formed GUID; main() passes
// constants from Guids.h.
tv::com::Guid guid(std::string_view text)
{
    return *tv::com::Guid::parse(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// Twips to the 0.01 mm the host stores a control's extent in.
std::int32_t himetric(std::int32_t twips)
{
    // An inch is 1440 twips or 2540 units. 375 twips give 661.46, stored as 661, and 825 give
    // 1455.
    return std::int32_t(std::lround(twips * 2540.0 / 1440.0));
}

// Returns the exit code, so main() can report and leave in one statement.
int fail(const QString& why)
{
    std::fprintf(stderr, "tonvale_formdata: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Checked after the application is made, because Qt takes argc by reference and removes the
    // options it handles itself.
    if (argc != 4)
        return fail(QStringLiteral("usage: tonvale_formdata CUSTOM-DIR DESIGN-GIF OUTPUT"));
    const QString customDir = QString::fromLocal8Bit(argv[1]);
    const QString designPicture = QString::fromLocal8Bit(argv[2]);

    std::vector<tv::com::StoredControl> controls;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const Button& b = buttons[i];
        const QString name = QString::fromLatin1(b.name);
        // GlassCut takes its picture from the second argument, not from 105.gif; the others load
        // theirs by number, such as 101.gif for GlassMin.
        const QString gif = name == QLatin1String("GlassCut")
            ? designPicture
            : customDir + QStringLiteral("/%1.gif").arg(b.normalPicture);
        auto picture = tv::forms::LoadPicture(gif);
        // Two separate failures: loading gave no result, or it gave a picture that tests as empty.
        // Both stop the tool before any output is opened.
        if (!picture || !*picture)
            return fail(gif + QStringLiteral(": not a picture"));

        tv::com::StoredControl c;
        c.name = name;
        c.left = b.left;
        c.top = b.top;
        c.width = b.width;
        c.height = b.height;
        // The index comes from the row's position, 0 for GlassMin up to 5 for GlassTime, so
        // reordering the table changes the stored tab order.
        c.tabIndex = std::int16_t(i);
        c.toolTipText = QString::fromLatin1(b.toolTip);
        c.clsid = guid(glasspane::CLSID_GlassPane);
        c.defaultInterface = guid(glasspane::IID__GlassPane);
        c.eventInterface = guid(glasspane::DIID___GlassPane);
        c.progId
            = QString::fromLatin1(glasspane::ProgID_GlassPane.data(), qsizetype(glasspane::ProgID_GlassPane.size()));
        c.fileName = QString::fromLatin1(
            glasspane::FileName_GlassPane.data(), qsizetype(glasspane::FileName_GlassPane.size()));

        using tv::com::Variant;
        // A reference into c, so the values stored below travel with it when it is moved into the
        // list.
        tv::com::PropertyBag& bag = c.properties;
        // The extents are converted to 0.01 mm, while scaleheight and scalewidth below hold the
        // same size in twips, as floats.
        bag.store(QStringLiteral("_extentx"), Variant(himetric(b.width)));
        bag.store(QStringLiteral("_extenty"), Variant(himetric(b.height)));
        bag.store(QStringLiteral("transparentcolor"), Variant(std::int32_t(0x00BEBEBE)));
        bag.store(QStringLiteral("font"), Variant(tv::gdi::Font {}));
        // Too large for a positive 32-bit signed value, so it is written unsigned and cast, which
        // keeps its bits and makes it negative.
        bag.store(QStringLiteral("forecolor"), Variant(std::int32_t(0x80000008u)));
        bag.store(QStringLiteral("picture"), Variant(*picture));
        bag.store(QStringLiteral("scaleheight"), Variant(float(b.height)));
        bag.store(QStringLiteral("scalewidth"), Variant(float(b.width)));
        controls.push_back(std::move(c));
    }

    // The whole form is built in memory first, so an error here leaves an existing output file
    // alone.
    auto bytes = tv::com::StoredForm::write(controls);
    if (!bytes)
        return fail(bytes.error().toString());
    // QSaveFile writes to a temporary file and puts it in place only on commit(). If opening
    // fails, the write is short or the commit fails, the previous output remains.
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return fail(out.errorString());
    return 0;
}
