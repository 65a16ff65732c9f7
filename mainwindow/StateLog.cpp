/*
 * Appends each line as UTF-8 to the log file; when opening failed, write silently drops the line.
 */
#include "mainwindow/StateLog.h"

namespace tonvale {

StateLog::StateLog(const QString& path)
    : m_file(path)
{
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

void StateLog::write(const QString& line)
{
    if (m_file.isOpen())
        m_file.write((line + u'\n').toUtf8());
}

} // namespace tonvale
