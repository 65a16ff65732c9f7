// A font object as forms and controls keep it: face name, size in points, weight and style.
// Resolved to an installed font only when something is drawn with it.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

namespace tv::gdi {

struct Font {
    QString name { QStringLiteral("MS Sans Serif") };
    double size { 8.25 }; // points
    std::int16_t weight { 400 };
    std::int16_t charset { 0 };
    bool italic { false };
    bool underline { false };
    bool strikethrough { false };

    bool operator==(const Font&) const = default;

    // The nearest installed font: a face that is not installed becomes the desktop's sans serif.
    QFont toQFont() const;
};

} // namespace tv::gdi
