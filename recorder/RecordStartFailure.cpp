#include "recorder/RecordStartFailure.h"

#include "forms/MsgBox.h"
#include "mci/CacheFolder.h"
#include "mci/MciError.h"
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
    return QStringLiteral("No recording was started: the sound input cannot be opened or cannot record.\n\n%1")
        .arg(commandErrorText(mciError));
}

void reportRecordStartFailure(std::uint32_t mciError)
{
    tv::forms::MsgBox(recordStartFailureText(mciError), tv::forms::vbExclamation, QStringLiteral("Tonvale"));
}

} // namespace tonvale
