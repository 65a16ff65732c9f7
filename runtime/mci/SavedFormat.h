// The kinds of file a recording can be saved as, chosen by the target's name: .flac, .opus,
// .ogg/.oga (Vorbis) and .mp3, in any letter case; any other name takes the default kind, WAV
// unless the user's settings chose another.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tv::mci {

enum class SavedFormat { Wav, Flac, OggOpus, OggVorbis, Mp3 };

// The kind a name's ending asks for; nothing for a name without a known ending.
std::optional<SavedFormat> formatOfName(const std::filesystem::path& target);
// What a target is saved as: its ending's kind, else the default.
SavedFormat formatFor(const std::filesystem::path& target);

// The kind for names without a known ending, for the whole process.
void setDefaultFormat(SavedFormat format);
SavedFormat defaultFormat();

// "wav", "flac", "opus", "vorbis", "mp3" and back; nothing for another word.
std::string_view formatName(SavedFormat format);
std::optional<SavedFormat> formatNamed(std::string_view name);

} // namespace tv::mci
