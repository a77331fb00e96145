#include "toolchain/components/countingtool/CountingToolLogic.h"
#include "toolchain/components/countingtool/CountingToolMenuHandler.h"
#include "toolchain/components/countingtool/CountingToolScene.h"

#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ResourceLists.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// The shipped counting tool in hand 1 of a toolchain of Core, whose controllers a
// scripted headset reports, over an initialised project that opens no file.
class CountingToolGLTest : public ZvTest::FullCoreGLTest
{
protected:
    static void SetUpTestSuite()
    {
        static ZvTest::TempDir* s_fonts = [] {
            auto* folder = new ZvTest::TempDir();
            boost::filesystem::create_directories(*folder / "fonts");
            for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                     "DejaVuSansMono-Bold.ttf"})
                boost::filesystem::create_symlink(boost::filesystem::path(ZV_FONT_DIR) / name,
                                                  *folder / "fonts" / name);
            return folder;
        }();
        ZvTest::EnsureResourcesSearchPath(s_fonts->Path().string());
    }

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        m_device->PollEvents(m_toolchain.get());
        m_tool = m_toolchain->SetSecondaryTool("CountingTool");
        EXPECT_NE(m_tool, nullptr);
        m_scene = m_tool ? dynamic_cast<CountingToolScene*>(m_tool->GetScene()) : nullptr;
        m_right->SetPose(glm::vec3(0.3f, -0.2f, 1.1f), glm::mat4(1.0f));
        m_project = new VoxelProject(nullptr, false);
        m_project->Init();
        m_core->SetProject(m_project);
    }

    void TearDown() override
    {
        m_tool.reset();
        m_toolchain.reset();
        m_core.reset();
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    void Send(ScriptedVRDevice::EventKind kind, IController::Button button)
    {
        m_device->Queue(kind, m_right, m_left, button);
        m_device->PollEvents(m_toolchain.get());
    }

    std::vector<uint8_t> ScreenPixels()
    {
        m_scene->GetScreen().BindRead();
        std::vector<uint8_t> pixels =
            ReadPixels(0, 0, CountingToolScene::kScreenWidth, CountingToolScene::kScreenHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    CountingPointManager& Store() { return *m_project->GetCountingPointManager(); }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::FakePlayback m_playback;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    std::shared_ptr<Tool> m_tool;
    CountingToolScene* m_scene = nullptr;
    VoxelProject* m_project = nullptr;
};

int CountPixels(const std::vector<uint8_t>& pixels, bool (*match)(int r, int g, int b))
{
    int count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        count += match(pixels[i], pixels[i + 1], pixels[i + 2]) ? 1 : 0;
    return count;
}

bool White(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 200;
}
bool Olive(int r, int g, int b)
{
    return r > 100 && g > 100 && b < 60 && r - g < 30;
}
bool Red(int r, int g, int b)
{
    return r > 120 && g < 70 && b < 70;
}
} // namespace

TEST_F(CountingToolGLTest, TheShippedToolCountsWithTheTriggerAndShowsItsClassAndCountOnItsScreen)
{
    ASSERT_NE(m_scene, nullptr);
    ASSERT_NE(m_tool->GetRadialMenu(), nullptr);
    ASSERT_NE(m_tool->GetComponent<CountingToolMenuHandler>(), nullptr);
    ASSERT_TRUE(m_scene->IsScreenReady());
    ASSERT_NE(m_scene->GetDisplayNode(), nullptr);

    Send(ScriptedVRDevice::Pressed, IController::Trigger);
    Send(ScriptedVRDevice::Released, IController::Trigger);
    EXPECT_EQ(Store().GetTotalCount(), 1);
    EXPECT_EQ(Store().GetCountPointList().at(0).color, 0);

    m_toolchain->Update(0.01f);
    const std::vector<uint8_t> counting = ScreenPixels();
    EXPECT_GT(CountPixels(counting, White), 0) << "the class name and the count";
    EXPECT_GT(CountPixels(counting, Olive), 0) << "the captions";
    EXPECT_EQ(CountPixels(counting, Red), 0);

    // The grip, held past a quick press, makes the eraser, and the screen says so.
    m_right->SetButton(IController::Grip, 2);
    Send(ScriptedVRDevice::Pressed, IController::Grip);
    m_toolchain->Update(0.3f);
    m_toolchain->Update(0.01f);
    EXPECT_EQ(m_scene->GetColor(), CountingToolScene::kEraser);
    const std::vector<uint8_t> erasing = ScreenPixels();
    EXPECT_GT(CountPixels(erasing, Red), 0) << "ERASER MODE";
    EXPECT_EQ(CountPixels(erasing, Olive), 0);

    // With the grip held the trigger erases the point under the tip.
    Send(ScriptedVRDevice::Pressed, IController::Trigger);
    Send(ScriptedVRDevice::Released, IController::Trigger);
    EXPECT_EQ(Store().GetTotalCount(), 0);
    m_right->SetButton(IController::Grip, 0);
    Send(ScriptedVRDevice::Released, IController::Grip);
    m_toolchain->Update(0.01f);
    EXPECT_EQ(m_scene->GetColor(), 0);
}

TEST_F(CountingToolGLTest, TheTouchpadRelabelsTheRadialMenuOfTheShippedTool)
{
    ASSERT_NE(m_scene, nullptr);
    RadialMenuComponent* radial = m_tool->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    Send(ScriptedVRDevice::Pressed, IController::Pad);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Hide Points");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Show Points Outside ROI");
    Send(ScriptedVRDevice::Released, IController::Pad);

    Store().SetState(1);
    Send(ScriptedVRDevice::Pressed, IController::Pad);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Next Region");
    Send(ScriptedVRDevice::Released, IController::Pad);
    Store().SetState(0);
}
