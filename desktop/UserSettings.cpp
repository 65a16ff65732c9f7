#include "desktop/UserSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace tonvale {

QString UserSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tonvale/tonvale.conf");
}

QString UserSettings::inputDevice()
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(inputDeviceKey)).toString().trimmed();
}

} // namespace tonvale
