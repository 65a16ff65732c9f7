#include "recorder/RecordStartFailure.h"

#include "forms/MsgBox.h"
#include "mci/CacheFolder.h"
#include "mci/MciError.h"
#include "mci/SoundDevices.h"
#include "recorder/AppModule.h"
#include "recorder/RecordingCommands.h"

namespace tonvale {

QString recordStartFailureText(std::uint32_t mciError)
{
    // The device alias is still taken by a recording whose save dialog or message is open.
    if (mciError == tv::mci::MCIERR_DUPLICATE_ALIAS)
        return QStringLiteral("The last recording has not been saved yet. Save or discard it, then start again.");
    // The sound input is fine; the folder the recording would stream into is not.
    if (mciError == tv::mci::MCIERR_CACHE_FOLDER_REFUSED) {
        const std::string problem = tv::mci::CacheFolder::problem();
        return QStringLiteral("No recording was started.\n\n%1")
            .arg(problem.empty() ? commandErrorText(mciError) : QString::fromStdString(problem));
    }
    const QString device = QString::fromStdString(tv::mci::soundDevice());
    QString reason = lastStartFailureText();
    // The header already says the input cannot be opened; only "in use" adds to it.
    if (reason.isEmpty() && mciError == tv::base::number(tv::mci::Error::WaveInputsInUse))
        reason = commandErrorText(mciError);
    QString text = QStringLiteral("No recording was started: the sound input \"%1\" cannot be opened or cannot record.")
                       .arg(device);
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text + QStringLiteral("\n\nCheck that a microphone is connected and that the sound server is running.");
}

void reportRecordStartFailure(std::uint32_t mciError)
{
    tv::forms::MsgBox(recordStartFailureText(mciError), tv::forms::vbExclamation, messageTitle);
}

} // namespace tonvale
