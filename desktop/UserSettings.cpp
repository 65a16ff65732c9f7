// Reading the user's settings file, and only when it is a regular file.
#include "desktop/UserSettings.h"

#include "mci/SavedFormat.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonvale {

namespace {

    // Whether the file is there to be read. A FIFO or a device in its place would block the read,
    // and start-up with it, so it is opened without blocking and examined first; anything but a
    // regular file is told on standard error and not read.
    bool readable(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT)
                std::fprintf(stderr, "tonvale: the settings file %s cannot be read (%s); it is not used\n",
                    QFile::encodeName(path).constData(), std::strerror(errno));
            return false;
        }
        struct stat status { };
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        ::close(fd);
        if (!regular)
            std::fprintf(stderr, "tonvale: the settings file %s is not a regular file; it is not used\n",
                QFile::encodeName(path).constData());
        return regular;
    }

} // namespace

QString UserSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tonvale/tonvale.conf");
}

QString UserSettings::inputDevice()
{
    const QString path = filePath();
    if (!readable(path))
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(inputDeviceKey));
    // An unquoted INI value with commas reads as a list; ALSA names such as hw:CARD=USB,DEV=0 have them.
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(u',').trimmed();
    return value.toString().trimmed();
}

QString UserSettings::saveFormat(bool* unknown)
{
    if (unknown)
        *unknown = false;
    const QString path = filePath();
    if (!readable(path))
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    const QString value = settings.value(QLatin1String(saveFormatKey)).toString().trimmed().toLower();
    const bool known = value.isEmpty() || tv::mci::formatNamed(value.toStdString()).has_value();
    if (unknown)
        *unknown = !known;
    return known ? value : QString();
}

InputWarningThresholds UserSettings::warningThresholds()
{
    InputWarningThresholds thresholds;
    const QString path = filePath();
    if (!readable(path))
        return thresholds;
    const QSettings settings(path, QSettings::IniFormat);
    const auto number = [&](const char* key, double low, double high, double fallback) {
        bool ok = false;
        const double value = settings.value(QLatin1String(key)).toString().trimmed().toDouble(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    };
    thresholds.silenceDbfs = number("warnings/silence_dbfs", -200, 0, thresholds.silenceDbfs);
    thresholds.silenceMs = std::int64_t(number("warnings/silence_seconds", 1, 86400, 30) * 1000);
    thresholds.clippedPerSecond
        = std::uint64_t(number("warnings/clipped_per_second", 0, 1e9, double(thresholds.clippedPerSecond)));
    thresholds.stallMs = std::uint64_t(number("warnings/stall_seconds", 1, 86400, 5) * 1000);
    thresholds.lowRoomSeconds = number("warnings/low_room_minutes", 0, 1e6, thresholds.lowRoomSeconds / 60) * 60;
    return thresholds;
}

} // namespace tonvale
