#include "toolchain/components/cameratool/CameraToolLogic.h"
#include "toolchain/components/cameratool/CameraToolMenuHandler.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "capture/CaptureRenderer.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "inworld/ConfirmationPrompt.h"
#include "menustates/MenuStateMachine.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FontResources.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "tqframework/Texture.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// Renders a picture whose every row differs, at the size asked, and counts the asks.
class PatternRenderer : public ICaptureRenderer
{
public:
    Raster OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView) override
    {
        asked.push_back({size, alpha, fieldOfView});
        Raster frame = Raster::ConstructEmpty(alpha ? Raster::RGBA8 : Raster::RGB8, {size.x, size.y, 1});
        const size_t channels = alpha ? 4 : 3;
        uint8_t* bytes = frame.GetData();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                uint8_t* pixel = bytes + (size_t(y) * size_t(size.x) + size_t(x)) * channels;
                pixel[0] = uint8_t(x * 7);
                pixel[1] = uint8_t(y * 3);
                pixel[2] = uint8_t((x + y) / 16);
            }
        last = frame;
        return frame;
    }
    Raster OffScreenRenderStereoVR(glm::ivec2, bool) override { return {}; }
    Raster GrabScreen(glm::ivec2, bool) override { return {}; }

    struct Ask
    {
        glm::ivec2 size;
        bool alpha;
        float fieldOfView;
    };
    std::vector<Ask> asked;
    Raster last;
};

std::string UprightRows(const Raster& photo)
{
    const glm::ivec3 size = photo.GetSize();
    const size_t row = size_t(size.x) * 3;
    std::string rows;
    for (int y = size.y - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char*>(photo.GetData()) + size_t(y) * row, row);
    return rows;
}

std::string DecodePng(const boost::filesystem::path& file)
{
    return ZvTest::ProgramOutput("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt rgb24 -");
}

// The shipped camera tool in hand 1 of a toolchain of Core, whose controllers a
// scripted headset reports.
class CameraToolHeadsetTest : public ZvTest::FullCoreGLTest
{
protected:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "pictures").string());
        GUILoader::GetInstance().SetSearchPath("Menus/");
        PrepareFolders();
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        // The menus load their panels, the prompt among them, with the toolchain.
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        m_device->PollEvents(m_toolchain.get());
        m_tool = m_toolchain->SetSecondaryTool("CameraTool");
        ASSERT_NE(m_tool, nullptr);
        m_logic = m_tool->GetComponent<CameraToolLogic>();
        ASSERT_NE(m_logic, nullptr);
        m_right->SetPose(glm::vec3(0.3f, -0.2f, 1.1f), glm::mat4(1.0f));
    }

    void TearDown() override
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
        m_tool.reset();
        m_toolchain.reset();
        m_core.reset();
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        m_pictures.reset();
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }

    // Before Core opens its stores.
    virtual void PrepareFolders() {}

    void Send(ScriptedVRDevice::EventKind kind, IController::Button button)
    {
        m_device->Queue(kind, m_right, m_left, button);
        m_device->PollEvents(m_toolchain.get());
    }

    // Press, release, the capture's render and the updates until the photo is offered.
    Raster TakePhoto()
    {
        m_right->SetButton(IController::Trigger, 2);
        Send(ScriptedVRDevice::Pressed, IController::Trigger);
        m_right->SetButton(IController::Trigger, 0);
        Send(ScriptedVRDevice::Released, IController::Trigger);
        m_toolchain->Update(0.01f);
        PatternRenderer renderer;
        m_core->GetCaptureManager()->DoOffScreenRender(&renderer);
        m_toolchain->Update(0.01f);
        m_toolchain->Update(0.01f);
        return renderer.last;
    }

    std::optional<ZvTest::ScopedEnvironmentVariable> m_pictures;
    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::FakePlayback m_playback;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    std::shared_ptr<Tool> m_tool;
    CameraToolLogic* m_logic = nullptr;
};

TEST_F(CameraToolHeadsetTest, APhotoTakenInTheHeadsetIsOfferedShownOnTheTVAndSavedAsPng)
{
    ASSERT_NE(m_tool->GetComponent<CameraToolMenuHandler>(), nullptr);
    ConfirmationPrompt* prompt = m_core->GetConfirmationPrompt();
    ASSERT_NE(prompt, nullptr);
    CaptureManager* capture = m_core->GetCaptureManager();
    ASSERT_NE(capture, nullptr);

    m_right->SetButton(IController::Trigger, 2);
    Send(ScriptedVRDevice::Pressed, IController::Trigger);
    EXPECT_TRUE(m_logic->IsViewfinderOn());
    m_toolchain->Update(0.01f);
    EXPECT_TRUE(m_logic->IsViewfinderOn());

    m_right->SetButton(IController::Trigger, 0);
    m_right->vibrations.clear();
    Send(ScriptedVRDevice::Released, IController::Trigger);
    ASSERT_FALSE(m_right->vibrations.empty());
    EXPECT_EQ(m_right->vibrations[0].strength, 2.0f);
    m_toolchain->Update(0.01f);
    ASSERT_NE(capture->GetCaptureReceiver(), nullptr);
    EXPECT_EQ(capture->GetCaptureReceiver()->GetSize(), glm::ivec2(2560, 1440));

    // The frame's drawing renders the photo off the screen.
    PatternRenderer renderer;
    capture->DoOffScreenRender(&renderer);
    ASSERT_EQ(renderer.asked.size(), 1u);
    EXPECT_EQ(renderer.asked[0].size, glm::ivec2(2560, 1440));
    EXPECT_FALSE(renderer.asked[0].alpha);
    const Raster photo = renderer.last;

    m_toolchain->Update(0.01f);
    ASSERT_TRUE(m_logic->IsPhotoHeld());
    const std::shared_ptr<TQ::Texture>& texture = m_logic->GetPhotoTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 2560u);
    EXPECT_EQ(texture->GetHeight(), 1440u);
    // The texture holds the photo as it was captured.
    std::vector<uint8_t> uploaded(size_t(2560) * 1440 * 3);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(std::equal(uploaded.begin(), uploaded.end(), photo.GetData()));

    m_toolchain->Update(0.01f);
    ASSERT_TRUE(prompt->GetIsShowing());
    EXPECT_EQ(prompt->GetText(), "Save the photo?");
    EXPECT_EQ(prompt->GetLabel(0), "Show on TV");
    EXPECT_EQ(prompt->GetLabel(1), "Cancel");
    EXPECT_EQ(prompt->GetLabel(2), "Save");
    EXPECT_EQ(prompt->GetIcon(), texture);

    // "Show on TV": the room's TV shows it and the session shares it as a PNG file.
    m_logic->ShowPhotoOnTV();
    const StateSync::WorldState* world = m_core->GetWorldState();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_supplementalImageName, "TVImage.png");
    ASSERT_TRUE(world->m_supplementalImage.Valid());
    std::vector<char> bytes(world->m_supplementalImage.GetSize());
    world->m_supplementalImage.Seek(0);
    ASSERT_TRUE(world->m_supplementalImage.Read(bytes.data(), bytes.size()));
    const boost::filesystem::path shared = m_dir.Path() / "TVImage.png";
    std::ofstream(shared.string(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_TRUE(DecodePng(shared) == UprightRows(photo));

    // Save writes the photo into the pictures folder.
    m_logic->SavePhoto();
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    const boost::filesystem::path folder = m_dir.Path() / "pictures" / "Zovista";
    std::vector<boost::filesystem::path> files;
    for (const auto& entry : boost::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(DecodePng(files[0]) == UprightRows(photo));
}

TEST_F(CameraToolHeadsetTest, ACheckBoxInOneHandsMenuSavesItsSettingAndRefreshesTheOtherHandsMenu)
{
    ConfigManager::SetBoolVariable("cameraToolSkipConfirmation", false);
    ConfigManager::SetBoolVariable("highResCameraCapture", true);
    const std::shared_ptr<Tool> other = m_toolchain->SetPrimaryTool("CameraTool");
    ASSERT_NE(other, nullptr);
    auto* hand1 = m_tool->GetComponent<CameraToolMenuHandler>();
    auto* hand0 = other->GetComponent<CameraToolMenuHandler>();
    ASSERT_NE(hand1, nullptr);
    ASSERT_NE(hand0, nullptr);
    ASSERT_NE(hand0, hand1);
    const std::unique_ptr<GUIElement> page1(hand1->LoadMenu());
    const std::unique_ptr<GUIElement> page0(hand0->LoadMenu());
    ASSERT_NE(page1, nullptr);
    ASSERT_NE(page0, nullptr);
    auto checked = [](const std::unique_ptr<GUIElement>& page, const char* name) {
        const GUIElement* box = page->FindChild(name);
        return box && box->IsChecked();
    };
    EXPECT_FALSE(checked(page0, CameraToolMenuHandler::kSkipCheckbox));
    EXPECT_TRUE(checked(page0, CameraToolMenuHandler::kHighResCheckbox));
    EXPECT_EQ(hand1->GetReceiverMask(true), ToolMenuHandler::kHand1Channel);
    EXPECT_EQ(hand0->GetReceiverMask(false), ToolMenuHandler::kHand0Channel);

    CaptureManager* capture = m_core->GetCaptureManager();
    TQ::BasicEvents::GUIAction click;
    click.action = CameraToolMenuHandler::kSkipAction;
    click.checked = true;
    hand1->OnGUIAction(click);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("cameraToolSkipConfirmation"));
    EXPECT_EQ(capture->GetAreMenusDirty(), std::make_pair(false, true));
    const boost::filesystem::path config =
        TQ::FileSystem::GetAbsolutePath("config.xml", TQ::Location::LocalAppData);
    std::ifstream saved(config.string());
    const std::string text(std::istreambuf_iterator<char>(saved), {});
    EXPECT_NE(text.find("cameraToolSkipConfirmation"), std::string::npos) << config;

    // Only the other hand's menu is marked, and it catches up at its next update.
    hand1->Update(0.01f);
    EXPECT_EQ(capture->GetAreMenusDirty(), std::make_pair(false, true));
    EXPECT_FALSE(checked(page0, CameraToolMenuHandler::kSkipCheckbox));
    hand0->Update(0.01f);
    EXPECT_TRUE(checked(page0, CameraToolMenuHandler::kSkipCheckbox));
    EXPECT_EQ(capture->GetAreMenusDirty(), std::make_pair(false, false));

    click.action = CameraToolMenuHandler::kHighResAction;
    click.checked = false;
    hand0->OnGUIAction(click);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("highResCameraCapture"));
    EXPECT_EQ(capture->GetAreMenusDirty(), std::make_pair(true, false));
    hand1->Update(0.01f);
    EXPECT_FALSE(checked(page1, CameraToolMenuHandler::kHighResCheckbox));
    EXPECT_EQ(capture->GetAreMenusDirty(), std::make_pair(false, false));
    ConfigManager::SetBoolVariable("cameraToolSkipConfirmation", false);
}

// Core's card store could not be opened: a photo of an open project is not announced
// as saved, and the user can try again or cancel.
class CameraToolClosedCardStoreTest : public CameraToolHeadsetTest
{
protected:
    void PrepareFolders() override
    {
        // A file where the store's folder belongs.
        const char* data = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(data, nullptr);
        boost::filesystem::create_directories(boost::filesystem::path(data) / "Zovista");
        std::ofstream((boost::filesystem::path(data) / "Zovista" / "cards").string()) << "in the way";
    }
};

TEST_F(CameraToolClosedCardStoreTest, APhotoOfAnOpenProjectIsNotAnnouncedAsSaved)
{
    ASSERT_FALSE(m_core->GetCardManager()->IsStoreOpen());
    auto* project = new VoxelProject(nullptr, false);
    project->Init();
    m_core->SetProject(project);
    TakePhoto();
    ConfirmationPrompt* prompt = m_core->GetConfirmationPrompt();
    ASSERT_TRUE(prompt->GetIsShowing());

    ZvTest::LogCapture log;
    m_logic->SavePhoto();
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(log.Contains("the card store is not open")) << log.Text();
    EXPECT_TRUE(CameraToolLogic::IsPhotoPending());
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "pictures" / "Zovista"));
    prompt->SetIsShowing(false);
    m_toolchain->Update(0.01f);
    EXPECT_TRUE(prompt->GetIsShowing());
    m_logic->CancelPhoto();
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
}
} // namespace
