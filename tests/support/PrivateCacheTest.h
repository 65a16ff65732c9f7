// A test whose recordings go to a cache folder of its own, and recordings of a 440 Hz tone made
// in it through the sound service's recording file.
#pragma once

#include "MciTestSupport.h"
#include "mci/CacheFolder.h"
#include "mci/RecordingFile.h"

#include <gtest/gtest.h>
#include <memory>

namespace tv::mci::test {

class PrivateCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        CacheFolder::relocate();
    }

    std::unique_ptr<RecordingFile> recordingOf(std::size_t frames)
    {
        auto file = RecordingFile::create({ 44100, 2 });
        EXPECT_TRUE(file.has_value());
        const auto samples = sine(440, 44100, 2, frames);
        EXPECT_TRUE((*file)->append(samples.data(), frames));
        return std::move(*file);
    }

    TempFolder folder;
};

} // namespace tv::mci::test
