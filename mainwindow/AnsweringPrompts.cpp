/*
 * Answers prompts without a user: a message box returns a fixed button picked from its style, and
 * a file dialog returns the path given at construction. Both first send a line of text to the
 * report callback, if one is set, so the log shows a prompt before it is answered.
 */
#include "mainwindow/AnsweringPrompts.h"

#include "forms/MsgBox.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace tonvale {

AnsweringPrompts::AnsweringPrompts(
    QString fileDialogAnswer, std::function<void(const QString&)> report, QString releaseFile)
    : m_fileDialogAnswer(std::move(fileDialogAnswer))
    , m_releaseFile(std::move(releaseFile))
    , m_report(std::move(report))
{
}

void AnsweringPrompts::holdUntilReleased() const
{
    // Without a release file the answer comes at once and no event loop is started.
    if (m_releaseFile.isEmpty())
        return;
    QEventLoop loop;
    // The folder is watched because the file need not exist yet. The watcher is connected before
    // the existence check below, so a file created between the two still ends the wait.
    QFileSystemWatcher watcher({ QFileInfo(m_releaseFile).absolutePath() });
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFileInfo::exists(m_releaseFile))
            loop.quit();
    });
    if (!QFileInfo::exists(m_releaseFile))
        loop.exec();
}

std::int16_t AnsweringPrompts::msgBox(const tv::forms::MessageBoxRequest& request)
{
    if (m_report)
        // One line per prompt, so that a reader of the log never takes a prompt's second line for
        // an event of its own.
        m_report(QStringLiteral("message %1|%2|%3")
                     .arg(request.title)
                     .arg(request.style)
                     .arg(QString(request.prompt).replace(u'\n', QStringLiteral("\\n"))));
    holdUntilReleased();
    // The low four bits hold the button set, the higher ones the icon and other options:
    // vbYesNoCancel | vbQuestion is 3 + 32 = 35, and 35 & 0xF = 3 gives vbYes.
    switch (request.style & 0xF) {
    case tv::forms::vbYesNo:
    case tv::forms::vbYesNoCancel:
        return tv::forms::vbYes;
    case tv::forms::vbAbortRetryIgnore:
        return tv::forms::vbAbort;
    case tv::forms::vbRetryCancel:
        return tv::forms::vbRetry;
    default:
        return tv::forms::vbOK;
    }
}

tv::base::Result<QString, tv::forms::Error> AnsweringPrompts::fileDialog(const tv::forms::FileDialogRequest& request)
{
    if (m_report)
        m_report(QStringLiteral("dialog %1").arg(request.title));
    if (m_fileDialogAnswer.isEmpty())
        return std::unexpected(tv::forms::Error::Cancelled);
    return m_fileDialogAnswer;
}

} // namespace tonvale
