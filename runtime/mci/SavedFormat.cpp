// Names' endings and the default kind of saved file.
#include "SavedFormat.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

namespace tv::mci {

namespace {

    std::atomic<SavedFormat> fallback { SavedFormat::Wav };

    struct Named {
        std::string_view word;
        SavedFormat format;
    };
    // One word for each enumerator, so formatName() finds every kind. Words here and in the
    // endings must be lower case, because the text they are compared with is lowered first.
    constexpr Named names[] = {
        { "wav", SavedFormat::Wav },
        { "flac", SavedFormat::Flac },
        { "opus", SavedFormat::OggOpus },
        { "vorbis", SavedFormat::OggVorbis },
        { "mp3", SavedFormat::Mp3 },
    };
    // The dot belongs to the entry, since path::extension() returns it.
    constexpr Named endings[] = {
        { ".wav", SavedFormat::Wav },
        { ".flac", SavedFormat::Flac },
        { ".opus", SavedFormat::OggOpus },
        { ".ogg", SavedFormat::OggVorbis },
        { ".oga", SavedFormat::OggVorbis },
        { ".mp3", SavedFormat::Mp3 },
    };

    std::string lower(std::string_view text)
    {
        std::string out(text);
        // Taken as unsigned char because std::tolower is undefined for negative values, which
        // bytes of a UTF-8 name can be where char is signed.
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }

} // namespace

std::optional<SavedFormat> formatOfName(const std::filesystem::path& target)
{
    // Only the last ending counts: "take.flac.WAV" gives ".wav". A file named just ".wav" has no
    // extension for std::filesystem, so it yields nothing and formatFor() uses the default.
    const std::string ending = lower(target.extension().string());
    for (const Named& named : endings)
        if (ending == named.word)
            return named.format;
    return std::nullopt;
}

SavedFormat formatFor(const std::filesystem::path& target)
{
    return formatOfName(target).value_or(defaultFormat());
}

void setDefaultFormat(SavedFormat format)
{
    fallback.store(format);
}

SavedFormat defaultFormat()
{
    return fallback.load();
}

std::string_view formatName(SavedFormat format)
{
    for (const Named& named : names)
        if (named.format == format)
            return named.word;
    // Reached only by a value outside the enumerators.
    return "wav";
}

std::optional<SavedFormat> formatNamed(std::string_view name)
{
    const std::string word = lower(name);
    for (const Named& named : names)
        if (word == named.word)
            return named.format;
    return std::nullopt;
}

} // namespace tv::mci
