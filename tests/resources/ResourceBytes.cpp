/*
 * Opens the path through QFile and returns all of its bytes.
 */
#include "ResourceBytes.h"

#include <QFile>

QByteArray ResourceBytes::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
