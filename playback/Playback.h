// Playing the most recently saved recording through the alias voice1: its length and size go to
// the length and size labels, then the handler waits, with the message loop running, until the mode query
// stops answering "playing"; a file that cannot be opened is told with the reason instead. Also
// the mode query itself and the two hidden stop commands that
// the record panel presses before it deletes the automatic-recording file.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/MciReplies.h"
#include "recorder/PlaybackState.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tv::forms {
class Label;
}

namespace tonvale {

class Playback {
public:
    // sLastSaveFile is the last manually saved recording, iPlayState GlassPlay's press state;
    // recordTarget gives the target of a scheduled recording, as the record panel shows it.
    Playback(PlaybackState& playback, MciReplies& replies, const QString& sLastSaveFile, std::int16_t& iPlayState,
        AppModule& module, tv::forms::Label& lengthLabel, tv::forms::Label& sizeLabel,
        std::function<QString()> recordTarget);
    ~Playback();

    // Paints GlassPlay's normal picture; does nothing until the skin buttons exist.
    void setGlassPlayNormalPainter(std::function<void()> paint);

    void GlassPlay_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    // Asks the alias for its mode, keeps the reply in sPlayMode and tells whether it is "playing".
    bool IsWavePlaying(const QString& sAlias);
    void Command3_Click();
    void Command4_Click();

    // The number at the start of a reply, 0 when there is none ("2500" and "2500 ms" give 2500).
    static double leadingNumber(const QString& reply);
    // "2.5 sec" for 2500 ms, ".4 sec" for 400.
    static QString lengthCaption(double milliseconds);
    // "19.5 KB" for 20000 bytes, "1.0 KB" for 1024.
    static QString sizeCaption(double bytes);
    // The end of "take.wav cannot be played: ..." for the error number of a failed open.
    static QString unplayableReason(std::uint32_t error);

private:
    QString lastRecording() const;
    void waitWhilePlaying();

    PlaybackState& m_playback;
    MciReplies& m_replies;
    const QString& m_sLastSaveFile;
    std::int16_t& m_iPlayState;
    AppModule& m_module;
    tv::forms::Label& m_lengthLabel;
    tv::forms::Label& m_sizeLabel;
    std::function<QString()> m_recordTarget;
    std::function<void()> m_paintGlassPlayNormal;
    // Wakes the playback wait when the sound service says a stream ended.
    std::unique_ptr<QSocketNotifier> m_streamEnd;
};

} // namespace tonvale
