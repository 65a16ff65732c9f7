/*
 * Derives the program's folder, name and title from the path of its executable, with a
 * process-wide override that replaces only the folder, so ExeName and Title still report the real
 * program.
 */
#include "App.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tv::forms {
namespace {
    QString pathForTesting;

    QString withoutTrailingSlash(QString path)
    {
        // Stops at one character so that "/" survives; "/opt/app//" becomes "/opt/app".
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    }

    QString programFile()
    {
        // Qt can give the file path only once an application object exists; before that the link
        // to the running executable is read.
        if (QCoreApplication::instance())
            return QCoreApplication::applicationFilePath();
        return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    }
}

QString App::Path()
{
    if (!pathForTesting.isEmpty())
        return withoutTrailingSlash(pathForTesting);
    return withoutTrailingSlash(QFileInfo(programFile()).absolutePath());
}

QString App::ExeName()
{
    return QFileInfo(programFile()).fileName();
}

QString App::Title()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? ExeName() : name;
}

QString App::HomeFolder()
{
    return withoutTrailingSlash(QDir::homePath());
}

void App::setPathForTesting(const QString& path)
{
    pathForTesting = path;
}

} // namespace tv::forms
