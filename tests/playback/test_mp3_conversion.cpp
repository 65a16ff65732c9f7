// Converting a WAV file to MP3: the open dialog and its cancel, the old output cleared first, the
// encoder looked up beside the program and then on PATH, the message when there is none, and the
// encoder started with the WAV path and the cleared MP3 name as its two arguments (a stand-in
// encoder that writes down its arguments, and the real lame).
#include "playback/Mp3Conversion.h"
#include "recorder/SkinButtonStates.h"

#include "support/WavFiles.h"

#include "forms/App.h"
#include "forms/CommonDialog.h"
#include "forms/MsgBox.h"
#include "forms/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using tonvale::Mp3Conversion;

namespace {

// Waits for a file that another process writes; false when it did not come.
bool waitForFile(const QString& path, qint64 minimumSize = 1)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (QFileInfo(path).size() >= minimumSize)
            return true;
        QThread::msleep(20);
    }
    return false;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Half a second of a 16-bit mono 440 Hz tone at 8000 Hz.
QByteArray shortWav()
{
    QByteArray data;
    for (int i = 0; i < 4000; ++i) {
        const auto sample = qint16(8000 * ((i * 440 / 8000) % 2 ? 1 : -1));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    return tonvale::test::pcmWav(8000, 1, 16, data);
}

class Mp3ConversionTest : public ::testing::Test {
protected:
    Mp3ConversionTest()
    {
        QDir().mkpath(appFolder());
        tv::forms::App::setPathForTesting(appFolder());
        // A terminal window would outlive the test; run the encoder without one.
        savedDisplay = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        savedPath = qgetenv("PATH");
        QDir().mkpath(path(QStringLiteral("my recordings")));
        wav = path(QStringLiteral("my recordings/take \"1\".wav"));
        writeFile(wav, shortWav());
    }
    ~Mp3ConversionTest() override
    {
        tv::forms::App::setPathForTesting({});
        qputenv("PATH", savedPath);
        if (!savedDisplay.isEmpty())
            qputenv("DISPLAY", savedDisplay);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString appFolder() const { return path(QStringLiteral("app")); }

    void release()
    {
        buttons.iWavState = tonvale::Pressed;
        conversion.GlassWav_MouseUp(1, 0, 400, 400);
    }

    // An encoder beside the program that writes each argument it got on a line of its own.
    QString installRecordingEncoder()
    {
        const QString script = QDir(appFolder()).filePath(QStringLiteral("lame"));
        const QString record = path(QStringLiteral("arguments.txt"));
        writeFile(script,
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n")
                .arg(record)
                .toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return record;
    }

    QTemporaryDir dir;
    QByteArray savedDisplay;
    QByteArray savedPath;
    QString wav;
    QWidget host;
    tv::forms::CommonDialog CommonDialog2 { &host };
    tv::forms::ScriptedPrompts prompts;
    tonvale::Mp3ConversionState state;
    tonvale::SkinButtonStates buttons;
    Mp3Conversion conversion { state, buttons.iWavState, CommonDialog2, [] { return tv::sys::HWND(0); } };
};

} // namespace

TEST(Mp3EncoderPath, IsLookedForBesideTheProgramFirst)
{
    QTemporaryDir dir;
    const QString encoder = QDir(dir.path()).filePath(QStringLiteral("lame"));
    QFile file(encoder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner);
    EXPECT_EQ(Mp3Conversion::encoderPath(dir.path()), encoder);
    EXPECT_EQ(Mp3Conversion::encoderPath(dir.path() + u'/'), encoder);
}

TEST_F(Mp3ConversionTest, CancelOrAMissingFileDoesNothing)
{
    const QString oldMp3 = wav + QStringLiteral(".mp3");
    writeFile(oldMp3, "old");
    const QString record = installRecordingEncoder();

    conversion.GlassWav_MouseUp(1, 0, 400, 400); // released without a press
    EXPECT_TRUE(prompts.fileDialogs.empty());

    prompts.answerFileDialog(std::unexpected(tv::forms::Error::Cancelled));
    release();
    prompts.answerFileDialog(path(QStringLiteral("typed but absent.wav")));
    release();

    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, tv::forms::FileDialogKind::Open);
    EXPECT_EQ(prompts.fileDialogs[0].title, QStringLiteral("Convert Wav File"));
    EXPECT_EQ(prompts.fileDialogs[0].filter, QStringLiteral("Wav File (*.Wav)|*.Wav"));
    EXPECT_EQ(prompts.fileDialogs[0].flags, 2052);
    EXPECT_TRUE(prompts.messageBoxes.empty());
    EXPECT_TRUE(QFileInfo::exists(oldMp3));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_EQ(buttons.iWavState, tonvale::Released);
}

TEST_F(Mp3ConversionTest, WithoutAnEncoderTheOldOutputIsClearedAndTheUserTold)
{
    const QString oldMp3 = wav + QStringLiteral(".mp3");
    writeFile(oldMp3, "old");
    qputenv("PATH", "");
    prompts.answerFileDialog(wav);

    release();

    EXPECT_EQ(state.sWavFile, wav);
    EXPECT_EQ(state.sMp3File, oldMp3);
    EXPECT_FALSE(QFileInfo::exists(oldMp3));
    ASSERT_EQ(prompts.messageBoxes.size(), 1u);
    EXPECT_EQ(prompts.messageBoxes[0].prompt, QStringLiteral("File lame is required for mp3 conversion"));
    EXPECT_EQ(prompts.messageBoxes[0].style, tv::forms::vbExclamation);
    EXPECT_EQ(prompts.messageBoxes[0].title, QStringLiteral("Tonvale"));
}

TEST_F(Mp3ConversionTest, TheEncoderGetsTheWavAndTheClearedMp3NameEachTime)
{
    const QString record = installRecordingEncoder();
    prompts.answerFileDialog(wav);
    prompts.answerFileDialog(wav);

    release();
    release();

    const QString mp3 = wav + QStringLiteral(".mp3");
    const QByteArray expected = (wav + u'\n' + mp3 + u'\n' + wav + u'\n' + mp3 + u'\n').toUtf8();
    ASSERT_TRUE(waitForFile(record, expected.size()));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_TRUE(prompts.messageBoxes.empty());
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
    ASSERT_TRUE(waitForFile(mp3, 200));
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(3);
    EXPECT_TRUE(head == "ID3" || (quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0));
}
