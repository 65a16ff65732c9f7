/*
 * Sends text commands to the sound service and hands back error numbers, replies and sentences for
 * the user. Most senders block until the command returns; sendRecordingCommandAside instead gives
 * one command to a worker thread and runs a nested event loop, so other handlers can run in the
 * middle of it and have to ask recordingCommandAside first. The device alias "capture" ties the
 * recording calls together: startCapture opens it, saveCaptureAs writes it out, and it stays open
 * after a save until a "close capture" is sent.
 */
#include "recorder/RecordingCommands.h"

#include "recorder/WorkProgress.h"

#include "mci/Mci.h"
#include "mci/MciError.h"
#include "mci/SaveProgress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace tonvale {

namespace {
    QString lastStartFailure;
    // A count and not a flag: a handler run by the nested loop may send a second command aside,
    // and the answer must stay true until the outer one has ended too.
    int commandsAside = 0;
    // Work shorter than this shows nothing: a line that flashes up would only distract.
    constexpr qint64 momentMilliseconds = 300;
    constexpr int progressTickMilliseconds = 100;
} // namespace

std::uint32_t sendRecordingCommand(MciReplies& replies, const std::string& command)
{
    return tv::mci::mciSendString(command, replies.sMciBuffer.data(), std::uint32_t(replies.sMciBuffer.size()));
}

std::uint32_t sendPlaybackCommand(MciReplies& replies, const std::string& command)
{
    const std::uint32_t result = tv::mci::mciSendString(command, nullptr, 0);
    replies.sMciResult = QString::number(result);
    return result;
}

QString sendQuery(const std::string& command, std::uint32_t replyLength, std::uint32_t* error)
{
    // One char more than the service is told of, so the text still ends in a NUL when the reply
    // fills replyLength.
    std::vector<char> reply(replyLength + 1, '\0');
    const std::uint32_t result = tv::mci::mciSendString(command, reply.data(), replyLength);
    if (error)
        *error = result;
    return QString::fromLocal8Bit(reply.data());
}

std::string quotedPath(const QString& path)
{
    return tv::mci::quotePath(QFile::encodeName(path).toStdString());
}

bool isQuotable(const QString& path)
{
    return tv::mci::isQuotablePath(QFile::encodeName(path).toStdString());
}

QString commandErrorText(std::uint32_t error)
{
    const auto reason = tv::base::text(tv::mci::Error(error));
    return QString::fromUtf8(reason.data(), qsizetype(reason.size()));
}

QString recordingFailureReason(std::uint32_t error)
{
    QString reason = sendQuery("status capture error", 1024).trimmed();
    if (reason.isEmpty() && error != 0)
        reason = commandErrorText(error).trimmed();
    // Callers put the reason inside their own sentence and add the full stop themselves.
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

std::uint32_t sendRecordingCommandAside(
    MciReplies& replies, const std::string& command, WorkProgress* progress, const QString& what, bool cancellable)
{
    struct Outcome {
        std::uint32_t result = 0;
        std::array<char, 1024> reply {};
    };
    // The worker replies into its own buffer because handlers run by the loop may send commands
    // that write replies.sMciBuffer meanwhile.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    std::thread worker([outcome, command, &loop] {
        outcome->result = tv::mci::mciSendString(command, outcome->reply.data(), std::uint32_t(outcome->reply.size()));
        // Queued, so a command that ends before exec() starts still leaves its quit waiting for
        // the loop; a direct call that early would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QElapsedTimer clock;
    clock.start();
    WorkProgress::Token token = 0;
    QTimer tick;
    tick.setInterval(progressTickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!progress)
            return;
        if (!token && clock.elapsed() >= momentMilliseconds)
            token = progress->begin(what, cancellable ? std::function<void()>(tv::mci::cancelSave) : nullptr);
        const tv::mci::SaveProgress share = tv::mci::saveProgress();
        // 50 of 200 shows as 25; a total of 0 is skipped because it cannot be divided by.
        if (token && share.total > 0)
            progress->update(token, int(std::min<std::uint64_t>(100, share.done * 100 / share.total)));
    });
    tick.start();
    ++commandsAside;
    loop.exec();
    --commandsAside;
    // The outcome is read only after the join, when the worker can no longer write it.
    worker.join();
    if (token)
        progress->end(token);
    std::copy_n(
        outcome->reply.begin(), std::min(outcome->reply.size(), replies.sMciBuffer.size()), replies.sMciBuffer.begin());
    return outcome->result;
}

bool recordingCommandAside()
{
    return commandsAside > 0;
}

std::uint32_t saveCaptureAs(MciReplies& replies, const QString& path, WorkProgress* progress)
{
    if (!isQuotable(path))
        return tv::base::number(tv::mci::Error::FilenameRequired);
    return sendRecordingCommandAside(replies, "save capture " + quotedPath(path), progress,
        QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()), true);
}

std::uint32_t startCapture(MciReplies& replies)
{
    lastStartFailure.clear();
    std::uint32_t result = sendRecordingCommand(replies, "open new type waveaudio alias capture");
    if (result == 0)
        result = sendRecordingCommand(replies, "record capture");
    if (result == 0)
        return 0;
    // Asked before the close, while the alias can still name the device that failed.
    lastStartFailure = sendQuery("status capture error", 1024).trimmed();
    sendRecordingCommand(replies, "close capture");
    return result;
}

QString lastStartFailureText()
{
    return lastStartFailure;
}

} // namespace tonvale
