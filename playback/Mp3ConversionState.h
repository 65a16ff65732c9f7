// The MP3 conversion's variables: the WAV file last chosen for conversion and the MP3 file its
// encoder writes.
#pragma once

#include <QString>

namespace tonvale {

struct Mp3ConversionState {
    QString sWavFile;
    QString sMp3File;
};

} // namespace tonvale
