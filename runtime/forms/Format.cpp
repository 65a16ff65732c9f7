/*
 * Formats a number in three steps. The pattern is cut into prefix, number part and suffix; the
 * number part tells how many decimals to round to and how many digits must appear; then the
 * rounded digits are padded, grouped, trimmed and joined with the copied text. Rounding works on
 * decimal text, not on the binary value.
 */
#include "Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tv::forms {
namespace {
    // The decimal digits of |value| rounded half away from zero to `decimals` places, taken
    // from the value's 15 significant digits so that 1.005 counts as 1.005, not 1.00499...
    struct Digits {
        std::string whole; // no leading zeros; empty for 0
        std::string fraction; // exactly `decimals` digits
    };

    // For 1.005 and 2 decimals the mantissa is 100500000000000 and keep is 0 + 1 + 2 = 3. The kept
    // digits 100 are followed by a 5, so they become 101, which splits into whole "1" and fraction
    // "01".
    Digits roundedDigits(double value, int decimals)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.14e", std::abs(value));
        // d.dddddddddddddde±XX
        std::string mantissa;
        mantissa += text[0];
        mantissa.append(text + 2, 14);
        const int exponent = std::atoi(std::strchr(text, 'e') + 1);
        // Digit i of `mantissa` has weight 10^(exponent - i). Keep those with weight >= 10^-decimals.
        const int keep = exponent + 1 + decimals;
        std::string digits;
        // With a negative keep even the first digit lies too low to round up: 0.004 to 1 decimal
        // has keep -1 and gives zero.
        if (keep < 0) {
            digits = "";
        } else if (keep >= int(mantissa.size())) {
            digits = mantissa + std::string(keep - mantissa.size(), '0');
        } else {
            digits = mantissa.substr(0, keep);
            if (mantissa[keep] >= '5') {
                int i = int(digits.size()) - 1;
                // Nines turn to zeros and carry left. 9.99 to 1 decimal keeps 99, which becomes 00
                // and gains a leading 1, giving 10.0. With keep 0 there are no digits to raise, so
                // 0.06 to 1 decimal becomes a lone 1, padded to 0.1.
                while (i >= 0 && digits[i] == '9')
                    digits[i--] = '0';
                if (i >= 0)
                    ++digits[i];
                else
                    digits.insert(digits.begin(), '1');
            }
        }
        // digits now holds the number times 10^decimals, possibly shorter than the decimals.
        if (int(digits.size()) < decimals + 1)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        Digits result;
        // The padding above guarantees at least one digit more than `decimals`, so both cuts stay
        // within the string.
        result.whole = digits.substr(0, digits.size() - decimals);
        result.fraction = digits.substr(digits.size() - decimals);
        const auto first = result.whole.find_first_not_of('0');
        result.whole = first == std::string::npos ? std::string() : result.whole.substr(first);
        return result;
    }

    bool isPlaceholder(QChar c)
    {
        return c == QLatin1Char('0') || c == QLatin1Char('#');
    }
}

QString Format(double value, const QString& pattern)
{
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    // Infinity and NaN have no digits to lay out, so the pattern is not applied.
    if (!std::isfinite(value))
        return QString::number(value);

    // prefix, placeholders (with an optional point and thousands commas), suffix
    qsizetype begin = 0;
    while (begin < pattern.size() && !isPlaceholder(pattern[begin]) && pattern[begin] != QLatin1Char('.'))
        ++begin;
    qsizetype end = begin;
    // The number part is one unbroken run; placeholders after the first other character are copied
    // as suffix text.
    while (end < pattern.size()
        && (isPlaceholder(pattern[end]) || pattern[end] == QLatin1Char('.') || pattern[end] == QLatin1Char(',')))
        ++end;
    const QStringView prefix = QStringView(pattern).first(begin);
    const QStringView number = QStringView(pattern).sliced(begin, end - begin);
    const QStringView suffix = QStringView(pattern).sliced(end);

    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QStringView wholePattern = point < 0 ? number : number.first(point);
    const QStringView fractionPattern = point < 0 ? QStringView() : number.sliced(point + 1);
    const int minimumWhole = int(wholePattern.count(QLatin1Char('0')));
    const bool grouped = wholePattern.contains(QLatin1Char(','));
    int decimals = 0;
    int minimumDecimals = 0;
    for (const QChar c : fractionPattern) {
        if (isPlaceholder(c)) {
            ++decimals;
            // A 0 also makes the places before it compulsory: "0.#0" needs two decimals, "0.0#"
            // only one.
            if (c == QLatin1Char('0'))
                minimumDecimals = decimals;
        }
    }

    Digits digits = roundedDigits(value, decimals);
    std::string whole = digits.whole;
    if (int(whole.size()) < minimumWhole)
        whole.insert(0, minimumWhole - whole.size(), '0');
    // Works from the right so earlier insertions do not shift later positions: 1234567 becomes
    // 1234,567 and then 1,234,567.
    if (grouped)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(std::size_t(i), 1, ',');
    std::string fraction = digits.fraction;
    while (int(fraction.size()) > minimumDecimals && fraction.back() == '0')
        fraction.pop_back();

    // A value that rounds to zero loses its sign: -0.04 with "0.0" gives 0.0.
    const bool zero = digits.whole.empty() && digits.fraction.find_first_not_of('0') == std::string::npos;
    QString text;
    if (value < 0 && !zero)
        text += QLatin1Char('-');
    text += prefix.toString();
    text += QString::fromStdString(whole);
    // The point stays even when all decimals were trimmed, so 2 with "#.#" gives "2.".
    if (point >= 0)
        text += QLatin1Char('.') + QString::fromStdString(fraction);
    text += suffix.toString();
    return text;
}

} // namespace tv::forms
