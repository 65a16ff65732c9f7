/*
 * One release on GlassWav runs the dialog, the input check, the clearing of the old output and the
 * start of the encoder in a single call. After that, handlers connected to the encoder's QProcess
 * carry the work: they collect its error output, move the progress line and report the end. Each
 * process is a child of m_encoders named after its MP3 path, which is how a later conversion of
 * the same file finds it. Error tail, progress token and cancel flag belong to one conversion, so
 * several can run side by side. The notifier and the progress line are optional and are tested
 * before use.
 */
#include "playback/Mp3Conversion.h"

#include "recorder/AppModule.h"
#include "recorder/PressState.h"
#include "recorder/WorkProgress.h"

#include "forms/App.h"
#include "forms/CommonDialog.h"
#include "forms/Files.h"
#include "forms/MsgBox.h"
#include "mci/WavReader.h"
#include "system/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

namespace {

// Set on an encoder whose output a new conversion of the same file has taken over.
constexpr const char* supersededProperty = "superseded";

} // namespace

namespace tonvale {

Mp3Conversion::Mp3Conversion(Mp3ConversionState& state, std::int16_t& iWavState, tv::forms::CommonDialog& dialog,
    std::function<tv::sys::HWND()> mainWindow)
    : m_state(state)
    , m_iWavState(iWavState)
    , m_dialog(dialog)
    , m_mainWindow(std::move(mainWindow))
{
}

Mp3Conversion::~Mp3Conversion()
{
    // The signals are cut first because waitForFinished would emit finished inside this loop, and
    // its handler would then use the notifier and the progress line during teardown. The -1 sets
    // no time limit, so closing blocks until the encoder has ended.
    for (QProcess* encoder : m_encoders.findChildren<QProcess*>()) {
        encoder->disconnect();
        encoder->waitForFinished(-1);
    }
}

void Mp3Conversion::setNotify(Notify notify)
{
    m_notify = std::move(notify);
}

QString Mp3Conversion::readyBody(const QString& mp3File)
{
    const QFileInfo file(mp3File);
    // Rounds up to whole KB: 12288 bytes give 12, 12289 give 13, and a file of 1 byte still shows
    // 1.
    return QStringLiteral("%1, %2 KB").arg(file.fileName()).arg((file.size() + 1023) / 1024);
}

QString Mp3Conversion::failureBody(int exitStatus, bool crashed, const QString& lastErrorLine)
{
    // The exit status is left out after a crash, when it carries no meaning.
    QString text = crashed ? QStringLiteral("lame stopped abnormally")
                           : QStringLiteral("lame ended with exit status %1").arg(exitStatus);
    if (!lastErrorLine.isEmpty())
        text += QStringLiteral(": ") + lastErrorLine;
    return text;
}

QString Mp3Conversion::lastLine(const QByteArray& errorOutput)
{
    // lame's progress lines carry terminal control sequences, which a notification would show raw.
    static const QRegularExpression controls(
        QStringLiteral("\\x1b\\[[0-9;?]*[ -/]*[@-~]|\\x1b[@-_]|[\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f\\x7f]"));
    // The pattern spares \r and \n because this split needs them. Its full escape sequence comes
    // before the short one, which would otherwise match just the escape and "[" and leave the
    // parameters in the text.
    const QStringList lines
        = QString::fromLocal8Bit(errorOutput).remove(controls).split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // Searched from the end, since output that closes with a line break leaves an empty last
    // piece: "a\rb\r" splits into "a", "b" and "", and gives "b".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (const QString trimmed = line->trimmed(); !trimmed.isEmpty())
            return trimmed;
    return {};
}

int Mp3Conversion::lastPercent(const QByteArray& errorOutput)
{
    static const QRegularExpression percent(QStringLiteral("\\(\\s*(\\d{1,3})%\\)"));
    int last = -1;
    // Matches come from left to right, so the latest percentage overwrites the earlier ones: "(
    // 9%) (10%)" gives 10.
    for (const auto& match : percent.globalMatch(QString::fromLatin1(errorOutput)))
        last = match.captured(1).toInt();
    return last;
}

QString Mp3Conversion::inputProblem(const QString& wavFile)
{
    const auto reader = tv::mci::WavReader::open(QFile::encodeName(wavFile).toStdString());
    if (reader && (*reader)->isWave())
        return {};
    // A file that opens but holds no wave gets the same text as one refused as invalid; other
    // errors count as unreadable.
    if (reader || reader.error() == tv::mci::Error::InvalidFile)
        return QStringLiteral("%1 is not a WAV file").arg(wavFile);
    return QStringLiteral("%1 cannot be read").arg(wavFile);
}

void Mp3Conversion::setProgress(WorkProgress* progress)
{
    m_progress = progress;
}

void Mp3Conversion::stopEncodersWriting(const QString& mp3File)
{
    for (QProcess* encoder : m_encoders.findChildren<QProcess*>(mp3File, Qt::FindDirectChildrenOnly)) {
        if (encoder->state() == QProcess::NotRunning)
            continue;
        // Marked before the kill, because finished is emitted within the wait below and its
        // handler reads this property to stay silent.
        encoder->setProperty(supersededProperty, true);
        encoder->kill();
        // Reaped before the file is cleared, so that the new encoder never shares it.
        encoder->waitForFinished(5000);
    }
}

void Mp3Conversion::startEncoder(const QString& encoder, const QString& wavFile, const QString& mp3File)
{
    auto* process = new QProcess(&m_encoders);
    // The name is the key by which stopEncodersWriting looks the process up, so it must be the
    // exact path the encoder writes.
    process->setObjectName(mp3File);
    process->setProgram(encoder);
    process->setArguments({ wavFile, mp3File });
    // With no input to wait for and its standard output discarded, the encoder talks to this
    // program through standard error alone.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by the stop button's callback and the finished handler. A killed process looks like a
    // crashed one, and this flag tells the two apart.
    auto cancelled = std::make_shared<bool>(false);
    WorkProgress::Token token = 0;
    if (m_progress)
        token = m_progress->begin(
            QStringLiteral("Converting %1 to MP3").arg(QFileInfo(wavFile).fileName()), [process, cancelled] {
                *cancelled = true;
                // The partial MP3 is not removed here but in the finished handler, when the
                // encoder can no longer write to it.
                process->kill();
            });
    // Progress lines can run to megabytes; only the tail tells why it failed.
    auto errorTail = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [this, process, errorTail, token] {
        errorTail->append(process->readAllStandardError());
        // Cutting to 4096 bytes only after passing 8192 avoids shifting the buffer on each read:
        // at 9000 bytes the first 4904 go.
        if (errorTail->size() > 8192)
            errorTail->remove(0, errorTail->size() - 4096);
        // Scans the joined tail rather than the new bytes, so a percentage split across two reads
        // is still found.
        if (const int percent = lastPercent(errorTail->right(512)); percent >= 0 && m_progress)
            m_progress->update(token, percent);
    });
    QObject::connect(process, &QProcess::finished, process,
        [this, process, errorTail, mp3File, token, cancelled](int exitCode, QProcess::ExitStatus status) {
            // Takes what arrived since the last read signal, which may hold the very line that
            // explains a failure.
            errorTail->append(process->readAllStandardError());
            if (m_progress)
                m_progress->end(token);
            if (*cancelled) {
                QFile::remove(mp3File);
                process->deleteLater();
                return;
            }
            // Neither a failure to tell nor a file to remove: the newer conversion writes it.
            if (process->property(supersededProperty).toBool()) {
                process->deleteLater();
                return;
            }
            const bool crashed = status == QProcess::CrashExit;
            if (m_notify) {
                // Exit status 0 is not enough: without an MP3 on disk the conversion is still told
                // as failed.
                if (!crashed && exitCode == 0 && QFileInfo(mp3File).isFile())
                    m_notify(QStringLiteral("MP3 ready"), readyBody(mp3File));
                else
                    m_notify(
                        QStringLiteral("MP3 conversion failed"), failureBody(exitCode, crashed, lastLine(*errorTail)));
            }
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, process, token](QProcess::ProcessError error) {
        // Other errors, such as a crash, are left to the finished handler. A process that failed
        // to start never emits finished, so its progress entry, message and deletion are dealt
        // with here.
        if (error != QProcess::FailedToStart)
            return;
        if (m_progress)
            m_progress->end(token);
        if (m_notify)
            m_notify(QStringLiteral("MP3 conversion failed"),
                QStringLiteral("lame could not be started: ") + process->errorString());
        process->deleteLater();
    });
    process->start();
}

void Mp3Conversion::setGlassWavNormalPainter(std::function<void()> paint)
{
    m_paintGlassWavNormal = std::move(paint);
}

std::optional<QString> Mp3Conversion::encoderPath(const QString& applicationFolder)
{
    QString folder = applicationFolder;
    // An empty folder stays empty, since adding the slash would turn it into the root directory.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const auto found = tv::sys::findProgram("lame", QFile::encodeName(folder).toStdString());
    if (!found)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(*found));
}

void Mp3Conversion::GlassWav_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (m_iWavState != Pressed)
        return;
    if (m_paintGlassWavNormal)
        m_paintGlassWavNormal();
    // Reset before the dialog, so that none of the early returns below leaves a press behind.
    m_iWavState = Released;

    m_dialog.setDialogTitle(QString::fromLatin1(dialogTitle));
    m_dialog.setFilter(QStringLiteral("Wav File (*.Wav)|*.Wav"));
    m_dialog.setFlags(dialogFlags);
    m_dialog.setCancelError(true);
    if (!m_dialog.ShowOpen())
        return;
    m_state.sWavFile = m_dialog.FileName();
    if (!tv::forms::FileExists(m_state.sWavFile))
        return;
    // Refused before anything is deleted or written.
    if (const QString problem = inputProblem(m_state.sWavFile); !problem.isEmpty()) {
        tv::forms::MsgBox(problem, tv::forms::vbExclamation, messageTitle);
        return;
    }
    // The suffix is added, not exchanged: take.wav becomes take.wav.mp3.
    m_state.sMp3File = m_state.sWavFile + QStringLiteral(".mp3");
    // Must come before the deletion, or an encoder still running could go on writing to this
    // output.
    stopEncodersWriting(m_state.sMp3File);
    if (tv::forms::FileExists(m_state.sMp3File))
        (void)tv::forms::Kill(m_state.sMp3File);

    const auto encoder = encoderPath(tv::forms::App::Path());
    if (!encoder) {
        tv::forms::MsgBox(QString::fromLatin1(encoderMissingText), tv::forms::vbExclamation, messageTitle);
        return;
    }
    startEncoder(*encoder, m_state.sWavFile, m_state.sMp3File);
}

} // namespace tonvale
