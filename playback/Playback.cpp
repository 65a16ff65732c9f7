/*
 * A release on GlassPlay picks the last recording, opens it as voice1, measures it in milliseconds
 * and then in bytes, plays it and closes it, all within one handler. The wait in the middle runs
 * the event loop, so the stop commands can run while that handler is still on the stack. They are
 * tied together by sPlayMode: each mode query writes it, and the stop commands act only if the
 * last answer was "playing".
 */
#include "playback/Playback.h"
#include "recorder/PressState.h"

#include "recorder/RecordingCommands.h"

#include "forms/Files.h"
#include "forms/Format.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "mci/Mci.h"
#include "mci/MciError.h"
#include "recorder/AppModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstdint>
#include <unistd.h>

namespace tonvale {

namespace {

    constexpr std::uint32_t lengthReplySize = 255;
    constexpr std::uint32_t modeReplySize = 128;

} // namespace

Playback::Playback(PlaybackState& playback, MciReplies& replies, const QString& sLastSaveFile, std::int16_t& iPlayState,
    AppModule& module, tv::forms::Label& lengthLabel, tv::forms::Label& sizeLabel,
    std::function<QString()> recordTarget)
    : m_playback(playback)
    , m_replies(replies)
    , m_sLastSaveFile(sLastSaveFile)
    , m_iPlayState(iPlayState)
    , m_module(module)
    , m_lengthLabel(lengthLabel)
    , m_sizeLabel(sizeLabel)
    , m_recordTarget(std::move(recordTarget))
{
}

// Defined here because the header only declares QSocketNotifier, and the unique_ptr needs the
// complete type to delete it.
Playback::~Playback() = default;

void Playback::setGlassPlayNormalPainter(std::function<void()> paint)
{
    m_paintGlassPlayNormal = std::move(paint);
}

double Playback::leadingNumber(const QString& reply)
{
    // Walks over spaces, one sign, digits and an optional fraction, then converts just that
    // stretch: for " -2.5 ms" start is 1 and i ends at 5, which gives -2.5.
    qsizetype i = 0;
    while (i < reply.size() && reply[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < reply.size() && (reply[i] == u'-' || reply[i] == u'+'))
        ++i;
    bool digits = false;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps the scan to ASCII ones.
    while (i < reply.size() && reply[i].isDigit() && reply[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < reply.size() && reply[i] == u'.') {
        ++i;
        while (i < reply.size() && reply[i].isDigit() && reply[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point has no digits and counts as no number.
    if (!digits)
        return 0;
    bool ok = false;
    const double value = reply.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

QString Playback::lengthCaption(double milliseconds)
{
    return tv::forms::Format(milliseconds / 1000, QStringLiteral("#.0")) + QStringLiteral(" sec");
}

QString Playback::sizeCaption(double bytes)
{
    return tv::forms::Format(bytes / 1024, QStringLiteral("#.0")) + QStringLiteral(" KB");
}

QString Playback::unplayableReason(std::uint32_t error)
{
    switch (static_cast<tv::mci::Error>(error)) {
    case tv::mci::Error::InvalidFile:
        return QStringLiteral("it is not a sound file this program can read.");
    case tv::mci::Error::FileRead:
        return QStringLiteral("it cannot be read.");
    case tv::mci::Error::FileNotFound:
        return QStringLiteral("it is no longer there.");
    default:
        return commandErrorText(error);
    }
}

QString Playback::lastRecording() const
{
    // If the automatic recording was the last one and its file is gone, the result is empty; the
    // manual recording does not step in for it.
    if (m_module.gbAutoRecLast == True)
        return tv::forms::FileExists(m_module.gsAutoRecFile) ? m_module.gsAutoRecFile : QString();
    if (m_sLastSaveFile.isEmpty() || !tv::forms::FileExists(m_sLastSaveFile))
        return {};
    return m_sLastSaveFile;
}

void Playback::GlassPlay_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (m_iPlayState != Pressed)
        return;
    if (m_paintGlassPlayNormal)
        m_paintGlassPlayNormal();
    m_iPlayState = Released;

    const QString file = lastRecording();
    // A name that cannot travel as one quoted token could change what the command does.
    if (file.isEmpty() || !isQuotable(file))
        return;

    const std::uint32_t opened
        = sendPlaybackCommand(m_replies, "open " + quotedPath(file) + " type waveaudio alias voice1");
    // A nested release finds the alias in use and measures the playback already open.
    if (opened != 0 && opened != tv::mci::MCIERR_DUPLICATE_ALIAS) {
        // Cleared so that the figures of an earlier playback do not stand beside the message.
        m_lengthLabel.setCaption(QString());
        m_sizeLabel.setCaption(QString());
        tv::forms::MsgBox(QStringLiteral("%1 cannot be played: %2").arg(file, unplayableReason(opened)),
            tv::forms::vbExclamation, messageTitle);
        return;
    }
    // The length query answers in the format set last, so each set has to come before its own
    // query: the same question gives milliseconds here and bytes further down.
    sendPlaybackCommand(m_replies, "set voice1 time format ms");
    const QString milliseconds = sendQuery("status voice1 length", lengthReplySize);
    m_lengthLabel.setLeft(10);
    m_lengthLabel.setCaption(lengthCaption(leadingNumber(milliseconds)));
    sendPlaybackCommand(m_replies, "set voice1 time format bytes");
    const QString bytes = sendQuery("status voice1 length", lengthReplySize);
    m_sizeLabel.setLeft(10);
    m_sizeLabel.setCaption(sizeCaption(leadingNumber(bytes)));
    sendPlaybackCommand(m_replies, "play voice1");
    waitWhilePlaying();
    // When a stop command has already closed the alias during the wait, this close finds nothing
    // left to do, and its result is not examined.
    sendPlaybackCommand(m_replies, "close voice1");
}

void Playback::waitWhilePlaying()
{
    // Every way a playback ends is an event that wakes the wait: a handler's "stop voice1", or the
    // sound service's end notice when the file has played out. Every other handler may run in
    // here, a nested play release too.
    if (!m_streamEnd) {
        // Made at the first wait and kept for later ones. Reading the counter clears the
        // descriptor; left unread it would stay ready, and the loop below would spin instead of
        // sleeping.
        const int fd = tv::mci::streamEndDescriptor();
        m_streamEnd = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_streamEnd.get(), &QSocketNotifier::activated, [fd] {
            std::uint64_t count = 0;
            (void)!::read(fd, &count, sizeof count);
        });
    }
    // The mode is asked before each sleep, so a playback that is already over is not waited for.
    // Events merely wake the loop; the answer alone ends it.
    while (IsWavePlaying(QStringLiteral("voice1")))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool Playback::IsWavePlaying(const QString& sAlias)
{
    // The buffer has one byte more than the call is told of, and that byte stays zero. The rest is
    // filled with spaces, so a reply that was never written cannot read as "playing".
    std::array<char, modeReplySize + 1> reply {};
    std::fill(reply.begin(), reply.end() - 1, ' ');
    const std::string command = "status " + sAlias.toStdString() + " mode";
    m_replies.sMciResult = QString::number(tv::mci::mciSendString(command, reply.data(), modeReplySize));
    // Cuts the reply at its terminator, or at 128 characters if there is none.
    const auto end = std::find(reply.begin(), reply.begin() + modeReplySize, '\0');
    m_playback.sPlayMode = QString::fromLocal8Bit(reply.data(), end - reply.begin());
    return m_playback.sPlayMode == QLatin1String("playing");
}

void Playback::Command3_Click()
{
    // Tests the last stored answer without asking again; during a wait that is the answer which
    // kept the loop going.
    if (m_playback.sPlayMode != QLatin1String("playing"))
        return;
    sendPlaybackCommand(m_replies, "stop voice1");
    sendPlaybackCommand(m_replies, "close voice1");
}

void Playback::Command4_Click()
{
    const QString panelFile = m_recordTarget ? m_recordTarget() : QString();
    // Both paths are compared in upper case, so a difference in case alone still counts as the
    // same file. Without a recordTarget the panel's path is empty.
    if (m_sLastSaveFile.toUpper() != panelFile.toUpper() || m_playback.sPlayMode != QLatin1String("playing"))
        return;
    sendPlaybackCommand(m_replies, "stop voice1");
    sendPlaybackCommand(m_replies, "close voice1");
}

} // namespace tonvale
