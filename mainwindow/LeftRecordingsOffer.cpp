/*
 * Finds recordings left in the store, asks once what to do with them all, and carries out the
 * answer. Saving runs a dialog loop per recording that ends with a successful save or a dialog
 * that returns without a file. The store's three functions do the file work, so the same flow runs
 * on the real cache or on a substitute. A successful save also updates the caller's last file name
 * and the module's flag.
 */
#include "mainwindow/LeftRecordingsOffer.h"

#include "recorder/RecordingCommands.h"
#include "recorder/RecordingCycle.h"

#include "forms/CommonDialog.h"
#include "forms/MsgBox.h"
#include "forms/PromptService.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <cmath>

namespace tonvale {

using namespace tv::forms;

LeftRecordingStore cacheFolderStore()
{
    return { &tv::mci::findLeftRecordings,
        [](const std::filesystem::path& cacheFile, const std::filesystem::path& target, std::string& reason) {
            return tv::mci::saveLeftRecording(cacheFile, target, &reason);
        },
        [](const std::filesystem::path& cacheFile) { return tv::mci::discardLeftRecording(cacheFile); } };
}

LeftRecordingsOffer::LeftRecordingsOffer(
    QString& sLastSaveFile, AppModule& module, CommonDialog& CommonDialog1, LeftRecordingStore store)
    : m_sLastSaveFile(sLastSaveFile)
    , m_module(module)
    , m_dialog(CommonDialog1)
    , m_store(std::move(store))
{
}

QString LeftRecordingsOffer::prompt(const std::vector<tv::mci::LeftRecording>& recordings)
{
    QString text = recordings.size() == 1
        ? QStringLiteral("A recording was not saved when Tonvale last ended:\n")
        : QStringLiteral("%1 recordings were not saved when Tonvale last ended:\n").arg(recordings.size());
    const QLocale locale;
    for (const tv::mci::LeftRecording& recording : recordings) {
        // fromMSecsSinceEpoch counts from 1970 in UTC and yields local time, so the modification
        // time must come from a clock with that epoch. The cast drops fractions of a millisecond.
        const QDateTime made = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(recording.modified.time_since_epoch()).count());
        // The length is rounded to whole seconds, halves upwards: 2.5 is listed as 3 sec and 0.4
        // as 0 sec.
        text += QStringLiteral("\n%1 sec, %2")
                    .arg(std::llround(recording.seconds()))
                    .arg(locale.toString(made.date(), QLocale::ShortFormat) + u' '
                        + made.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return text
        + (recordings.size() == 1 ? QStringLiteral("\n\nSave it now, discard it, or keep it for later?")
                                  : QStringLiteral("\n\nSave them now, discard them, or keep them for later?"));
}

void LeftRecordingsOffer::offer()
{
    // A store without a find function turns the offer off. One that has it needs save and discard
    // too, as they are called without this check.
    if (!m_store.find)
        return;
    const std::vector<tv::mci::LeftRecording> recordings = m_store.find();
    if (recordings.empty())
        return;

    // The captions follow the order of the Yes, No and Cancel buttons, so the switch reads vbYes
    // as save and vbNo as discard; any other answer leaves the recordings alone.
    MessageBoxRequest box { prompt(recordings), vbYesNoCancel | vbQuestion, messageTitle,
        { QStringLiteral("Save..."), QStringLiteral("Discard"), QStringLiteral("Later") } };
    switch (PromptService::current().msgBox(box)) {
    case vbYes:
        // The result is not looked at: cancelling the dialog for the first of two recordings still
        // brings up the dialog for the second.
        for (const tv::mci::LeftRecording& recording : recordings)
            saveThroughDialog(recording);
        return;
    case vbNo:
        // One that cannot be removed stays and is offered again next time.
        for (const tv::mci::LeftRecording& recording : recordings)
            (void)m_store.discard(recording.path);
        return;
    default:
        return;
    }
}

bool LeftRecordingsOffer::saveThroughDialog(const tv::mci::LeftRecording& recording)
{
    for (;;) {
        // The dialog belongs to the caller, so its settings are made afresh on each pass.
        // CancelError makes ShowSave report a cancel as a failure, which is the way out of the
        // loop without saving.
        m_dialog.setDialogTitle(QString::fromLatin1(RecordingCycle::saveDialogTitle));
        m_dialog.setFilter(QString::fromLatin1(RecordingCycle::saveFilter));
        m_dialog.setFlags(RecordingCycle::saveDialogFlags);
        m_dialog.setCancelError(true);
        if (!m_dialog.ShowSave())
            return false;
        const QString chosen = m_dialog.FileName();
        const QString failure = QStringLiteral("The recording could not be saved as  %1").arg(chosen);
        // The same names as a manual save accepts, so that a name works in both or in neither.
        if (!isQuotable(chosen)) {
            MsgBox(failure + QString::fromLatin1(RecordingCycle::unquotableNameText), vbExclamation, messageTitle);
            continue;
        }
        std::string reason;
        const auto saved
            = m_store.save(recording.path, std::filesystem::path(QFile::encodeName(chosen).toStdString()), reason);
        // The store's own words are preferred; if it gave none, the text for the error code is
        // shown instead. The loop then asks for another place for the same recording.
        if (!saved) {
            const QString why = reason.empty() ? commandErrorText(tv::base::number(saved.error()))
                                               : QString::fromLocal8Bit(reason.data(), qsizetype(reason.size()));
            MsgBox(failure + QStringLiteral("\n\n") + why
                    + QStringLiteral("\n\nPlease choose another place; the recording is kept until then."),
                vbExclamation, messageTitle);
            continue;
        }
        // Reached after a successful save, so failed or cancelled attempts leave both values as
        // they were. When several recordings are saved in turn, the last one's file name remains.
        m_module.gbAutoRecLast = False;
        m_sLastSaveFile = chosen;
        MsgBox(QStringLiteral("Recording saved as  ") + chosen, vbInformation, messageTitle);
        return true;
    }
}

} // namespace tonvale
