// Keys sent through xdotool to the window that has the keyboard, and the record panel opened and
// armed by them alone, as a user of the keyboard would.
#pragma once

#include "support/Desktop.h"

#include <QString>
#include <QStringList>

namespace tonvale::test {

// Each key in turn, by its X name.
inline void keys(const QString& names)
{
    xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40") } + names.split(u' '));
}

inline void typeText(const QString& text)
{
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
}

// From the main window with Record focused: opens the record panel, types the start time (`hour`
// on the 12-hour dial, `pm` for the afternoon) and the duration, activates the schedule and closes
// the panel. False when the panel did not show.
[[nodiscard]] inline bool armRecordPanelByKeys(
    int hour, int minute, int second, bool pm, int durationHours, int durationMinutes, int durationSeconds)
{
    keys(QStringLiteral("Tab Tab Tab Tab space")); // Schedule
    if (!eventually([] {
            return !xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("Record Panel") })
                        .trimmed()
                        .isEmpty();
        }))
        return false;
    // The panel opens with the start hour selected; each Tab to a field selects it.
    typeText(QString::number(hour));
    keys(QStringLiteral("Tab"));
    typeText(QString::number(minute));
    keys(QStringLiteral("Tab"));
    typeText(QString::number(second));
    keys(QStringLiteral("Tab"));
    typeText(pm ? QStringLiteral("p") : QStringLiteral("a"));
    keys(QStringLiteral("Tab Tab Tab Tab Tab")); // past the four spinners: duration hours
    typeText(QString::number(durationHours));
    keys(QStringLiteral("Tab"));
    typeText(QString::number(durationMinutes));
    keys(QStringLiteral("Tab"));
    typeText(QString::number(durationSeconds));
    keys(QStringLiteral("Tab Tab Tab Tab Tab Tab space Return")); // Activate, and close
    return true;
}

} // namespace tonvale::test
