// The volume-action menu of a running application changes what the volume looks like:
// a slider's release and a channel's check box reach the drawn picture.

#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int kPictureSize = ZvTest::GLTest::kWindowSize;

class VolumeActionDrawTest : public ZvTest::DrawProjectFixture
{
protected:
    void SetUp() override
    {
        m_channels = 2;
        DrawProjectFixture::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }
    void TearDown() override
    {
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
        DrawProjectFixture::TearDown();
    }
    // The summed colour of the picture's middle.
    int Brightness()
    {
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        const std::vector<uint8_t> pixels = ReadPixels(kPictureSize / 2 - 4, kPictureSize / 2 - 4, 8, 8);
        int sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum;
    }
    void Act(const std::string& name, const std::string& argument, float value, bool checked = false)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.argument = argument;
        action.value1 = value;
        action.checked = checked;
        action.inProgress = false;
        m_app.GetCore()->GetEventManager()->SendEvent(action, MenuStateMachine::kMenuStateChannel);
    }
};

TEST_F(VolumeActionDrawTest, ASliderReleaseAndAChannelBoxChangeThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_EQ(m_project->GetChannelCount(), 2);
    m_app.SetScreenViewportSize({kPictureSize, kPictureSize, kPictureSize, kPictureSize});
    MenuStateMachine& menus = *m_app.GetCore()->GetMenuStateMachine();
    auto* menu = dynamic_cast<DenseVoxelActionMenuState*>(menus.PushVolumeActionState());
    ASSERT_NE(menu, nullptr);
    const int shown = Brightness();
    ASSERT_GT(shown, 0);

    // The global brightness at its lowest darkens the volume once the thumb is let go.
    RenderSchemes::Render& render = m_project->GetRenderSchemes()->GetCurrentRender();
    const float start = render.FindFloatParameter("Brightness")->value;
    Act("slider_action", "Brightness", render.FindFloatParameter("Brightness")->min);
    const int darker = Brightness();
    EXPECT_LT(darker, shown);

    // Back to the start, then both channels switched off by their boxes.
    Act("slider_action", "Brightness", start);
    EXPECT_EQ(Brightness(), shown);
    Act("checkbox_channel_select", "0", 0.0f, false);
    const int oneOff = Brightness();
    EXPECT_LT(oneOff, shown);
    EXPECT_FLOAT_EQ(render.FindVec3Parameter("Brightness")->value.x, -19.0f);
    Act("checkbox_channel_select", "1", 0.0f, false);
    EXPECT_LT(Brightness(), oneOff);

    // Switched back on, the channel shows as before.
    Act("checkbox_channel_select", "0", 0.0f, true);
    Act("checkbox_channel_select", "1", 0.0f, true);
    EXPECT_EQ(Brightness(), shown);
}
} // namespace
