#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "menustates/MenuStateMachine.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/DataSliceRenderer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/VRTypes.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "support/LogCapture.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using DrawAllTest = ZvTest::DrawProjectFixture;

TEST_F(DrawAllTest, DrawsTheProjectIntoTheWindowThroughTheDesktopDevice)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    m_app.DrawAll();

    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_GT(int(ReadPixel(kWindowSize / 2, kWindowSize / 2) & 0xFF), 20);
    EXPECT_EQ(ReadPixel(2, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(m_app.GetVRViewportSize().framebufferWidth, kWindowSize);
    ASSERT_TRUE(m_app.GetVRDevice());

    // A level camera's scene is the headset basis; the eye sits at the room's origin.
    const TQ::VRWorldTransform* world = m_app.GetCore()->GetVRWorldTransform();
    ASSERT_NE(world, nullptr);
    const glm::mat4 expected = TQ::VR::RuntimeToWorld();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(world->GetSceneMatrix()[c][r], expected[c][r], 1e-5f);
    EXPECT_EQ(m_app.GetCore()->GetCamera()->GetUp(), glm::vec3(0.0f, 0.0f, 1.0f));
}

// The menus and their display know the size of the view drawn last: the window's
// eye, then a capture's picture.
TEST_F(DrawAllTest, TheMenusKnowTheSizeOfTheViewTheyAreDrawnInto)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    const MenuStateMachine& menus = *m_app.GetCore()->GetMenuStateMachine();
    const VirtualDisplay& display = *m_app.GetCore()->GetVirtualDisplay();
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize - 8, kWindowSize, kWindowSize - 8});
    m_app.DrawAll();
    EXPECT_EQ(menus.GetScreenRect(), glm::ivec4(kWindowSize, kWindowSize - 8, kWindowSize, kWindowSize - 8));
    EXPECT_EQ(display.GetScreenSize().framebufferHeight, kWindowSize - 8);

    ASSERT_TRUE(m_app.OffScreenRender(glm::ivec2(64, 48), false, 60.0f).Valid());
    EXPECT_EQ(menus.GetScreenRect(), glm::ivec4(64, 48, 64, 48));
    EXPECT_EQ(display.GetScreenSize().framebufferWidth, 64);
    EXPECT_EQ(display.GetScreenSize().windowHeight, 48);
}

TEST_F(DrawAllTest, AnIconifiedWindowIsOnlyCleared)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_app.OnIconifyEvent(true);
    m_app.DrawAll();
    EXPECT_EQ(ReadPixel(kWindowSize / 2, kWindowSize / 2), 0u);
    m_app.OnIconifyEvent(false);
}

// While the current project's automatic count still climbs its candidates, the
// desktop view waits at the start pose; then it is the camera's own again.
TEST_F(DrawAllTest, WhileAnAutomaticCountClimbsTheDesktopViewWaitsAtTheStart)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    const float kernel = ConfigManager::GetFloatVariable("autoCountKernel");
    ConfigManager::SetFloatVariable("autoCountKernel", 4.0f);
    ConfigManager::SetIntVariable("autoCountChn", 0);
    {
        ZvTest::LogCapture quiet;
        m_project->TiledConvolution(true);
    }
    ASSERT_FALSE(m_project->AreClimbersDone());
    m_app.DrawAll();
    const TQ::Camera& camera = *m_app.GetCore()->GetCamera();
    EXPECT_EQ(camera.GetPosition(), glm::vec3(0.0f, 1.5f, 2.0f));
    EXPECT_NEAR(glm::distance(camera.GetDirection(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_EQ(camera.GetUp(), glm::vec3(0.0f, 0.0f, 1.0f));
    // The project at the origin lies behind that pose.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_LE(int(ReadPixel(kWindowSize / 2, kWindowSize / 2) & 0xFF), 20);

    m_project->ResetAutoCounter();
    PlaceCamera(glm::vec3(0.0f, -4.0f, 0.0f));
    m_app.DrawAll();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_GT(int(ReadPixel(kWindowSize / 2, kWindowSize / 2) & 0xFF), 20);
    EXPECT_EQ(camera.GetPosition(), glm::vec3(0.0f, -4.0f, 0.0f));
    ConfigManager::SetFloatVariable("autoCountKernel", kernel);
}

// Records the order in which the frame draws the projects.
class RecordingProject : public VoxelProject
{
public:
    RecordingProject(IProjectHost* host, bool attached, std::vector<const BaseProject*>& order)
        : VoxelProject(host, attached), m_order(order)
    {
    }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override { m_order.push_back(this); }

private:
    std::vector<const BaseProject*>& m_order;
};

TEST_F(DrawAllTest, TheFartherProjectIsDrawnFirstAndTheCurrentOneAtEqualDistance)
{
    m_app.SetCore(new Core(glm::ivec2(96, 96), true));
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    struct Case
    {
        float current;  // distance of the current project along +y from the eye at the origin
        float attached; // of the attached one, along -y
        bool currentFirst;
    };
    IProjectHost host;
    for (const Case& c : {Case{3, 3, true}, Case{1, 5, false}, Case{5, 1, true}})
    {
        std::vector<const BaseProject*> order;
        auto* current = new RecordingProject(&host, false, order);
        auto* attached = new RecordingProject(&host, true, order);
        current->Init();
        attached->Init();
        current->GetTransformation()->SetTranslation(glm::vec3(0.0f, c.current, 0.0f));
        attached->GetTransformation()->SetTranslation(glm::vec3(0.0f, -c.attached, 0.0f));
        m_app.GetCore()->SetProject(current);
        m_app.GetCore()->SetAttachedProject(attached);
        m_app.DrawAll();
        const std::vector<const BaseProject*> expected =
            c.currentFirst ? std::vector<const BaseProject*>{current, attached}
                           : std::vector<const BaseProject*>{attached, current};
        EXPECT_EQ(order, expected) << c.current << " " << c.attached;
        m_app.GetCore()->CloseProjects();
    }
}

// Records, at each project's scene pass, the planes its data slice renderer holds
// and (for the current project) the pictures they show.
class PatchOrderTest : public ZvTest::DrawProjectFixture
{
protected:
    class SceneRecordingProject : public VoxelProject
    {
    public:
        SceneRecordingProject(IProjectHost* host, bool attached, PatchOrderTest& test)
            : VoxelProject(host, attached), m_test(test)
        {
        }
        void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
        {
            const std::vector<DataSliceRenderer::BatchEntry>& batches = GetDataSliceRenderer()->GetBatches();
            m_test.m_order.push_back(std::string(GetIsAttached() ? "attached" : "current") + " shows " +
                                     std::to_string(batches.size() / 3));
            if (!GetIsAttached())
            {
                m_test.m_sources.clear();
                for (size_t k = 0; k + 2 < batches.size(); k += 3)
                    m_test.m_sources.push_back(batches[k].source);
            }
            VoxelProject::OnNonUIRender(depth, multisampled, camera);
        }

    private:
        PatchOrderTest& m_test;
    };

    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new SceneRecordingProject(host, attached, *this);
    }

    // The project's patches on, squares twice the volume's width through its centre.
    static void ShowPatches(VoxelProject& project)
    {
        const TransformationBox box = project.GetTransformation()->GetBoundingBox();
        project.GetOctree().EnableOrthogonalPatches(true);
        project.GetOctree().SetOrthogonalPatches((box.min + box.max) * 0.5f, glm::mat4(1.0f),
                                                 2.0f * (box.max.x - box.min.x));
    }

    std::vector<std::string> m_order;
    std::vector<std::shared_ptr<TQ::Texture>> m_sources;
};

// Both projects' patches are rendered before the eyes, shown in the scene pass and
// forgotten at the end of the frame, so that every frame shows them once.
TEST_F(PatchOrderTest, EachFrameRendersThePatchesBeforeTheEyesAndForgetsThemAfter)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(OpenAttachedProject());
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    ShowPatches(*m_project);
    ShowPatches(*m_attached);

    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        m_order.clear();
        m_app.DrawAll();
        ASSERT_EQ(m_order.size(), 2u);
        std::sort(m_order.begin(), m_order.end());
        EXPECT_EQ(m_order, (std::vector<std::string>{"attached shows 3", "current shows 3"}));
        EXPECT_TRUE(m_project->GetDataSliceRenderer()->GetBatches().empty());
        EXPECT_TRUE(m_attached->GetDataSliceRenderer()->GetBatches().empty());
    }
    ASSERT_EQ(m_sources.size(), 3u);

    // Each patch target holds its section of the volume, which fills the middle
    // half of the square.
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::shared_ptr<TQ::Texture>& source = m_sources[i];
        ASSERT_TRUE(source);
        const int n = OctreeDriver::kSliceSize;
        std::vector<uint8_t> rgba(size_t(n) * n * 4);
        glGetTextureImage(source->GetName(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rgba.size()), rgba.data());
        const auto red = [&rgba, n](int x, int y) { return int(rgba[(size_t(y) * n + size_t(x)) * 4]); };
        EXPECT_GT(red(n / 2, n / 2), 100);
        EXPECT_GT(red(n / 4 + 8, n / 2), 100);
        EXPECT_EQ(red(n / 4 - 8, n / 2), 0);
        EXPECT_EQ(red(4, 4), 0);
    }
    // The scene pass draws the patches in place of the volume: the patch facing the
    // camera shows the section in the middle of the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_GT(int(ReadPixel(kWindowSize / 2, kWindowSize / 2) & 0xFF), 20);
}
} // namespace
