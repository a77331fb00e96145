#include "WindowedApplication.h"

#include "zvapplication/ProjectsTestFiles.h"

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
        const glm::vec2 window = WindowAfterOpening(ZvTest::WriteSixteenBitProject(m_folder.Path(), c.name, c.brightest));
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
