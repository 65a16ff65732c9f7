// Reads an embedded resource whole; lives in a static library between the test and the resources.
#pragma once

#include <QByteArray>
#include <QString>

class ResourceBytes {
public:
    // Empty when the resource is missing.
    static QByteArray read(const QString& path);
};
