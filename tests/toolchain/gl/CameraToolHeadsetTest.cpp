#include "toolchain/components/cameratool/CameraToolLogic.h"
#include "toolchain/components/cameratool/CameraToolMenuHandler.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "capture/CaptureRenderer.h"
#include "cloudstorage/S3Handler.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "inworld/ConfirmationPrompt.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "menustates/MenuStateMachine.h"
#include "online/Service.h"
#include "online/accounts/UserAuthenticator.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "support/gl/FontResources.h"
#include "support/gl/FullCoreGLTest.h"
#include "support/http/LoopbackHttpServer.h"
#include "support/http/LoopbackObjectStore.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "tqframework/Texture.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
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
class CameraToolHeadsetTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "pictures").string());
        // The folders are prepared with the menus' path already set.
        GUILoader::GetInstance().SetSearchPath("Menus/");
        PrepareFolders();
        ZvTest::LogCapture quiet;
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices(false));
        // The menus load their panels, the prompt among them, with the toolchain.
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
        StartHeadset(false);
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
        HeadsetToolchainGLTest::TearDown();
        m_pictures.reset();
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

namespace
{
struct CardProjectHost : IProjectHost
{
};

// A signed-in user on an automatically bound headset photographs a converted project:
// the photo goes with a card, and the user's cloud folder is a loopback store.
class CameraToolCardTest : public CameraToolHeadsetTest
{
protected:
    void SetUp() override
    {
        CameraToolHeadsetTest::SetUp();
        ProjectIO::Project file = ProjectIO::CreateProject(m_dir.Path(), "cube");
        file.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(16), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(16));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(200));
        MemoryReservation reservation = file.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        ASSERT_TRUE(file.AddBlock(block, 0, 0, reservation, false));
        file.FinilizeConversion();
        file.Close();
        auto* project = new VoxelProject(&m_projectHost, false);
        project->Init();
        m_core->SetProject(project);
        ASSERT_TRUE(project->OpenProjectFile((m_dir / "cube").string().c_str(), false, true));

        m_backend.HandleOthers([](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.contentType = "application/json";
            reply.body = "{\"user_token\":\"tok\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                         "\"aws_role_id\":\"arn:aws:iam:u-7\",\"aws_key_expiration\":\"2999-01-01T00:00:00\","
                         "\"aws_key_id_dydb_s3\":\"AKS3\",\"aws_key_secret_dydb_s3\":\"secret\","
                         "\"aws_session_token_dydb_s3\":\"session\","
                         "\"aws_key_expiration_dydb_s3\":\"2999-01-01T00:00:00\","
                         "\"aws_role_id_dydb_s3\":\"arn:aws:iam:u-7\"}";
            return reply;
        });
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(S3Handler::kEndpointSetting, m_store.Endpoint());
        ConfigManager::SetStringVariable(S3Handler::kBucketSetting, "user-data");
        ASSERT_EQ(m_core->GetUserAuthenticator()->LogIn({"j@ex.com", "pw", false}), 0);
        m_core->GetS3Handler()->SetCredentials();
        m_core->GetVRSelector()->SetAutoBindSteamVR(true);
    }

    void TearDown() override
    {
        CameraToolHeadsetTest::TearDown();
        WebUtils::Service::GetInstance().Shutdown();
    }

    std::string MessageTitle() const
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        const auto* title = panel ? dynamic_cast<const GUILabel*>(panel->FindChild("promptTitle")) : nullptr;
        return title ? title->GetText() : std::string();
    }

    // The photos' uploads in the user's folder.
    std::vector<std::string> PhotoUploads() const
    {
        std::vector<std::string> keys;
        for (const std::string& key : m_store.Keys("user-data"))
            if (key.rfind("u-7/cube_", 0) == 0)
                keys.push_back(key);
        return keys;
    }

    static void Drain()
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    CardProjectHost m_projectHost;
    ZvTest::LoopbackHttpServer m_backend;
    ZvTest::LoopbackObjectStore m_store{"AKS3", "secret", "session"};
};

// "Saved to" comes once the picture file and the card are both stored, and the upload
// follows; when either cannot be stored the user is told, nothing is announced or
// uploaded, and the photo waits to be saved again or cancelled.
TEST_F(CameraToolCardTest, APhotoWithACardIsAnnouncedOnlyOnceItsPictureAndItsCardAreStored)
{
    CardManager& cards = *m_core->GetCardManager();
    ASSERT_TRUE(cards.IsStoreOpen());
    ConfirmationPrompt& prompt = *m_core->GetConfirmationPrompt();
    const std::string saved =
        "Saved to " + TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(), TQ::Location::UserPictures).string();
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool stored;
        // What the store's log says, naming the project.
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"stored", [] {}, true, ""},
        {"pictures folder cannot be written",
         [this] {
             // A file where the folder belongs: nothing can be made below it.
             std::ofstream((m_dir / "blocked").string()) << "in the way";
             m_pictures.reset();
             m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "blocked" / "pictures").string());
         },
         false, "of project cube was not written"},
        {"card store cannot write",
         [this, &cards] {
             m_pictures.reset();
             m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "pictures").string());
             // The store takes a record that fills its write buffer; with its folder
             // gone it has nowhere to put the next one.
             CardRecord filler;
             filler.m_description = std::string(size_t(6) << 20, 'x');
             ASSERT_TRUE(cards.SaveCardToDB("filler", "id", filler));
             const boost::filesystem::path folder =
                 TQ::FileSystem::GetAbsolutePath("cards", TQ::Location::LocalAppData);
             boost::filesystem::remove_all(folder);
             std::ofstream(folder.string()) << "in the way";
         },
         false, "The card store did not take the card of project cube"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.arrange();
        const size_t cardsBefore = cards.GetProjectCards("cube").size();
        const Raster photo = TakePhoto();
        ASSERT_TRUE(prompt.GetIsShowing());
        // As the prompt's Save button does.
        prompt.SetIsShowing(false);
        ZvTest::LogCapture log;
        m_logic->SavePhoto();
        EXPECT_TRUE(m_logic->IsSaving());
        EXPECT_NE(MessageTitle(), saved) << "not before the save has answered";
        EXPECT_TRUE(CameraToolLogic::IsPhotoPending());
        m_toolchain->Update(0.01f);
        EXPECT_FALSE(prompt.GetIsShowing()) << "no question while the save runs";

        Drain();
        EXPECT_FALSE(m_logic->IsSaving());
        if (c.stored)
        {
            EXPECT_EQ(MessageTitle(), saved);
            EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
            const ProjectCards stored = cards.GetProjectCards("cube");
            ASSERT_EQ(stored.size(), cardsBefore + 1);
            EXPECT_FALSE(stored.begin()->second.m_imageDataFull.empty());
            std::vector<boost::filesystem::path> files;
            for (const auto& entry : boost::filesystem::directory_iterator(m_dir / "pictures" / "Zovista" / "cube"))
                files.push_back(entry.path());
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(DecodePng(files[0]) == UprightRows(photo));
            // The upload waits for the file, then the storage sends it.
            Drain();
            const std::string key = "u-7/cube_" + files[0].filename().string();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_store.GetObject("user-data", key) && std::chrono::steady_clock::now() < end)
            {
                m_core->GetS3Handler()->Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(PhotoUploads(), std::vector<std::string>{key});
            prompt.SetIsShowing(false);
            continue;
        }
        EXPECT_EQ(MessageTitle(), "The photo could not be saved");
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(CameraToolLogic::IsPhotoPending());
        EXPECT_EQ(cards.GetProjectCards("cube").size(), cardsBefore);
        Drain();
        EXPECT_EQ(PhotoUploads().size(), 1u) << "only the first photo's";
        // The question comes back; Cancel frees the camera.
        prompt.SetIsShowing(false);
        m_toolchain->Update(0.01f);
        EXPECT_TRUE(prompt.GetIsShowing());
        m_logic->CancelPhoto();
        EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
        prompt.SetIsShowing(false);
    }
    // No picture without its card was left behind.
    size_t pictures = 0;
    for (const auto& entry :
         boost::filesystem::recursive_directory_iterator(m_dir / "pictures" / "Zovista"))
        pictures += boost::filesystem::is_regular_file(entry.path()) ? 1 : 0;
    EXPECT_EQ(pictures, 1u);
}
} // namespace
