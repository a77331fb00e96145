#include "toolchain/components/coordinatetool/CoordinateReaderScene.h"

#include "ModelFileWriter.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/Crosshair.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "support/RecordingGeometrySharing.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FontResources.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/coordinatetool/CoordinateToolMenuHandler.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// An initialised voxel project, so it has its frame and its crosshair, whose unit
// the test names; no file is opened.
class UnitProject : public VoxelProject
{
public:
    UnitProject() : VoxelProject(nullptr, false) {}
    std::string GetProjectUnit() const override { return unit; }
    std::string unit = "um";
};

// The shipped coordinate tool in hand 1 of a toolchain of Core, whose controllers a
// scripted headset reports.
class CoordinateReaderGLTest : public ZvTest::FullCoreGLTest
{
protected:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        // The application gives the text engine its program once it has a window.
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        services.geometrySharing = &m_sharing;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        m_device->PollEvents(m_toolchain.get());
        const std::shared_ptr<Tool> tool = m_toolchain->SetSecondaryTool("CoordinateTool");
        EXPECT_NE(tool, nullptr);
        // The other hand holds a tool that draws nothing, so the renderer holds only
        // what the reader draws (the move tool would add its gizmo).
        EXPECT_NE(m_toolchain->SetPrimaryTool("None"), nullptr);
        m_scene = tool ? dynamic_cast<CoordinateReaderScene*>(tool->GetScene()) : nullptr;
        m_right->SetPose(glm::vec3(0.3f, -0.2f, 1.1f), glm::mat4(1.0f));
    }

    void TearDown() override
    {
        m_toolchain.reset();
        m_core.reset();
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    UnitProject* OpenProject()
    {
        auto* project = new UnitProject();
        project->Init();
        project->GetTransformation()->SetScale(2.0f);
        project->GetTransformation()->SetTranslation(glm::vec3(0.5f, -1.0f, 0.25f));
        m_core->SetProject(project);
        return project;
    }

    void Release(IController::Button button)
    {
        m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, button);
        m_device->PollEvents(m_toolchain.get());
    }

    std::vector<uint8_t> ScreenPixels()
    {
        m_scene->GetScreen().BindRead();
        std::vector<uint8_t> pixels = ReadPixels(0, 0, CoordinateReaderScene::kScreenWidth,
                                                 CoordinateReaderScene::kScreenHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::FakePlayback m_playback;
    ZvTest::RecordingGeometrySharing m_sharing;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    CoordinateReaderScene* m_scene = nullptr;
};

bool HasPixel(const std::vector<uint8_t>& pixels, bool (*match)(int r, int g, int b))
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (match(pixels[i], pixels[i + 1], pixels[i + 2]))
            return true;
    return false;
}
} // namespace

TEST_F(CoordinateReaderGLTest, TheShippedToolWritesTheTipOnItsScreenAndMarksIt)
{
    ASSERT_NE(m_scene, nullptr);
    ASSERT_NE(m_scene->GetDisplayNode(), nullptr);
    EXPECT_FALSE(m_scene->GetDisplayNode()->IsVisible());
    GeometryRenderer* renderer = m_core->GetGeometryRenderer();
    renderer->Clear(false);
    const glm::vec3 tip = m_scene->GetControllerTip(m_right);

    // Nothing is written before a project is open.
    m_toolchain->Update(0.01f);
    EXPECT_TRUE(renderer->GetVertices().empty());

    OpenProject();
    m_toolchain->Update(0.01f);
    EXPECT_EQ(m_scene->GetFrame(), "World");
    EXPECT_EQ(m_scene->GetUnit(), "m");
    ZvTest::ExpectNear(m_scene->GetCoordinates(), tip);
    const std::vector<uint8_t> written = ScreenPixels();
    EXPECT_TRUE(HasPixel(written, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }))
        << "the white frame line";
    EXPECT_TRUE(HasPixel(written, [](int r, int g, int b) { return r > 100 && g > 100 && b < 60 && r - g < 30; }))
        << "the yellow-olive values";

    // The tip is one red glow point, shared before it is committed.
    ASSERT_EQ(renderer->GetVertices().size(), 1u);
    const GeometryVertex& mark = renderer->GetVertices().front();
    ZvTest::ExpectNear(glm::vec3(mark.x, mark.y, mark.z), tip);
    EXPECT_FLOAT_EQ(mark.size, 0.0025f);
    EXPECT_EQ(glm::ivec4(mark.r, mark.g, mark.b, mark.a), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(renderer->GetPointIndices().size(), 1u);
    EXPECT_EQ(m_sharing.Pending("points"), std::vector<size_t>{1});

    // While a key-frame video is captured the tip is not marked.
    m_playback.capturing = true;
    m_toolchain->Update(0.01f);
    EXPECT_EQ(renderer->GetVertices().size(), 1u);
    m_playback.capturing = false;

    // With the project closed the screen keeps its text, wherever the hand goes.
    m_core->CloseProjects();
    m_right->SetPose(glm::vec3(-1.0f, 2.0f, 0.5f), glm::mat4(1.0f));
    m_toolchain->Update(0.01f);
    EXPECT_EQ(ScreenPixels(), written);
}

TEST_F(CoordinateReaderGLTest, TheTouchpadAndTriggerOfTheHandDriveTheTool)
{
    ASSERT_NE(m_scene, nullptr);
    UnitProject* project = OpenProject();
    const std::shared_ptr<Crosshair> crosshair = project->GetCrosshair();
    ASSERT_NE(crosshair, nullptr);

    Release(IController::Pad);
    EXPECT_EQ(m_scene->GetFrame(), "Object");
    m_toolchain->Update(0.01f);
    EXPECT_EQ(m_scene->GetUnit(), "um");
    const glm::vec3 local = project->GetTransformation()->TransformPointToLocal(m_scene->GetControllerTip(m_right));
    ZvTest::ExpectNear(m_scene->GetCoordinates(), local);

    Release(IController::Trigger);
    ZvTest::ExpectNear(crosshair->GetPosition(), local);
    // The trigger leaves the frame as it was.
    EXPECT_EQ(m_scene->GetFrame(), "Object");
}

TEST_F(CoordinateReaderGLTest, TheDisplayShowsTheScreenInItsOwnPassOnly)
{
    ASSERT_NE(m_scene, nullptr);
    OpenProject();
    m_right->SetPose(glm::vec3(0.0f), glm::mat4(1.0f));
    m_toolchain->Update(0.01f);
    // A screen of one known colour, to find it on the display.
    FBO& screen = m_scene->GetScreen();
    screen.Bind();
    glViewport(0, 0, CoordinateReaderScene::kScreenWidth, CoordinateReaderScene::kScreenHeight);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.Unbind();
    glViewport(0, 0, kWindowSize, kWindowSize);

    // Looking down at the display on top of the controller.
    SceneNode* display = m_scene->GetDisplayNode();
    TQ::Camera camera;
    camera.SetPerspective(60.0f, 1.0f);
    camera.SetNearFar(0.01f, 10.0f);
    RenderQueue queue;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
    auto centre = [&](bool withScreen) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (withScreen)
            m_scene->Draw(queue, camera);
        else
            m_scene->DefaultToolScene::Draw(queue, camera);
        EXPECT_FALSE(display->IsVisible());
        return ReadPixel(kWindowSize / 2, kWindowSize / 2);
    };
    // Place the camera once the model sits on the controller.
    centre(false);
    const glm::vec3 onDisplay(display->GetWorldMatrix()[3]);
    camera.SetPosition(onDisplay + glm::vec3(0.0f, 0.1f, 0.0f));
    camera.SetUp(glm::vec3(0.0f, 0.0f, -1.0f));
    camera.LookAt(onDisplay);
    camera.SetFrustum();

    const uint32_t magenta = ZvTest::Rgba(255, 0, 255);
    EXPECT_NE(centre(false), magenta) << "the model's own pass leaves the display out";
    EXPECT_EQ(centre(true), magenta) << std::hex << centre(true);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(CoordinateReaderGLTest, TheMenuPageLoadsFromTheShippedDocument)
{
    const std::shared_ptr<Tool> tool = m_toolchain->GetToolFactory()->GetSecondaryTool("CoordinateTool");
    ASSERT_NE(tool, nullptr);
    auto* handler = dynamic_cast<CoordinateToolMenuHandler*>(tool->GetMenuHandler());
    ASSERT_NE(handler, nullptr);
    GUILoader::GetInstance().SetSearchPath("Menus/");
    ZvTest::LogCapture log;
    const std::unique_ptr<GUIElement> page(handler->LoadMenu());
    GUILoader::GetInstance().SetSearchPath("");
    ASSERT_NE(page, nullptr) << log.Text();
    EXPECT_EQ(handler->GetMenuRoot(), page.get());
    EXPECT_NE(page->FindChild("CoordinateToolTrigger"), nullptr);
    EXPECT_FALSE(log.Contains("E: ")) << log.Text();
}

TEST_F(CoordinateReaderGLTest, AModelWithoutADisplayDrawsNoScreen)
{
    ZvTest::TempDir folder;
    ModelFile::Model model;
    model.effects["body-effect"] = ModelFile::ColorEffect(glm::vec4(0.2f, 0.2f, 0.8f, 1.0f));
    model.materialEffects["body-material"] = "body-effect";
    model.geometries.push_back({"body-mesh", {{ModelFile::MakeBox(glm::vec3(0.02f)), "surface"}}});
    ModelFile::Node body;
    body.name = "body";
    body.geometry = "body-mesh";
    body.materials["surface"] = "body-material";
    model.scene = ModelFile::SceneDocument({body});
    ASSERT_TRUE(ModelFile::WriteFile(model, (folder / "screenless.bdae").string()));
    TQ::FileSystem::AddResourcesSearchPath(folder.Path().string());

    Tool tool(m_core.get(), "screenless");
    auto* scene = tool.AddComponent<CoordinateReaderScene>();
    std::string description = "<component><handlePrimary>";
    for (const char* name : {"viveModel", "oculusModelLeft", "oculusModelRight", "windowsModelLeft",
                             "windowsModelRight", "reverbModelLeft", "reverbModelRight"})
        description += std::string("<parameter name=\"") + name + "\" value=\"screenless.bdae\" type=\"string\"/>";
    description += "</handlePrimary></component>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(description.c_str()));
    ZvTest::LogCapture log;
    scene->Init(document.first_child());
    tool.InitScene();
    EXPECT_EQ(scene->GetDisplayNode(), nullptr);
    tool.SetController(m_right);
    OpenProject();
    scene->Update(0.01f);
    TQ::Camera camera;
    RenderQueue queue;
    scene->Draw(queue, camera);
    EXPECT_TRUE(queue.GetQueued().empty());
}
