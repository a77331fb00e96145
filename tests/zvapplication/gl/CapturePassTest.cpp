#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "keyframes/KeyFrameManager.h"
#include "projects/voxelproject/VoxelProject.h"


namespace
{
// Counts how often the frame draws the project.
class CountingProject : public VoxelProject
{
public:
    CountingProject(IProjectHost* host, bool attached, int& draws) : VoxelProject(host, attached), m_draws(draws) {}
    void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
    {
        ++m_draws;
        VoxelProject::OnNonUIRender(depth, multisampled, camera);
    }

private:
    int& m_draws;
};

class CapturePassTest : public ZvTest::DrawProjectFixture
{
protected:
    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new CountingProject(host, attached, m_draws);
    }

    int m_draws = 0;
};

// While a key-frame video is captured the window's pass draws no project (the room's
// TV shows the video); the video's own pictures do, and the window draws them again
// once the capture ends.
TEST_F(CapturePassTest, WhileAVideoIsCapturedOnlyItsPicturesDrawTheProjects)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    KeyFrameManager* keyFrames = m_app.GetCore()->GetKeyFrameManager();
    ASSERT_NE(keyFrames, nullptr);
    keyFrames->SetIsCapturing(true);
    m_draws = 0;
    m_app.DrawAll();
    EXPECT_EQ(m_draws, 0);
    ASSERT_TRUE(m_app.OffScreenRender(glm::ivec2(64, 48), false, 60.0f).Valid());
    EXPECT_EQ(m_draws, 1);

    keyFrames->SetIsCapturing(false);
    m_draws = 0;
    m_app.DrawAll();
    EXPECT_EQ(m_draws, 1);
}

} // namespace
