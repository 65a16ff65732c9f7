// The box offered at start for recordings left in the cache by a program that is no longer
// running (a crash, a signal, the end of the X session). It lists them, each with its length in
// seconds and its date and time, with the buttons "Save...", "Discard" and "Later". "Save..."
// puts them one after another through the main window's save dialog by the rules of a manual
// save; "Discard" removes them; "Later" keeps them for the next start. Nothing is removed unless
// the user chose it, and a cancelled save dialog keeps that recording.
#pragma once

#include "recorder/AppModule.h"

#include "mci/LeftRecordings.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv::forms {
class CommonDialog;
}

namespace tonvale {

// Where left recordings are found, saved and removed: the sound service's cache, or a test's own.
// A failed save may say why in words.
struct LeftRecordingStore {
    std::function<std::vector<tv::mci::LeftRecording>()> find;
    std::function<tv::base::Result<void, tv::mci::Error>(
        const std::filesystem::path& cacheFile, const std::filesystem::path& target, std::string& reason)>
        save;
    std::function<tv::base::Result<void, tv::mci::Error>(const std::filesystem::path& cacheFile)> discard;
};

// The sound service's cache folder.
LeftRecordingStore cacheFolderStore();

class LeftRecordingsOffer {
public:
    // sLastSaveFile becomes the file a recording is saved to.
    LeftRecordingsOffer(
        QString& sLastSaveFile, AppModule& module, tv::forms::CommonDialog& CommonDialog1, LeftRecordingStore store);

    // Shows the box when anything is left, then does what the user chose.
    void offer();

    // The box's text for these recordings, oldest first.
    static QString prompt(const std::vector<tv::mci::LeftRecording>& recordings);

private:
    // Asks for a file until the recording is saved there (true) or the dialog is cancelled.
    bool saveThroughDialog(const tv::mci::LeftRecording& recording);

    QString& m_sLastSaveFile;
    AppModule& m_module;
    tv::forms::CommonDialog& m_dialog;
    LeftRecordingStore m_store;
};

} // namespace tonvale
