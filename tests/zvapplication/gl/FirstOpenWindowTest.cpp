#include "WindowedApplication.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "support/TempDir.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
// A one-block 16-bit project: a floor of 100 with a cube in the middle at the
// given brightest value, as a 12-bit camera fills a 16-bit type.
boost::filesystem::path WriteSixteenBitProject(const boost::filesystem::path& folder, const std::string& name,
                                               uint16_t brightest)
{
    const glm::ivec3 size(32);
    ProjectIO::Project project = ProjectIO::CreateProject(folder, name);
    project.Init(ProjectIO::UINT16, ProjectIO::Channels(1), size, 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), size);
    auto* voxels = reinterpret_cast<uint16_t*>(block.GetData());
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const bool inside = std::min({x, y, z}) >= 8 && std::max({x, y, z}) < 24;
                voxels[(size_t(z) * size.y + size_t(y)) * size.x + size_t(x)] = inside ? brightest : 100;
            }
    MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    project.AddBlock(block, 0, 0, reservation, false);
    project.FinilizeConversion();
    project.Close();
    return folder / name;
}

class FirstOpenWindowTest : public ZvTest::WindowedApplicationTest
{
protected:
    // Opens the project and gives it the frames (each with a drawing pass, where the
    // histogram is read) that a user's first seconds give it; the window it then has.
    glm::vec2 WindowAfterOpening(const boost::filesystem::path& path)
    {
        EXPECT_TRUE(m_app.OpenProjectByPath(path.string()));
        for (int frame = 0; frame < 400 && !Opened(); ++frame)
            m_app.Update(0.016f);
        EXPECT_TRUE(Opened()) << path;
        for (int frame = 0; frame < 30; ++frame)
        {
            m_app.Update(0.016f);
            m_app.OffScreenRender(glm::ivec2(64, 48), false, 45.0f);
        }
        VoxelProject* project = m_core->GetCurrentProject();
        if (!project)
            return glm::vec2(-1.0f);
        const auto* window = project->GetRenderSchemes()->GetCurrentRender().FindVec2Parameter("Window");
        return window ? window->GetValue() : glm::vec2(-1.0f);
    }

    bool Opened()
    {
        VoxelProject* project = m_core->GetCurrentProject();
        return project && project->IsOpen() && project->GetOctree().GetNodeCount() > 0 &&
               project->GetOctree().IsNodeLoaded(0);
    }

    ZvTest::TempDir m_folder;
};

// Data that fills less than a tenth of its type opens in the automatic window,
// which ends near its brightest value; data that fills more keeps the window over
// the whole type.
TEST_F(FirstOpenWindowTest, DataThatFillsLittleOfItsTypeOpensInTheAutomaticWindow)
{
    struct Case
    {
        const char* name;
        uint16_t brightest;
        bool automatic;
    };
    for (const Case& c : {Case{"twelve", 4000, true}, Case{"full", 60000, false}})
    {
        SCOPED_TRACE(c.name);
        const glm::vec2 window = WindowAfterOpening(WriteSixteenBitProject(m_folder.Path(), c.name, c.brightest));
        if (c.automatic)
        {
            EXPECT_LT(window.y, 0.1f) << "the window ends near 4000 of 65535";
            EXPECT_GT(window.y, 0.05f);
        }
        else
        {
            EXPECT_FLOAT_EQ(window.x, 0.0f);
            EXPECT_GT(window.y, 0.95f);
        }
    }
}
} // namespace
