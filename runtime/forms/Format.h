// Number formatting with patterns of digit placeholders: "0" always shows a digit, "#" only a
// significant one, "." the decimal point, "," groups of thousands; other characters are copied.
// Examples: Format(2.5, "#.0") is "2.5", Format(0.4, "#.0") ".4", Format(7, "00") "07".
#pragma once

#include <QString>
#include <QStringView>

namespace tv::forms {

// Rounds half away from zero at the last decimal placeholder; an empty pattern gives the
// shortest decimal text.
QString Format(double value, const QString& pattern);

} // namespace tv::forms
