#include "platform/filereadiness/FileReadiness.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace
{
namespace fs = boost::filesystem;

// A writer that keeps its file open and grows it slowly: the file is not complete
// while it writes, even in its pauses, and is complete soon after it closes.
TEST(FileReadinessTest, AFileIsCompleteOnlyOnceItsWriterClosedIt)
{
    ZvTest::TempDir dir;
    std::unique_ptr<TQ::Platform::IFileReadiness> readiness = TQ::Platform::CreateFileReadiness(dir.Path(), 50);
    const fs::path file = dir / "frame.tif";
    std::atomic<bool> closed{false};
    std::thread writer(
        [&]
        {
            std::FILE* out = std::fopen(file.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            const char chunk[512] = {};
            for (int i = 0; i < 8; ++i)
            {
                std::fwrite(chunk, 1, sizeof(chunk), out);
                std::fflush(out);
                // Longer than the quiet period: size and time alone would pass here.
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
            }
            closed = true;
            std::fclose(out);
        });

    bool takenEarly = false;
    while (!closed)
    {
        if (readiness->AreComplete({file}) && !closed)
            takenEarly = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writer.join();
    EXPECT_FALSE(takenEarly);
    bool complete = false;
    for (int i = 0; i < 200 && !complete; ++i)
    {
        complete = readiness->AreComplete({file});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(complete);
    EXPECT_EQ(fs::file_size(file), 8u * 512u);
}

// Files the watch never saw written count once their size and time held still for
// the quiet period; a group is complete only when all of its files are, and a
// missing file never is.
TEST(FileReadinessTest, UnwatchedFilesNeedAQuietPeriod)
{
    ZvTest::TempDir dir;
    std::ofstream(dir / "a.tif") << "aaaa";
    std::ofstream(dir / "b.tif") << "bbbb";
    uint64_t now = 1000;
    auto readiness = TQ::Platform::CreateFileReadiness(dir.Path(), 500, [&] { return now; });
    const std::vector<fs::path> group = {dir / "a.tif", dir / "b.tif"};

    EXPECT_FALSE(readiness->AreComplete(group));
    now += 499;
    EXPECT_FALSE(readiness->AreComplete(group));
    now += 1;
    EXPECT_TRUE(readiness->AreComplete(group));
    EXPECT_FALSE(readiness->AreComplete({dir / "a.tif", dir / "missing.tif"}));
}
} // namespace
