// Helpers for the sound service tests: a temporary folder, sending a command and getting
// its result and reply, text files, and the WAV helpers of support/WavFiles.h.
#pragma once

#include "WavFiles.h"
#include "mci/Mci.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tv::mci::test {

namespace fs = std::filesystem;

// Supports sound tests with a folder that lives as long as its object, two ways to send a command
// string, and whole-file text access. Use send when the reply matters and run when the result code
// is enough.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tonvale-mci-XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable string.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

struct Sent {
    std::uint32_t result;
    std::string reply;
};

inline Sent send(const std::string& command)
{
    // Prefilled so that a command which leaves the buffer untouched shows up as "stale" instead of
    // passing for an empty reply.
    char reply[256] = "stale";
    std::uint32_t result = mciSendString(command, reply, sizeof reply);
    return { result, reply };
}

inline std::uint32_t run(const std::string& command)
{
    return mciSendString(command, nullptr, 0);
}

using tonvale::test::readWav;
using tonvale::test::sine;
using tonvale::test::toneShare;
using tonvale::test::WavContents;
using tonvale::test::writeWav;

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace tv::mci::test
