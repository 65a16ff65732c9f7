// tonvale_artwork: draws the skin and button pictures as PNG files (render), and checks and
// previews the stored resource files made from them (preview). generate.sh drives both.
#include "ButtonPainter.h"
#include "Layout.h"
#include "Preview.h"
#include "RecordBarPainter.h"
#include "SkinPainter.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace tonvale::artwork;

namespace {

// Names the file that could not be written on stderr and leaves it to the caller to go on or stop.
bool save(const QImage& img, const QString& dir, const QString& name)
{
    const QString path = dir + "/" + name + ".png";
    if (!img.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Returns the exit code. A failed save does not stop the run: &= still evaluates its right side,
// so the remaining pictures are written and one failure is enough to return 1.
int render(const QString& dir)
{
    QDir().mkpath(dir);
    bool ok = true;
    // The skin and the record bars also at twice the size, for screens with two device pixels to
    // a pixel; the button pictures pass through the control's own surface and stay at one.
    for (const int scale : { 2, 1 }) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        // Kept in its 32-bit form for the bars, which cut their background from it and so need it
        // at this same scale.
        const QImage skin = SkinPainter(scale).paint();
        ok &= save(skin.convertToFormat(QImage::Format_RGB888), dir, QStringLiteral("TVSKIN") + suffix);
        const RecordBarPainter bar;
        ok &= save(bar.paint(RecordBarPainter::Look::Up, skin, scale), dir, QStringLiteral("RECORDBUTTONUP") + suffix);
        ok &= save(
            bar.paint(RecordBarPainter::Look::Down, skin, scale), dir, QStringLiteral("RECORDBUTTONDOWN") + suffix);
        ok &= save(bar.paint(RecordBarPainter::Look::Recording, skin, scale), dir,
            QStringLiteral("RECORDBUTTONRECORDING") + suffix);
    }
    const QImage skin = SkinPainter().paint();

    struct Button {
        int id;
        ButtonPainter::Glyph glyph;
        QPoint at;
    };
    using G = ButtonPainter::Glyph;
    // Each id is the released picture; the held one takes the next number, so 101 is followed by
    // 102 and 111 by 112.
    const Button buttons[] = { { 101, G::Minimize, kMinAt }, { 103, G::Close, kCloseAt }, { 105, G::Cut, kCutAt },
        { 107, G::Play, kPlayAt }, { 109, G::Time, kTimeAt }, { 111, G::Wav, kWavAt } };
    const ButtonPainter painter;
    for (const Button& b : buttons) {
        for (int held = 0; held < 2; ++held) {
            const QImage art = painter.paint(b.glyph, held != 0);
            ok &= save(ButtonPainter::keyed(art, skin, b.at), dir, QString::number(b.id + held));
        }
    }
    return ok ? 0 : 1;
}

// Problems are printed but do not prevent the preview, so there is still a sheet to look at. The
// exit code is 1 if any were found or the sheet could not be saved.
int preview(const QString& resourceDir, const QString& drawnDir, const QString& out)
{
    const Preview preview(resourceDir);
    const QStringList problems = preview.check(drawnDir);
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    const QImage sheet = preview.compose();
    if (!sheet.scaled(sheet.size() * 2).save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when the application object is made, so this has to come first; it
    // lets the tool run without a display. The application object itself is needed for drawing
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so render with its one folder makes three.
    if (args.size() == 3 && args[1] == "render")
        return render(args[2]);
    if (args.size() == 5 && args[1] == "preview")
        return preview(args[2], args[3], args[4]);
    std::fprintf(stderr,
        "usage: tonvale_artwork render OUTDIR\n"
        "       tonvale_artwork preview RESOURCEDIR DRAWNDIR PREVIEW.png\n");
    // Wrong usage returns 2, which tells it apart from a failed render or preview with 1.
    return 2;
}
