// The Notify calls a dbusmock notification server logged, read back from its log file.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace tonvale::test {

// One entry a call: the call's arguments as the log spells them; none while there is no log.
inline QStringList notifyCalls(const QString& logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.contains(QStringLiteral(" Notify ")))
            found << line.section(QStringLiteral(" Notify "), 1);
    return found;
}

} // namespace tonvale::test
