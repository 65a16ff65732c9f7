// Resolving a stored font description to an installed font.
#include "Font.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <algorithm>

namespace tv::gdi {

namespace {

    // Asking the font database whether a face is installed runs the desktop's whole substitution
    // configuration (about 0.2 ms); labels ask at every paint. The installed faces do not change
    // while the program runs, so each name is asked once.
    bool isInstalled(const QString& name)
    {
        static QMutex mutex;
        static QHash<QString, bool> answers;
        const QMutexLocker locker(&mutex);
        const auto known = answers.constFind(name);
        if (known != answers.constEnd())
            return *known;
        return *answers.insert(name, QFontDatabase::hasFamily(name));
    }

} // namespace

QFont Font::toQFont() const
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    if (isInstalled(name))
        font.setFamily(name);
    else
        font.setFamily(QStringLiteral("Sans Serif"));
    font.setPointSizeF(size > 0 ? size : 8.25);
    // Weight 0 means "any weight"; both scales run from 100 (thin) to 900 (black).
    font.setWeight(QFont::Weight(weight <= 0 ? 400 : std::clamp<int>(weight, 1, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    return font;
}

} // namespace tv::gdi
