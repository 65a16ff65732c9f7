// Fuzz target: any bytes as a command text, through the parser and the whole service on the
// simulated back end. Inputs holding '/' are only parsed, so that file names stay inside the
// private working folder the target moves to.
#include "mci/CommandParser.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Sandbox {
    Sandbox()
    {
        folder = (std::filesystem::temp_directory_path() / "tonvale-mci-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0)
            std::abort();
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
        audio = tv::mci::useSimulatedAudio();
    }
    ~Sandbox()
    {
        tv::mci::mciSendString("close all", nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::shared_ptr<tv::mci::SimulatedAudio> audio;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Sandbox sandbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto words = tv::mci::CommandParser::split(text);
    if (words)
        for (const tv::mci::Word& word : *words)
            if (word.text.empty() || word.text.find('"') != std::string::npos)
                std::abort();
    if (text.find('/') != std::string_view::npos)
        return 0;
    char reply[64];
    std::uint32_t length = size ? data[0] % 65 : 0;
    std::memset(reply, '#', sizeof reply);
    std::uint32_t result = tv::mci::mciSendString(text, reply, length);
    if (length > 0 && std::memchr(reply, '\0', length) == nullptr)
        std::abort();
    if (length < sizeof reply && reply[length] != '#')
        std::abort();
    if (result != 0 && length > 0 && reply[0] != '\0')
        std::abort();
    sandbox.audio->advance(std::chrono::milliseconds(size % 7));
    return 0;
}
