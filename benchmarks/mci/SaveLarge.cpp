// Saving a 2 GB recording on the same file system: the recording is written into the cache
// folder first, then saving it is timed twice. The first save comes right after writing 2 GB at
// full speed, so its fsync waits for the disk; the second (to another name) finds the data on
// disk already, as after a real recording of that size, which ran for over three hours.
#include "mci/Mci.h"
#include "mci/RecordingFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = (std::filesystem::path(base) / "tonvale-mci-save-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    int status = 1;
    {
        auto file = tv::mci::RecordingFile::create({ 44100, 2 });
        if (!file)
            return 1;
        const std::size_t chunkFrames = 1 << 20;
        std::vector<std::int16_t> samples(chunkFrames * 2, 1000);
        const std::uint64_t targetBytes = 2'000'000'000;
        while ((*file)->frames() * 4 < targetBytes)
            if (!(*file)->append(samples.data(), chunkFrames))
                return 1;
        auto save = [&](const char* name, const char* when) {
            auto start = std::chrono::steady_clock::now();
            const auto saved = (*file)->saveTo(std::filesystem::path(folder) / name);
            const tv::mci::Error error = saved ? tv::mci::Error::None : saved.error();
            auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("saved %.2f GB %s in %.2f ms (%s; goal < 50 ms)\n", double((*file)->frames() * 4) / 1e9, when,
                took, toString(error).c_str());
            return error == tv::mci::Error::None && took < 50;
        };
        save("fresh.wav", "right after writing it at full speed");
        status = save("take.wav", "with its data already on disk") ? 0 : 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
