/*
 * Gives result codes their printed form by searching a table expanded from the same list that
 * defines the constants, so a code added there prints by name without a change here.
 */
#include "HResult.h"

#include <utility>

namespace tv::com {

namespace {

#define TV_COM_HRESULT_NAME_(id, bits, name) std::pair<HResult, const char*> { id, name },
    constexpr std::pair<HResult, const char*> names[] = { TV_COM_HRESULTS(TV_COM_HRESULT_NAME_) };
#undef TV_COM_HRESULT_NAME_

} // namespace

const char* HResult::name() const
{
    for (const auto& [code, text] : names)
        if (code == *this)
            return text;
    return "HRESULT";
}

QString HResult::toString() const
{
    // Padded to eight digits: S_OK prints as S_OK (0x00000000).
    QString hex = QStringLiteral("%1").arg(bits(), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 (0x%2)").arg(QLatin1String(name()), hex);
}

std::ostream& operator<<(std::ostream& out, HResult result)
{
    return out << result.toString().toStdString();
}

} // namespace tv::com
