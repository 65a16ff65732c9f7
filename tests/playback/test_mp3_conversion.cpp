// Converting a WAV file to MP3: the open dialog and its cancel, every kind of input that is not a
// WAV file refused before anything is written, the old output cleared first, the encoder looked
// up beside the program and then on PATH, the message when there is none, the encoder started
// with the WAV path and the cleared MP3 name as its two arguments (a stand-in encoder that writes
// down its arguments, and the real lame), a second start on the same file replacing the encoder
// still running on it, and lame's progress shown until it is cancelled.
#include "playback/Mp3Conversion.h"
#include "recorder/SkinButtonStates.h"
#include "recorder/WorkProgress.h"

#include "support/WavFiles.h"

#include "forms/App.h"
#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "forms/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using tonvale::Mp3Conversion;

namespace {

// Waits for a file that another process writes; false when it did not come.
bool waitForFile(const QString& path, qint64 minimumSize = 1)
{
    // Polls by sleeping and runs no Qt events, so it suits output that another process writes on
    // its own. Anything that needs this program's event loop has to be awaited with runEventsUntil
    // instead.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        // QFileInfo gives size 0 for a path that does not exist, so the default minimum of 1 means
        // "present and not empty". A new object in each round reads the size afresh instead of a
        // cached one.
        if (QFileInfo(path).size() >= minimumSize)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Returns void because ASSERT_TRUE leaves its function with a bare return. A failed open therefore
// ends this helper but not its caller. The QFile destructor flushes and closes the file before the
// return, so a script written here is complete and no longer open for writing when it is started.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Half a second of a 16-bit mono 440 Hz tone at 8000 Hz.
QByteArray shortWav()
{
    // The 4000 two-byte samples make 8000 bytes of sound, to which pcmWav adds its 44 bytes of
    // header.
    QByteArray data;
    for (int i = 0; i < 4000; ++i) {
        // The division is in whole numbers: it gives 0 up to i = 18 and 1 from i = 19, where the
        // sample jumps from -8000 to 8000. The result is a square wave.
        const auto sample = qint16(8000 * ((i * 440 / 8000) % 2 ? 1 : -1));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    return tonvale::test::pcmWav(8000, 1, 16, data);
}

// Gives each test its own temporary folder with an "app" folder, where the program believes it
// runs, and one good WAV file under "my recordings". The conversion works on the fixture's state,
// buttons and dialog, so a test queues an answer in prompts, calls release() and then looks at
// those members and at the folder.
class Mp3ConversionTest : public ::testing::Test {
protected:
    Mp3ConversionTest()
    {
        // The folder has to exist before a test can put an encoder script into it. It starts
        // without one, so a test that installs none makes the lookup go on to PATH.
        QDir().mkpath(appFolder());
        tv::forms::App::setPathForTesting(appFolder());
        // A terminal window would outlive the test; run the encoder without one.
        savedDisplay = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        savedPath = qgetenv("PATH");
        // The folder name has a space and the file name has double quotes as well. A path that was
        // pasted into a command line without care would reach the encoder split or changed.
        QDir().mkpath(path(QStringLiteral("my recordings")));
        wav = path(QStringLiteral("my recordings/take \"1\".wav"));
        writeFile(wav, shortWav());
    }
    // The application path and the environment belong to the whole process, so what one test
    // changed would leak into the next.
    ~Mp3ConversionTest() override
    {
        tv::forms::App::setPathForTesting({});
        qputenv("PATH", savedPath);
        // qgetenv gives an empty array for an unset variable. Skipping the restore in that case
        // keeps an unset DISPLAY unset instead of defining it as empty.
        if (!savedDisplay.isEmpty())
            qputenv("DISPLAY", savedDisplay);
    }

    // Joins names and creates nothing, so it also serves for files that are meant to be absent.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString appFolder() const { return path(QStringLiteral("app")); }

    void release()
    {
        // The handler ignores a release that no press came before, so the pressed state must be
        // set again for each call.
        buttons.iWavState = tonvale::Pressed;
        conversion.GlassWav_MouseUp(1, 0, 400, 400);
    }

    // An encoder beside the program that writes each argument it got on a line of its own.
    QString installRecordingEncoder()
    {
        const QString script = QDir(appFolder()).filePath(QStringLiteral("lame"));
        const QString record = path(QStringLiteral("arguments.txt"));
        // The script appends, so the arguments of several starts gather in one file in the order
        // of the starts. Quoting "$@" keeps an argument with spaces on one line, and arg()
        // replaces %1 but leaves the %s for printf alone.
        writeFile(script,
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n")
                .arg(record)
                .toUtf8());
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return record;
    }

    // Removes the folder and what the test left in it when the fixture is destroyed. It is
    // declared before the members that the constructor body fills from path().
    QTemporaryDir dir;
    QByteArray savedDisplay;
    QByteArray savedPath;
    QString wav;
    QWidget host;
    tv::forms::CommonDialog CommonDialog2 { &host };
    tv::forms::ScriptedPrompts prompts;
    tonvale::Mp3ConversionState state;
    tonvale::SkinButtonStates buttons;
    // Declared last because it is built from the members above and must be destroyed before them.
    // The window callback returns a null handle.
    Mp3Conversion conversion { state, buttons.iWavState, CommonDialog2, [] { return tv::sys::HWND(0); } };
};

} // namespace

// Runs events until `done` holds; false when it did not within a minute.
bool runEventsUntil(const std::function<bool()>& done)
{
    // The counterpart of waitForFile for results that arrive through signals and timers, such as
    // progress captions and the notice at the end.
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns true without
    // running an event.
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        // The time limit brings control back to the loop even under a steady stream of events, so
        // the condition and the one-minute deadline are tested again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

// Builds one RIFF chunk: a four-character id, the body size as four bytes, and the body. Exactly
// four characters of the id are taken, which is why "fmt " carries a space. No padding is added,
// so bodies should have an even length, as those below do.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    // The size goes out lowest byte first whatever the machine's own order: a body of 400 bytes
    // (0x190) gives 90 01 00 00.
    const auto size = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        bytes.append(char(size >> (8 * i)));
    return bytes + body;
}

// A "fmt " chunk of plain PCM with the given tag, channels and rate.
QByteArray format(quint16 tag, quint16 channels, quint32 rate)
{
    QByteArray body;
    // Appends the low `bytes` bytes of the value, lowest first, so the tag 0x3412 is stored as 12
    // 34.
    const auto put = [&body](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            body.append(char(value >> (8 * i)));
    };
    put(tag, 2);
    put(channels, 2);
    put(rate, 4);
    // The byte rate and the block size follow from two bytes per sample: one channel at 8000 Hz
    // gives 16000 and 2. With zero channels or a zero rate the dependent fields become zero too,
    // so the header still agrees with itself and the zero is what gets refused.
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    return chunk("fmt ", body);
}

// Wraps chunks in the outer container. The form type counts towards the RIFF size: a lone format
// chunk of 24 bytes gives 28. Passing another kind makes a well-formed container that is not a
// WAVE.
QByteArray riff(const QByteArray& chunks, const char* kind = "WAVE")
{
    QByteArray body(kind, 4);
    return chunk("RIFF", body + chunks);
}

// The bytes of a sound file of another kind, made by libsndfile.
QByteArray otherSoundFile(int kind)
{
    // The folder is private to this call and goes away on return, so the file never shows up among
    // those that the test counts in its own folder.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("sound"));
    tonvale::test::writeWav(file.toStdString(), 44100, 1, kind, tonvale::test::sine(440, 44100, 1, 4410));
    QFile in(file);
    // A file that cannot be read back gives an empty array, which the test detects before it uses
    // the bytes.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// One kind of input that must be refused. The name becomes part of the test's name, so it may hold
// just letters, digits and underscores. The bytes come from a function so that they are made when
// the test runs and not during static initialisation, when the encoded sounds would otherwise be
// produced.
struct BadInput {
    const char* name;
    std::function<QByteArray()> bytes;
};

// The cases go from no structure at all, through RIFF files with a single part missing or
// impossible, to real sound files of other formats. The cut header ends after 30 of its 44 bytes,
// in the middle of the byte rate field.
const BadInput badInputs[] = {
    { "empty", [] { return QByteArray(); } },
    { "text", [] { return QByteArray("Shopping list: milk, bread, a new microphone.\n").repeated(40); } },
    { "random_bytes",
        [] {
            // A fixed formula instead of a random generator, so a failure can be repeated: the
            // bytes begin 13, 151, 38.
            QByteArray bytes;
            for (int i = 0; i < 4096; ++i)
                bytes.append(char((i * 7919 + 13) % 251));
            return bytes;
        } },
    { "cut_header", [] { return shortWav().left(30); } },
    { "riff_but_not_wave", [] { return riff(chunk("data", QByteArray(400, 'x')), "AVI "); } },
    { "no_format_chunk", [] { return riff(chunk("data", QByteArray(400, 0))); } },
    { "no_data_chunk", [] { return riff(format(1, 1, 8000)); } },
    { "no_channels", [] { return riff(format(1, 0, 8000) + chunk("data", QByteArray(400, 0))); } },
    { "no_rate", [] { return riff(format(1, 1, 0) + chunk("data", QByteArray(400, 0))); } },
    { "unknown_codec", [] { return riff(format(0x3412, 1, 8000) + chunk("data", QByteArray(400, 0))); } },
    { "flac", [] { return otherSoundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16); } },
    { "ogg_vorbis", [] { return otherSoundFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS); } },
    { "aiff", [] { return otherSoundFile(SF_FORMAT_AIFF | SF_FORMAT_PCM_16); } },
    { "mp3", [] { return otherSoundFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III); } },
};

// Adds the parameter to the conversion fixture, so each bad input runs with its own folder and
// prompts.
class BadInputTest : public Mp3ConversionTest, public testing::WithParamInterface<BadInput> { };

TEST_P(BadInputTest, IsRefusedAndNothingIsWritten)
{
    const QString notes = path(QStringLiteral("notes.wav"));
    const QByteArray bytes = GetParam().bytes();
    // Only the case named "empty" may have no bytes. Without this check a sound file that could
    // not be made would pass as a second empty input.
    ASSERT_TRUE(bytes.isEmpty() == (QByteArray(GetParam().name) == "empty"));
    // The file is named .wav in each case, so a refusal has to come from the content and not from
    // the extension.
    writeFile(notes, bytes);
    const QString oldMp3 = notes + QStringLiteral(".mp3");
    // An earlier output and a working encoder are both present, so the test can show that the
    // refusal comes before the old MP3 is cleared and before the encoder is started.
    writeFile(oldMp3, "old");
    const QString record = installRecordingEncoder();
    prompts.answerFileDialog(notes);

    release();

    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, notes + QStringLiteral(" is not a WAV file"));
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    QFile old(oldMp3);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_FALSE(QFileInfo::exists(record));
    // The two files are notes.wav and notes.wav.mp3. QDir::Files leaves out the folders, and the
    // encoder script lies inside one of them, so a third entry would be something the conversion
    // left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadInputTest, testing::ValuesIn(badInputs), [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mp3ConversionTest, ProgressOfALongConversionShowsAndCancelRemovesThePartialMp3)
{
    // The fixture's program folder holds no encoder here, so the conversion has to find the
    // installed one through PATH.
    if (!QFileInfo(QStringLiteral("/usr/bin/lame")).isExecutable())
        GTEST_SKIP() << "lame is not installed";
    tv::forms::Label line { &host };
    tv::forms::CommandButton cancel { &host };
    tonvale::WorkProgress progress { line, cancel };
    conversion.setProgress(&progress);
    // Twenty minutes of 16-bit stereo at 44.1 kHz.
    const QString take = path(QStringLiteral("my recordings/long take.wav"));
    {
        SF_INFO info {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(QFile::encodeName(take).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // One second of interleaved stereo, written 1200 times. At 440 Hz a second holds whole
        // cycles, so the pieces join without a jump. The file comes to about 212 MB, long enough
        // for the encoder to be still at work when the cancel comes.
        const std::vector<std::int16_t> second = tonvale::test::sine(440, 44100, 2, 44100, 0.3);
        for (int i = 0; i < 20 * 60; ++i)
            sf_writef_short(file, second.data(), 44100);
        sf_close(file);
    }
    prompts.answerFileDialog(take);

    release();

    const QString mp3 = take + QStringLiteral(".mp3");
    // isHidden() tells whether the widget itself was hidden or shown. isVisible() would be false
    // throughout, since the host window is never shown.
    EXPECT_FALSE(line.isHidden());
    EXPECT_FALSE(cancel.isHidden());
    const QRegularExpression shown(QStringLiteral("^Converting long take\\.wav to MP3: ([0-9]+)%$"));
    // Waits for a percentage above zero and for bytes in the MP3, so that the cancel meets a
    // conversion under way with a partial file to remove.
    ASSERT_TRUE(runEventsUntil([&] {
        const auto match = shown.match(line.Caption());
        return match.hasMatch() && match.captured(1).toInt() > 0 && QFileInfo(mp3).size() > 0;
    })) << line.Caption().toStdString();

    cancel.setValue(true);

    // The end of the work is awaited with events running, and the file and the widgets are
    // examined after it.
    ASSERT_TRUE(runEventsUntil([&] { return !progress.busy(); }));
    EXPECT_FALSE(QFileInfo::exists(mp3));
    EXPECT_TRUE(line.isHidden());
    EXPECT_TRUE(cancel.isHidden());
    // A cancel is the user's own wish and must not be reported as a failed conversion.
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

TEST(Mp3Progress, ReadsTheLastPercentageLamePrinted)
{
    // lame redraws its progress line after a carriage return, so one piece of output can hold
    // several percentages. Here 0 and 9 are both present and the later one counts, although its
    // line is cut off.
    EXPECT_EQ(Mp3Conversion::lastPercent("     0/2298   ( 0%)|    0:00/    0:00|\r   200/2298   ( 9%)|  0:00/"), 9);
    EXPECT_EQ(Mp3Conversion::lastPercent("  2298/2298   (100%)|    0:02/    0:02|"), 100);
    EXPECT_EQ(Mp3Conversion::lastPercent("Encoding take.wav to take.wav.mp3\n"), -1);
    // The percent signs in lame's closing table have no number before them and must not be taken
    // for progress; -1 stands for "none found".
    EXPECT_EQ(Mp3Conversion::lastPercent("----00:57-----\n   kbps        MS  %     long switch short %"), -1);
}

TEST(Mp3Failure, TellsLamesLastLineWithoutTerminalControls)
{
    EXPECT_EQ(Mp3Conversion::lastLine("Encoding take.wav\nCould not open take.wav\n\n"), "Could not open take.wav");
    // A carriage return ends a line just as a newline does, so the progress text before it is
    // dropped. The erase and colour sequences and the bell are removed from what remains.
    EXPECT_EQ(Mp3Conversion::lastLine("  200/2298 ( 9%)\x1b[K\r\x1b[1;31mError writing take.mp3\x1b[0m\x07\r"),
        "Error writing take.mp3");
    // Text made up of controls and line ends leaves an empty result.
    EXPECT_EQ(Mp3Conversion::lastLine("\x1b[K\r\n"), "");
}

TEST(Mp3EncoderPath, IsLookedForBesideTheProgramFirst)
{
    QTemporaryDir dir;
    const QString encoder = QDir(dir.path()).filePath(QStringLiteral("lame"));
    QFile file(encoder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The file has to be executable to count as an encoder that can be started.
    QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner);
    EXPECT_EQ(Mp3Conversion::encoderPath(dir.path()), encoder);
    // A trailing slash on the folder must not lead to a doubled slash in the result.
    EXPECT_EQ(Mp3Conversion::encoderPath(dir.path() + u'/'), encoder);
}

TEST_F(Mp3ConversionTest, CancelOrAMissingFileDoesNothing)
{
    const QString oldMp3 = wav + QStringLiteral(".mp3");
    writeFile(oldMp3, "old");
    const QString record = installRecordingEncoder();

    conversion.GlassWav_MouseUp(1, 0, 400, 400); // released without a press
    EXPECT_TRUE(prompts.fileDialogs.empty());

    // Two answers are given in turn: a dialog that the user cancelled, and a name that was typed
    // in but does not exist. Both must end without a message.
    prompts.answerFileDialog(std::unexpected(tv::forms::Error::Cancelled));
    release();
    prompts.answerFileDialog(path(QStringLiteral("typed but absent.wav")));
    release();

    // Two dialogs for three releases: the first release, without a press, opened none.
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, tv::forms::FileDialogKind::Open);
    EXPECT_EQ(prompts.fileDialogs[0].title, QStringLiteral("Convert Wav File"));
    EXPECT_EQ(prompts.fileDialogs[0].filter, QStringLiteral("Wav File (*.Wav)|*.Wav"));
    EXPECT_EQ(prompts.fileDialogs[0].flags, 2052);
    EXPECT_TRUE(prompts.messageBoxes.empty());
    EXPECT_TRUE(QFileInfo::exists(oldMp3));
    EXPECT_FALSE(QFileInfo::exists(record));
    // The button goes back to released even though nothing was converted.
    EXPECT_EQ(buttons.iWavState, tonvale::Released);
}

TEST_F(Mp3ConversionTest, WithoutAnEncoderTheOldOutputIsClearedAndTheUserTold)
{
    const QString oldMp3 = wav + QStringLiteral(".mp3");
    writeFile(oldMp3, "old");
    // With PATH empty and no script in the program folder, both places of the lookup fail. The
    // destructor puts PATH back.
    qputenv("PATH", "");
    prompts.answerFileDialog(wav);

    release();

    EXPECT_EQ(state.sWavFile, wav);
    EXPECT_EQ(state.sMp3File, oldMp3);
    // The old MP3 is removed before the encoder is looked up, so it is gone although no new one
    // follows.
    EXPECT_FALSE(QFileInfo::exists(oldMp3));
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("File lame is required for mp3 conversion"));
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
}

TEST_F(Mp3ConversionTest, TheEncoderGetsTheWavAndTheClearedMp3NameEachTime)
{
    const QString record = installRecordingEncoder();
    // One answer is queued for each of the two releases.
    prompts.answerFileDialog(wav);
    prompts.answerFileDialog(wav);
    const QString mp3 = wav + QStringLiteral(".mp3");
    // The script writes each argument on its own line, so one start gives the WAV path and then
    // the MP3 name. Two starts give this text twice.
    const QByteArray once = (wav + u'\n' + mp3 + u'\n').toUtf8();
    const QByteArray expected = once + once;

    release();
    // A second start on the same file while the first still runs would replace it.
    ASSERT_TRUE(waitForFile(record, once.size()));
    release();

    ASSERT_TRUE(waitForFile(record, expected.size()));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_TRUE(prompts.messageBoxes.empty());
}

TEST_F(Mp3ConversionTest, StartedAgainOnTheSameFileItReplacesTheRunningEncoder)
{
    // Each encoder writes down its pid, then waits for a line on the pipe before writing its MP3.
    const QString record = path(QStringLiteral("started.txt"));
    const QString gate = path(QStringLiteral("gate"));
    // Opening a pipe to read blocks until someone opens it to write, so each encoder stays alive
    // until the test lets it go on.
    ASSERT_EQ(mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    const QString script = QDir(appFolder()).filePath(QStringLiteral("lame"));
    writeFile(script,
        QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nread line < '%2'\nhead -c 3000 /dev/zero > \"$2\"\n")
            .arg(record, gate)
            .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    std::vector<std::pair<QString, QString>> notices;
    conversion.setNotify([&](const QString& summary, const QString& body) { notices.emplace_back(summary, body); });
    prompts.answerFileDialog(wav);
    prompts.answerFileDialog(wav);

    release();
    // The pid in the file proves that the first encoder is running before the second release.
    ASSERT_TRUE(waitForFile(record));
    release();
    // Events have to run while the second encoder is awaited. Counting newlines makes sure that
    // the second pid is written in full.
    ASSERT_TRUE(runEventsUntil([&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') == 2;
    }));

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = file.readAll().trimmed().split('\n');
    ASSERT_EQ(pids.size(), 2);
    // Signal 0 delivers nothing and just tests whether the process exists. An ended child that
    // nobody has waited for would still count as existing, so this also shows that the first
    // encoder was reaped.
    EXPECT_NE(kill(pids[0].toInt(), 0), 0) << "the first encoder still runs";
    EXPECT_EQ(kill(pids[1].toInt(), 0), 0);
    {
        // The inner scope closes the pipe, which flushes the line to the waiting encoder. Without
        // that the text could stay in QFile's buffer.
        QFile open(gate);
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
        open.write("go\n");
    }
    const QString mp3 = wav + QStringLiteral(".mp3");
    ASSERT_TRUE(runEventsUntil([&] { return !notices.empty(); }));
    // Exactly one notice is expected: the replaced encoder must not announce a result or a failure
    // of its own. The body has the file name without its folder, and 3000 bytes are shown as 3 KB.
    EXPECT_EQ(notices,
        (std::vector<std::pair<QString, QString>> {
            { QStringLiteral("MP3 ready"), QStringLiteral("take \"1\".wav.mp3, 3 KB") } }));
    EXPECT_EQ(QFileInfo(mp3).size(), 3000);
}

TEST_F(Mp3ConversionTest, TheRealEncoderWritesAnMp3BesideTheWav)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/lame")).isExecutable())
        GTEST_SKIP() << "lame is not installed";
    const QString spaced = path(QStringLiteral("my recordings/take 1.wav"));
    writeFile(spaced, shortWav());
    prompts.answerFileDialog(spaced);

    release();

    // The output is the name that was cleared before the start, not lame's own choice.
    const QString mp3 = spaced + QStringLiteral(".mp3");
    // Waiting for 200 bytes also guarantees that the three bytes read below are there.
    ASSERT_TRUE(waitForFile(mp3, 200));
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(3);
    // An MP3 file starts either with an ID3 tag or directly with a frame, whose first eleven bits
    // are set: 0xFF and then a byte such as 0xFB, where 0xFB & 0xE0 is 0xE0.
    EXPECT_TRUE(head == "ID3" || (quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0));
}
