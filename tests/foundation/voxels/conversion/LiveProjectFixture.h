#pragma once

#include "foundation/voxels/TiffWriter.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/IOctreeCache.h"
#include "foundation/voxels/conversion/LiveProjectBuilder.h"
#include "platform/filereadiness/FileReadiness.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/PatternReader.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ZvTest
{
// Answers for the files of the live folder as the test says, and records what it was asked.
class ScriptedReadiness : public TQ::Platform::IFileReadiness
{
public:
    bool AreComplete(const std::vector<boost::filesystem::path>& files) override
    {
        for (const boost::filesystem::path& file : files)
            asked.push_back(file.filename().string());
        return complete;
    }
    bool complete = true;
    std::vector<std::string> asked;
};

class CountingCache : public IOctreeCache
{
public:
    void ClearCache() override { ++clears; }
    int clears = 0;
};

class LiveProjectBuilderTest : public ZvTest::StandardProjectTest
{
protected:
    static constexpr glm::ivec3 kSize{16, 12, 1};

    // An open project of `frames` time points of two 8-bit channels, one brick each.
    ProjectIO::Project MakeProject(const std::string& name, int frames, ProjectIO::DataType type,
                                   ProjectIO::Channels channels)
    {
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
            ConversionDriver driver;
            driver.SetInput(ZvTest::PatternReader::Open(kSize, type, channels, frames));
            driver.SetOutput(project);
            driver.Start();
            project.Close();
        }
        ProjectIO::Project project = ProjectIO::OpenProject(m_dir / name);
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        return project;
    }

    static void SetLiveMetadata(ProjectIO::Project& project, const std::string& folder, int32_t filesPerImage)
    {
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        db.WriteString("liveDirectory", folder);
        const char bytes[4] = {static_cast<char>(filesPerImage & 0xFF), static_cast<char>((filesPerImage >> 8) & 0xFF),
                               static_cast<char>((filesPerImage >> 16) & 0xFF),
                               static_cast<char>((filesPerImage >> 24) & 0xFF)};
        db.Put("liveFilesPerImage", std::string(bytes, 4));
    }

    // One 8-bit plane whose every sample is `value`, as an acquisition writes it.
    static void WritePlane(const boost::filesystem::path& path, uint8_t value)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(kSize.x * kSize.y), value);
        ASSERT_EQ(SaveTiff(bytes.data(), kSize.x, kSize.y, 1, 1, path.wstring()), 0);
    }

    static Raster Block(ProjectIO::Project& project, int frame, int path)
    {
        return project.GetBlockSynchronous(frame, path, project.GetReserver().Reserve(16 << 20), false);
    }

    static bool WaitIdle(const LiveProjectBuilder& builder)
    {
        for (int i = 0; i < 1000 && builder.IsBusy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TaskManager::GetInstance().WaitUntilIdle();
        return !builder.IsBusy();
    }
};

} // namespace ZvTest
