/*
 * Builds the command strings for the sound service and sorts the replies by purpose. Recording
 * works on the single alias capture: starting opens and records it, saving writes it to a quoted
 * path, and failure texts are asked from it while it is still open. A capture that started stays
 * open until a caller closes it.
 */
#include "recorder/RecordingCommands.h"

#include "mci/Mci.h"
#include "mci/MciError.h"

#include <QFile>
#include <vector>

namespace tonvale {

namespace {
    // Outlives the device that gave it, because startCapture closes that device before the caller
    // asks for the text.
    QString lastStartFailure;
}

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
    // The extra byte is never offered to the service, so the text ends even when the reply fills
    // its whole length.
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
    // The callers put the reason inside their own sentences and add the punctuation, so "Disk
    // full." becomes "Disk full".
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

std::uint32_t saveCaptureAs(MciReplies& replies, const QString& path)
{
    if (!isQuotable(path))
        return tv::base::number(tv::mci::Error::FilenameRequired);
    return sendRecordingCommand(replies, "save capture " + quotedPath(path));
}

std::uint32_t startCapture(MciReplies& replies)
{
    lastStartFailure.clear();
    std::uint32_t result = sendRecordingCommand(replies, "open new type waveaudio alias capture");
    if (result == 0)
        result = sendRecordingCommand(replies, "record capture");
    if (result == 0)
        return 0;
    // The alias must be asked before the close that follows. The results of both commands are left
    // aside, so the caller gets the error of the open or record that failed.
    lastStartFailure = sendQuery("status capture error", 1024).trimmed();
    sendRecordingCommand(replies, "close capture");
    return result;
}

QString lastStartFailureText()
{
    return lastStartFailure;
}

} // namespace tonvale
