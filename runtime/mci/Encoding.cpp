// The read-convert-write loop of an encoded save, with the resampling for Ogg Opus.
#include "Encoding.h"

#include "SaveInterruption.h"
#include "SaveProgress.h"

#include <memory>
#include <samplerate.h>
#include <sndfile.h>
#include <vector>

namespace tv::mci {

namespace {

    // Frames read in one go. Cancelling and interruption are looked at once in each pass of the
    // loop, so this also bounds how much is read between two looks.
    constexpr sf_count_t blockFrames = 8192;

    // Drops the result of sf_close(), which is good enough for the source and for failed saves;
    // encode() closes a finished file by hand to see it.
    struct SndfileCloser {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };
    using Sound = std::unique_ptr<SNDFILE, SndfileCloser>;
    struct ResamplerCloser {
        void operator()(SRC_STATE* state) const { src_delete(state); }
    };

    std::unexpected<Error> failed(std::string& reason, std::string text)
    {
        reason = std::move(text);
        return std::unexpected(Error::FileNotSaved);
    }

    // Fills in `reason` only when it returns true. An interruption is named ahead of a cancel when
    // both are set.
    bool stopped(std::string& reason)
    {
        if (savesInterrupted())
            reason = "The save was interrupted.";
        else if (saveCancelled())
            reason = "The save was cancelled.";
        else
            return false;
        return true;
    }

    // The resampler may produce nothing in a step, so a count of zero is a success without a call
    // to the library.
    bool writeAll(SNDFILE* out, const float* frames, sf_count_t count)
    {
        return count == 0 || sf_writef_float(out, frames, count) == count;
    }

} // namespace

int Encoding::libraryFormat(SavedFormat format)
{
    switch (format) {
    case SavedFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SavedFormat::OggOpus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SavedFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SavedFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SavedFormat::Wav:
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

base::Result<void, Error> Encoding::encode(
    const std::filesystem::path& source, int out, SavedFormat format, std::string& reason)
{
    SF_INFO sourceInfo {};
    Sound in(sf_open(source.c_str(), SFM_READ, &sourceInfo));
    if (!in)
        return failed(reason, "The recording cannot be read back.");
    // libsndfile does not scale floats to its integer codecs by default; the recording is 16-bit.
    sf_command(in.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    // A 44100 Hz recording is resampled for Opus, a 48000 Hz one is passed on as it is, and the
    // other formats keep the source's rate.
    const bool resample = format == SavedFormat::OggOpus && sourceInfo.samplerate != opusRate;
    SF_INFO info {};
    info.samplerate = resample ? opusRate : sourceInfo.samplerate;
    info.channels = sourceInfo.channels;
    info.format = libraryFormat(format);
    // SF_FALSE leaves `out` open when the library closes its handle, because the descriptor
    // belongs to the caller.
    Sound encoded(sf_open_fd(out, SFM_WRITE, &info, SF_FALSE));
    if (!encoded)
        return failed(reason, sf_strerror(nullptr));
    sf_command(encoded.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    const auto channels = static_cast<std::size_t>(sourceInfo.channels);
    const auto total = static_cast<std::uint64_t>(sourceInfo.frames);
    std::uint64_t read = 0;
    std::vector<float> input(static_cast<std::size_t>(blockFrames) * channels);

    std::unique_ptr<SRC_STATE, ResamplerCloser> resampler;
    std::vector<float> output;
    const double ratio = double(opusRate) / sourceInfo.samplerate;
    if (resample) {
        int error = 0;
        resampler.reset(src_new(SRC_SINC_MEDIUM_QUALITY, sourceInfo.channels, &error));
        if (!resampler)
            return failed(reason, src_strerror(error));
        // Room for one full block after conversion, with a little to spare: from 44100 Hz the
        // ratio is about 1.088, so 8192 frames become 8916, plus 64 makes 8980 frames.
        output.resize((static_cast<std::size_t>(blockFrames * ratio) + 64) * channels);
    }

    // `pending` counts the frames in `input` that are not used up yet and `offset` says where they
    // begin. A new block is read only when none are pending, since reading overwrites the buffer.
    sf_count_t pending = 0;
    sf_count_t offset = 0;
    bool atEnd = false;
    while (true) {
        if (stopped(reason))
            return std::unexpected(Error::FileNotSaved);
        if (pending == 0 && !atEnd) {
            pending = sf_readf_float(in.get(), input.data(), blockFrames);
            offset = 0;
            // Zero frames is also the normal end of the file, so only sf_error() tells a failed
            // read from it.
            if (pending < 0 || (pending == 0 && sf_error(in.get()) != SF_ERR_NO_ERROR))
                return failed(reason, "The recording cannot be read back.");
            // A short block is the last one. If the recording is an exact multiple of 8192 frames,
            // one more read returns 0 and sets this.
            atEnd = pending < blockFrames;
            read += static_cast<std::uint64_t>(pending);
            reportSaveProgress(read, total);
        }
        if (!resampler) {
            if (!writeAll(encoded.get(), input.data(), pending))
                return failed(reason, sf_strerror(encoded.get()));
            pending = 0;
            if (atEnd)
                break;
            continue;
        }
        SRC_DATA step {};
        step.data_in = input.data() + offset * sourceInfo.channels;
        step.input_frames = static_cast<long>(pending);
        step.data_out = output.data();
        step.output_frames = static_cast<long>(output.size() / channels);
        // Tells the converter that no more input follows, so that it gives out the frames it still
        // holds back.
        step.end_of_input = atEnd ? 1 : 0;
        step.src_ratio = ratio;
        if (const int error = src_process(resampler.get(), &step); error != 0)
            return failed(reason, src_strerror(error));
        // The converter may use only part of the input; the rest stays pending for the next pass.
        offset += step.input_frames_used;
        pending -= step.input_frames_used;
        if (!writeAll(encoded.get(), output.data(), step.output_frames_gen))
            return failed(reason, sf_strerror(encoded.get()));
        // After the input has run out, the loop goes on with empty steps until one yields nothing.
        // Stopping as soon as `pending` is 0 could cut off the end of the sound.
        if (atEnd && pending == 0 && step.output_frames_gen == 0)
            break;
    }
    sf_write_sync(encoded.get());
    // Read before closing, because the handle is gone afterwards. Releasing it keeps the smart
    // pointer from closing it a second time, and lets a failure of the close itself be reported.
    const int error = sf_error(encoded.get());
    SNDFILE* file = encoded.release();
    if (sf_close(file) != 0 || error != SF_ERR_NO_ERROR)
        return failed(reason, error != SF_ERR_NO_ERROR ? sf_error_number(error) : "The file could not be written.");
    return {};
}

} // namespace tv::mci
