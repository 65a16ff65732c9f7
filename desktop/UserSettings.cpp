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
    const QVariant value = settings.value(QLatin1String(inputDeviceKey));
    // An unquoted INI value with commas reads as a list; ALSA names such as hw:CARD=USB,DEV=0 have them.
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(u',').trimmed();
    return value.toString().trimmed();
}

} // namespace tonvale
