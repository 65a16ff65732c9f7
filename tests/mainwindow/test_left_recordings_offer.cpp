// The start-up box for recordings left in the cache, with scripted prompts and a store that keeps
// its recordings in memory: what each answer saves, removes and says, and the box itself.
#include "base/Result.h"
#include "mainwindow/LeftRecordingsOffer.h"
#include "recorder/RecordingCycle.h"
#include "recorder/RecordingState.h"

#include "forms/CommonDialog.h"
#include "forms/MsgBox.h"
#include "forms/ScriptedPrompts.h"
#include "mci/MciError.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <deque>
#include <gtest/gtest.h>

using tonvale::LeftRecordingsOffer;
using FormsError = tv::forms::Error;
using tv::mci::Error;
using tv::mci::LeftRecording;
namespace fs = std::filesystem;

namespace {

// One fixed instant for the made-up recordings; the box test builds its expected date and time
// from the same number of seconds, so the two must change together.
const std::chrono::system_clock::time_point madeAt = std::chrono::system_clock::from_time_t(1'798'000'000);

// Makes a recording whose length and age follow from its index. With 44100 to the second, index 0
// holds 458640, which is 10.4 seconds, and index 1 holds 11.4, so the box must drop the fraction
// to say "10 sec" and "11 sec". The index has to stay a single digit, because the tests read it
// back from the last character of the file's stem.
LeftRecording left(int index)
{
    return { fs::path("/cache/recording-" + std::to_string(index) + ".wav"),
        std::uint64_t(44100 * (10 + index) + 17640), {}, madeAt + std::chrono::minutes(index) };
}

// Recordings held in memory; a save or discard that succeeds removes the recording.
struct MemoryStore {
    std::vector<LeftRecording> recordings;
    // Results for the coming saves, taken from the front; once it is empty each further save
    // succeeds, so a case lists just its failures.
    std::deque<Error> saveResults;
    // Every attempt as source and target, the failed ones included.
    std::vector<std::pair<fs::path, fs::path>> saves;
    std::vector<fs::path> discards;

    // Finds the recording by its path alone, so two recordings in one test must not share a path;
    // a path that is not held changes nothing.
    void remove(const fs::path& path)
    {
        std::erase_if(recordings, [&](const LeftRecording& r) { return r.path == path; });
    }
    // The three functions an offer works through: list, save and discard. They hold a pointer to
    // this object, so it must outlive them and stay where it is. The list hands out a copy, so a
    // removal during the offer does not disturb a list already taken.
    tonvale::LeftRecordingStore store()
    {
        return { [this] { return recordings; },
            [this](const fs::path& from, const fs::path& to, std::string& reason) -> tv::base::Result<void, Error> {
                // Noted before the result is known, so a retried recording shows up once for each
                // try.
                saves.emplace_back(from, to);
                const Error result = saveResults.empty() ? Error::None : saveResults.front();
                if (!saveResults.empty())
                    saveResults.pop_front();
                // A failed save keeps the recording. It gives words of its own just for targets
                // under /full/; elsewhere the reason stays as the caller passed it, which is how a
                // case reaches the sentence made from the error.
                if (result == Error::None)
                    remove(from);
                else if (to.string().starts_with("/full/"))
                    reason = "No space left on device";
                if (result != Error::None)
                    return std::unexpected(result);
                return {};
            },
            [this](const fs::path& path) -> tv::base::Result<void, Error> {
                discards.push_back(path);
                remove(path);
                return {};
            } };
    }
};

// One run of the offer: the answers fed in, then what must have happened. The length of
// dialogAnswers is also the number of file dialogs expected, and a lastSaveFile of
// /music/earlier.wav means that nothing was saved.
struct OfferCase {
    const char* name;
    int leftCount;
    std::int16_t boxAnswer;
    std::vector<tv::base::Result<QString, FormsError>> dialogAnswers;
    std::vector<Error> saveResults;
    std::vector<std::pair<int, std::string>> saves; // recording index, target
    std::vector<int> stillLeft;
    std::vector<QString> messagesAfterTheBox;
    QString lastSaveFile;
};

// The refusal of a name that never gets as far as the store: the case that uses it expects no save
// for that target.
const QString quoteRefused = QStringLiteral("The recording could not be saved as  /music/a\"b.wav\n\nA file name "
                                            "cannot contain a double quote or a line break. Please choose another "
                                            "name; the recording is kept until then.");
// The store's own words when it has them, else the error's sentence.
const QString diskFull = QStringLiteral("The recording could not be saved as  /full/a.wav\n\nNo space left on "
                                        "device\n\nPlease choose another place; the recording is kept until then.");
// The middle part is taken from the error's own text rather than repeated here, so a change of
// that sentence does not break the test.
const QString writeFailed = QStringLiteral("The recording could not be saved as  /other/a.wav\n\n")
    + QString::fromUtf8(tv::base::text(Error::FileWrite).data())
    + QStringLiteral("\n\nPlease choose another place; the recording is kept until then.");

// Scripted prompts, a dialog and the program state an offer needs, with a store in memory.
class OfferBox : public ::testing::Test {
protected:
    tv::forms::ScriptedPrompts prompts;
    tv::forms::CommonDialog dialog;
    tonvale::RecordingState state;
    tonvale::AppModule module;
    MemoryStore memory;
};

class Offer : public OfferBox, public ::testing::WithParamInterface<OfferCase> { };

} // namespace

TEST_P(Offer, DoesWhatTheUserChoseAndNothingElse)
{
    // Runs one case: fills the store and the scripted answers, makes the offer once, then compares
    // what the store was asked to do, what it still holds and what the user was told.
    const OfferCase& c = GetParam();
    for (int i = 0; i < c.leftCount; ++i)
        memory.recordings.push_back(left(i));
    memory.saveResults.assign(c.saveResults.begin(), c.saveResults.end());
    prompts.answerMessageBox(c.boxAnswer);
    for (const auto& answer : c.dialogAnswers)
        prompts.answerFileDialog(answer);
    // Both values are set to something a successful save changes, so a save shows, and so does its
    // absence.
    state.sLastSaveFile = QStringLiteral("/music/earlier.wav");
    module.gbAutoRecLast = tonvale::True;

    LeftRecordingsOffer(state.sLastSaveFile, module, dialog, memory.store()).offer();

    // Turns paths back into indexes: the stem of /cache/recording-1.wav ends in '1', and taking
    // '0' from it gives 1.
    std::vector<std::pair<int, std::string>> saves;
    for (const auto& [from, to] : memory.saves)
        saves.emplace_back(from.stem().string().back() - '0', to.string());
    EXPECT_EQ(saves, c.saves);
    std::vector<int> stillLeft;
    for (const LeftRecording& r : memory.recordings)
        stillLeft.push_back(r.path.stem().string().back() - '0');
    EXPECT_EQ(stillLeft, c.stillLeft);

    // With nothing left there must be no box at all, even though an answer was queued for it.
    ASSERT_EQ(prompts.messageBoxes.empty(), c.leftCount == 0);
    std::vector<QString> after;
    // Box 0 is the offer itself, so the messages that follow a save or a refusal start at 1.
    for (std::size_t i = 1; i < prompts.messageBoxes.size(); ++i)
        after.push_back(prompts.messageBoxes[i].prompt);
    EXPECT_EQ(after, c.messagesAfterTheBox);
    // An extra question or an answer left unused both fail here.
    EXPECT_EQ(prompts.fileDialogs.size(), c.dialogAnswers.size());
    for (const auto& request : prompts.fileDialogs) {
        EXPECT_EQ(request.kind, tv::forms::FileDialogKind::Save);
        EXPECT_EQ(request.title, QStringLiteral("Save Recorded File"));
        EXPECT_EQ(request.filter,
            QStringLiteral(
                "Wav File (*.Wav)|*.Wav|FLAC File (*.flac)|*.flac|Ogg Opus File (*.opus)|*.opus|Ogg Vorbis File "
                "(*.ogg *.oga)|*.ogg;*.oga|MP3 File (*.mp3)|*.mp3"));
        EXPECT_EQ(request.flags, 2054);
    }
    // The mark for an automatic recording is cleared by a save and by nothing else: after Later or
    // Discard it keeps the True set above.
    EXPECT_EQ(state.sLastSaveFile, c.lastSaveFile);
    EXPECT_EQ(
        module.gbAutoRecLast, c.lastSaveFile == QStringLiteral("/music/earlier.wav") ? tonvale::True : tonvale::False);
}

// In the failing case the first save goes to /full/ and is explained in the store's words, the
// second goes to /other/ and is explained by the error's sentence, and the third finds the queue
// of results empty and succeeds. In the cancelled case recording 0 stays while the offer goes on
// to recording 1.
INSTANTIATE_TEST_SUITE_P(Answers, Offer,
    ::testing::Values(
        OfferCase { "NothingLeftAsksNothing", 0, tv::forms::vbYes, {}, {}, {}, {}, {}, "/music/earlier.wav" },
        OfferCase { "LaterKeepsThemAll", 2, tv::forms::vbCancel, {}, {}, {}, { 0, 1 }, {}, "/music/earlier.wav" },
        OfferCase { "DiscardRemovesThemAll", 2, tv::forms::vbNo, {}, {}, {}, {}, {}, "/music/earlier.wav" },
        OfferCase { "SaveAsksForEachInTurn", 2, tv::forms::vbYes,
            { QStringLiteral("/music/a.wav"), QStringLiteral("/music/b") }, {},
            { { 0, "/music/a.wav" }, { 1, "/music/b" } }, {},
            { QStringLiteral("Recording saved as  /music/a.wav"), QStringLiteral("Recording saved as  /music/b") },
            "/music/b" },
        OfferCase { "NameWithADoubleQuoteIsRefusedAndAskedAgain", 1, tv::forms::vbYes,
            { QStringLiteral("/music/a\"b.wav"), QStringLiteral("/music/c.wav") }, {}, { { 0, "/music/c.wav" } }, {},
            { quoteRefused, QStringLiteral("Recording saved as  /music/c.wav") }, "/music/c.wav" },
        OfferCase { "FailedSaveSaysWhyAndAsksAgain", 1, tv::forms::vbYes,
            { QStringLiteral("/full/a.wav"), QStringLiteral("/other/a.wav"), QStringLiteral("/music/a.wav") },
            { Error::FileWrite, Error::FileWrite },
            { { 0, "/full/a.wav" }, { 0, "/other/a.wav" }, { 0, "/music/a.wav" } }, {},
            { diskFull, writeFailed, QStringLiteral("Recording saved as  /music/a.wav") }, "/music/a.wav" },
        OfferCase { "CancelledDialogKeepsThatOneAndGoesOn", 2, tv::forms::vbYes,
            { std::unexpected(FormsError::Cancelled), QStringLiteral("/music/b.wav") }, {}, { { 1, "/music/b.wav" } },
            { 0 }, { QStringLiteral("Recording saved as  /music/b.wav") }, "/music/b.wav" }),
    [](const auto& info) { return std::string(info.param.name); });

// Answers Later both times, so the store is untouched and the wording can be read from the prompt,
// first for two recordings and then for one.
TEST_F(OfferBox, ListsEachRecordingByLengthDateAndTimeWithItsThreeButtons)
{
    memory.recordings = { left(0), left(1) };
    prompts.answerMessageBox(tv::forms::vbCancel);
    LeftRecordingsOffer(state.sLastSaveFile, module, dialog, memory.store()).offer();

    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    const auto& box = prompts.messageBoxes[0];
    EXPECT_EQ(box.title, QStringLiteral("Tonvale"));
    EXPECT_EQ(box.style, tv::forms::vbYesNoCancel | tv::forms::vbQuestion);
    EXPECT_EQ(box.buttonCaptions,
        (QStringList { QStringLiteral("Save..."), QStringLiteral("Discard"), QStringLiteral("Later") }));
    // Local time, as a user reads it, so the expected text follows the time zone and locale of the
    // machine that runs the test.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'798'000'000);
    const QStringList lines = box.prompt.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2 recordings"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("10 sec, "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(first.time().toString(QStringLiteral("HH:mm:ss")))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(QLocale().toString(first.date(), QLocale::ShortFormat)));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("11 sec, "))) << lines[3].toStdString();
    // The second recording was made one minute after the first.
    EXPECT_TRUE(lines[3].endsWith(first.addSecs(60).time().toString(QStringLiteral("HH:mm:ss"))));
    EXPECT_TRUE(box.prompt.endsWith(QStringLiteral("Save them now, discard them, or keep them for later?")));

    // One recording has its own wording: "it" in place of "them" and no count. The prompts keep
    // the earlier box, so this one is at index 1.
    memory.recordings = { left(0) };
    prompts.answerMessageBox(tv::forms::vbCancel);
    LeftRecordingsOffer(state.sLastSaveFile, module, dialog, memory.store()).offer();
    ASSERT_EQ(prompts.messageBoxes.size(), 2u);
    EXPECT_TRUE(prompts.messageBoxes[1].prompt.startsWith(QStringLiteral("A recording was not saved")));
    EXPECT_TRUE(
        prompts.messageBoxes[1].prompt.endsWith(QStringLiteral("Save it now, discard it, or keep it for later?")));
}

// What is said about a long path names it whole; the box breaks it at its folders.
TEST_F(OfferBox, LongPathsAreNamedWhole)
{
    // The folder alone is 407 characters long. The first save takes the one queued failure; the
    // second goes to the same folder and succeeds, since /full/ decides the words of a failure and
    // not whether one happens.
    memory.recordings = { left(0) };
    memory.saveResults = { Error::FileWrite };
    const QString folder = QStringLiteral("/full/") + QString(200, u'f') + u'/' + QString(200, u'g');
    prompts.answerMessageBox(tv::forms::vbYes);
    prompts.answerFileDialog(folder + QStringLiteral("/take.wav"));
    prompts.answerFileDialog(folder + QStringLiteral("/saved.wav"));
    LeftRecordingsOffer(state.sLastSaveFile, module, dialog, memory.store()).offer();

    ASSERT_EQ(prompts.messageBoxes.size(), 3u);
    // Just the first line is compared, as a failure goes on with its reason; a line break put
    // inside the path would cut this line short.
    EXPECT_EQ(prompts.messageBoxes[1].prompt.section(u'\n', 0, 0),
        QStringLiteral("The recording could not be saved as  ") + folder + QStringLiteral("/take.wav"));
    EXPECT_EQ(prompts.messageBoxes[2].prompt.section(u'\n', 0, 0),
        QStringLiteral("Recording saved as  ") + folder + QStringLiteral("/saved.wav"));
    EXPECT_EQ(state.sLastSaveFile, folder + QStringLiteral("/saved.wav"));
}
