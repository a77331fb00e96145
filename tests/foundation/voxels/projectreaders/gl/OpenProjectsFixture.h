#pragma once

#include "core/Core.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/PatternReader.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace ZvTest
{
// Projects converted from patterns, opened in a Core as the application opens
// them (the current one and an attached one) and placed in the room by a matrix.
class OpenProjectsTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path(),
                      {"XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR"});
        m_core = std::make_unique<Core>();
    }

    void TearDown() override
    {
        m_core.reset();
        m_setup.Restore();
        GLTest::TearDown();
    }

    // Converts the pattern into a project of the given voxel size; its folder.
    boost::filesystem::path Convert(const std::string& name, glm::ivec3 size, ProjectIO::DataType type, int channels,
                                    int frames, PatternReader::Pattern pattern,
                                    glm::vec3 voxelSize = glm::vec3(1.0f), uint64_t brickVoxels = 0)
    {
        return Convert(name, PatternReader::Open(size, type, ProjectIO::Channels(channels), frames, std::move(pattern)),
                       voxelSize, brickVoxels);
    }

    boost::filesystem::path Convert(const std::string& name, DataProvider input, glm::vec3 voxelSize = glm::vec3(1.0f),
                                    uint64_t brickVoxels = 0)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        {
            ConversionDriver driver;
            driver.SetInput(input);
            driver.SetOutput(project);
            if (brickVoxels > 0)
                driver.SetBrickVoxelCeiling(brickVoxels);
            driver.Start();
        }
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE) << name;
        project.SetVoxelSize(voxelSize);
        project.Close();
        return m_dir / name;
    }

    // Opens the project as the current one (which closes both held projects) or
    // as the attached one, and places it in the room.
    VoxelProject* Open(const boost::filesystem::path& path, bool attached, const glm::mat4& placement = glm::mat4(1.0f))
    {
        auto* project = new VoxelProject(&m_host, attached);
        project->Init();
        EXPECT_TRUE(project->OpenProjectFile(path.string().c_str(), attached, false)) << path;
        project->GetTransformation()->SetVolumeTransform(placement);
        if (attached)
            m_core->SetAttachedProject(project);
        else
            m_core->SetProject(project);
        return project;
    }

    static glm::mat4 Translation(glm::vec3 by) { return glm::translate(glm::mat4(1.0f), by); }

    // One sample of an unsigned raster.
    static uint32_t Sample(const Raster& raster, int x, int y, int z, int channel)
    {
        const int channels = RasterTypes::ChannelCount(raster.GetDataType());
        const int bytes = RasterTypes::SampleBytes(RasterTypes::SampleType(raster.GetDataType()));
        uint32_t value = 0;
        const uint8_t* row = raster.GetScanLinePtr(y, z, true);
        std::memcpy(&value, row + (size_t(x) * channels + channel) * bytes, size_t(bytes));
        return value;
    }

    TempDir m_dir;
    VolumeDrawingSetup m_setup;
    IProjectHost m_host;
    std::unique_ptr<Core> m_core;
};
} // namespace ZvTest
