// The test-only program's log of what it shows: one line per event, appended unbuffered so that a
// test reading the file sees each line as soon as it is written.
#pragma once

#include <QFile>
#include <QString>

namespace tonvale {

class StateLog {
public:
    explicit StateLog(const QString& path);
    void write(const QString& line);

private:
    QFile m_file;
};

} // namespace tonvale
