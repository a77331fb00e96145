#include "zvapplication/zvApplication.h"

#include "aboutjsonparser/AboutJSONParser.h"
#include "audio/AudioScene.h"
#include "avatarmanager/AvatarManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "ddehandler/DDEHandler.h"
#include "ipc/ChannelSettings.h"
#include "inworld/ScreenSaver.h"
#include "core/CoreMenuHost.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "foundation/voxels/DICOMReader.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inputmanager/InputManager.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "learningmodules/LearningModuleState.h"
#include "menustates/MenuStateMachine.h"
#include "online/ConnectionSettings.h"
#include "online/Service.h"
#include "platform/username/UserName.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "room/RoomManager.h"
#include "toolchain/Toolchain.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/crashdump/CrashDump.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchive.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tutorial/Tutorial.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/StartupBuildInfo.h"
#include "zvapplication/ToolUsageToReporter.h"
#include "usagereporter/InstallationIdentity.h"
#include "usagereporter/UsageReporter.h"
#include "usagereporter/VersionChecker.h"
#include "zvapplication/ToolchainNeighbours.h"

#include <boost/filesystem/path.hpp>
#include <boost/locale/generator.hpp>
#include <epoxy/gl.h>

#include <cstdio>
#include <iterator>
#include <locale>
#include <memory>
#include <thread>

namespace
{
// The desktop key that shows or hides the room (N), acting on release.
constexpr int kRoomToggleKey = 27;
constexpr int kOnRelease = 2;

// "buildInfo.txt" holds two short lines; anything far larger is not ours.
constexpr size_t kMaxBuildInfoBytes = 64 * 1024;

void NotifyConfigChanged()
{
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

void SetGlobalMaterialParameter(const char* name, const glm::vec3& value)
{
    TQ::MaterialLibrary& library = TQ::MaterialLibrary::GetInstance();
    if (TQ::Parameter* parameter = library.FindGlobal(name))
        parameter->SetVec3(library.GetGlobalValues(), value);
}
} // namespace

void BoostInit()
{
    boost::locale::generator generator;
    const std::locale locale = generator("");
    std::locale::global(locale);
    boost::filesystem::path::imbue(locale);
}

void zvApplication::SetupFileSystem()
{
    TQ::FileSystem::DumpSystemPaths();

    const bool archiveOpen = TQ::AddResourceArchive();
    ZVASSERT(archiveOpen, "Missing data.tq. Did you run 'buildDataWithArchive.py'?");

    TQ::FileHandle buildInfo = TQ::FileSystem::OpenFile("buildInfo.txt", TQ::IFile::FILE_READ,
                                                        TQ::Location::Resources);
    if (buildInfo.Valid())
    {
        if (buildInfo.GetSize() > kMaxBuildInfoBytes)
        {
            LogMessage(LogWarning, "buildInfo.txt holds %zu bytes; it is not read", buildInfo.GetSize());
        }
        else
        {
            StartupBuildInfo info;
            info.build = m_buildText;
            info.gitDescribe = m_gitDescribe;
            info.Parse(buildInfo.ReadAll());
            m_buildText = info.build;
            m_gitDescribe = info.gitDescribe;
        }
    }

    ConfigManager::LoadConfig();
    CrashDump::LoadLogKeyFromSettings();

    ShaderCache::GetInstance().SetFolder("shaders/");
    GUILoader::GetInstance().SetSearchPath("Menus/");
    TextureManager::GetInstance().SetSearchPath("Textures/");
}

// The intro fly-through: the poses of the room model's camera nodes, with cuts
// where two keys lie 1 ms apart.
void zvApplication::AddIntroKeyFrames(SceneNode* roomNode)
{
    static constexpr int32_t kTimes[] = {0, 3000, 6000, 6001, 9000, 9001, 15000, 15001, 19000};
    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(0) : nullptr;
    if (!roomNode || !track)
        return;
    for (size_t i = 0; i < std::size(kTimes); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Camera_%03d", int(i));
        SceneNode* camera = roomNode->FindChild(name);
        if (!camera)
        {
            LogMessage(LogWarning, "The room has no camera node '%s' for the intro", name);
            continue;
        }
        track->AddKeyFrame(kTimes[i], 0, camera->GetWorldMatrix());
    }
}

int zvApplication::Init()
{
    m_frameThread = std::this_thread::get_id();
    ConfigManager::Init();
    BoostInit();

    // Everything that touches OpenGL waits for a window and its context.
    if (m_hasGlfw)
    {
        TextEngine::GetInstance().SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
    }

    // Two connection threads, started before Core builds the managers that queue requests.
    WebUtils::Service::GetInstance().Init(
        WebUtils::Service::kApplicationWorkers, WebUtils::ConnectionSettings(5, 20, true, true, 1, true, "Zovista"));

    m_core = new Core(m_dpi, m_hasGlfw, m_unattended);
    if (m_closeCallback)
        m_core->SetCloseZovistaFromLayoutManagerCallback(m_closeCallback);

    int vramToken = Platform::VideoMemoryQuery::kAtiTextureFreeMemory;
    if (m_hasGlfw)
    {
        Platform::VideoMemoryQuery::Default().Detect();
        if (Platform::VideoMemoryQuery::Default().GetQueryEnum() == Platform::VideoMemoryQuery::kNvxCurrentAvailable)
            vramToken = Platform::VideoMemoryQuery::kNvxCurrentAvailable;
    }
    m_core->SetVRamSizeGLint(vramToken);

    m_about = new AboutJSONParser();
    m_about->ParseAboutInfo();

    // Both ask the backend on HTTP workers; nothing here waits for an answer.
    const std::string identity = UsageReports::InstallationIdentity();
    m_versionChecker = new VersionChecker(m_buildText, identity);
    m_usageReporter = new UsageReporter(m_buildText, identity);

    m_core->SetBuildNumber(StartupBuildInfo::BuildNumber(m_buildText));

    if (!m_hasGlfw)
        return 0;

    if (TQ::Camera* camera = m_core->GetCamera())
    {
        camera->SetNearFar(0.07f, 100.0f);
        camera->SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    }

    // The room withholds its node while the stored skybox id is -2 (no room): it is
    // taken with -1 in place, and a stored -2 comes back as -1.
    int skyboxId = ConfigManager::GetIntVariable("skyboxID");
    if (skyboxId < -1)
        skyboxId = -1;
    ConfigManager::SetIntVariable("skyboxID", -1);
    ConfigManager::SaveConfig();
    NotifyConfigChanged();
    RoomManager* room = m_core->GetRoom();
    SceneNode* roomNode = room ? room->GetNode() : nullptr;
    ConfigManager::SetIntVariable("skyboxID", skyboxId);
    ConfigManager::SaveConfig();
    NotifyConfigChanged();
    m_lastSkyboxId = skyboxId;

    AddIntroKeyFrames(roomNode);

    m_cameraReset = false;

    if (Tutorial* tutorial = m_core->GetTutorial())
        tutorial->Init(m_core);

    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    if (world)
        world->SetPosition(glm::vec3(0.0f, -1.5f, 1.5f));

    if (world)
    {
        m_cameraController = new TQ::CameraFreeFlightController(world);
        m_cameraController->SetCamera(m_core->GetCamera());
        m_cameraController->SetSpeed(1.0f);
        if (TQ::EventManager* events = m_core->GetEventManager())
        {
            events->AddReceiver<TQ::BasicEvents::OnMouseButtonEvent>(m_cameraController);
            events->AddReceiver<TQ::BasicEvents::OnMouseMoveEvent>(m_cameraController);
            events->AddReceiver<TQ::BasicEvents::OnKeyEvent>(m_cameraController);
            events->AddReceiver<TQ::BasicEvents::OnJoystickMoveEvent>(m_cameraController);
        }
    }

    m_desktopSceneController = new DesktopSceneController(m_core->GetCamera());
    m_desktopSceneController->SetCore(m_core);
    if (TQ::EventManager* events = m_core->GetEventManager())
        m_desktopSceneController->Register(*events);

    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
        menus->PushEmptyState();

    // Push-to-talk: the U key held for more than half a second.
    VoiceCmd::VoiceCommandManager* voice = m_core->GetVoiceCommandManager();
    if (InputManager* input = m_core->GetInputManager(); voice && input)
        voice->RegisterInputListeners(*input);

    // Created before the VR selector, which hands it the devices' events.
    m_toolchain = std::make_shared<Toolchain>(m_core);
    m_toolchainNeighbours = std::make_unique<ToolchainNeighbours>(*m_core);
    m_toolchain->SetServices(m_toolchainNeighbours->Services());
    m_toolUsage = std::make_unique<ToolUsageToReporter>(*m_usageReporter);
    m_toolchain->SetUsageReporter(m_toolUsage.get());
    m_toolchain->Init();
    if (CoreMenuHost* menuHost = m_core->GetMenuHost())
        menuHost->SetToolchain(m_toolchain);
    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
        menus->SetToolchain(m_toolchain);
    if (ScreenSaver* screenSaver = m_core->GetScreenSaver())
        screenSaver->SetToolchain(std::make_shared<ToolchainDefaultTools>(m_toolchain));
    // Tool-selection exercises read the tools in the hands.
    if (LearningModuleState* lessons = m_core->GetLearningModuleState())
        lessons->SetToolchain(m_toolchain);

    if (VRSelector* selector = m_core->GetVRSelector())
    {
        TQ::EventManager* events = m_core->GetEventManager();
        selector->Init(events, m_core->GetMenuStateMachine(), m_toolchain);
        if (events)
        {
            events->AddReceiver<TQ::BasicEvents::OnMouseButtonEvent>(selector);
            events->AddReceiver<TQ::BasicEvents::OnMouseMoveEvent>(selector);
            events->AddReceiver<TQ::BasicEvents::GUIAction>(selector);
        }
    }

    SetGlobalMaterialParameter("u_sunDirection", glm::vec3(1.0f, 1.0f, 1.0f));
    SetGlobalMaterialParameter("u_sunLuminance", glm::vec3(1.0f, 1.0f, 1.0f));
    SetGlobalMaterialParameter("u_skyLuminance", glm::vec3(0.5f, 0.5f, 0.5f));

    m_skyboxQueue = new RenderQueue();
    m_skyboxQueue->LoadSkybox(true, skyboxId);

    // The N key, on release, shows or hides the room.
    if (InputManager* input = m_core->GetInputManager())
        input->AddListener(kRoomToggleKey, kOnRelease, [this] { ToggleVisibleRoom(); }, this);

    ConfigManager::SetBoolVariable("dvrStressTest", false);
    ConfigManager::SaveConfig();
    NotifyConfigChanged();

    // Created at 1 x 1; drawing resizes them.
    m_offscreenFBO.Init(1, 1, true, false, true, true);
    m_offscreenMultisampleFBO.InitMultisample(1, 1, true, false, true, true);

    RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
    DICOMReader::RegisterDecoderCodecs();

    if (ConfigManager::GetStringVariable("avatarName").empty())
    {
        ConfigManager::SetStringVariable("avatarName", Platform::GetUserName());
        ConfigManager::SaveConfig();
        NotifyConfigChanged();
    }

    // The local user's own model from the cache, when one was downloaded before.
    if (AvatarManager* avatars = m_core->GetAvatarManager())
        avatars->AddModel(-1);

    // Links from the desktop reach the engine through a socket beside the local
    // channel's; without it start-up goes on.
    DDEHandler::Init(ChannelSettings::GetConfiguredFolder());

    m_postProcessing.InitFxaa();
    m_postProcessingFBO.Init(1, 1, true, true, true, true);
    m_cloudSdkOptions.logLevel = 4;
    CloudSdk::InitAPI(m_cloudSdkOptions);
    m_cloudSdkStarted = true;
    // Full gain for slot 0, the narrator.
    if (AudioScene* audio = m_core->GetAudioScene())
        audio->SetUserGain(0, 1.0f);
    return 0;
}

void zvApplication::Free()
{
    if (!m_core)
    {
        LogMessage(LogWarning, "zvApplication::Free() was called, but zvApplication has already been freed!");
        ZVLOG_LOCATION();
        return;
    }

    // No finished callback may run into a manager that is being taken down: the
    // queue is withdrawn, running transfers stop and the workers are joined first.
    WebUtils::Service::GetInstance().Shutdown();
    DDEHandler::Free();
    if (m_cloudSdkStarted)
    {
        CloudSdk::ShutdownAPI(m_cloudSdkOptions);
        m_cloudSdkStarted = false;
    }

    RenderSchemes::Free();

    if (m_skyboxQueue)
    {
        m_skyboxQueue->Clear();
        delete m_skyboxQueue;
        m_skyboxQueue = nullptr;
    }

    delete m_cameraController;
    m_cameraController = nullptr;
    delete m_desktopSceneController;
    m_desktopSceneController = nullptr;

    delete m_about;
    m_about = nullptr;
    // Their answers hold only their shared state; what is still queued is withdrawn.
    delete m_versionChecker;
    m_versionChecker = nullptr;

    // The toolchain goes before Core: its holders let go of it first.
    if (m_toolchain)
    {
        if (CoreMenuHost* menuHost = m_core->GetMenuHost())
            menuHost->SetToolchain({});
        if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
            menus->SetToolchain(nullptr);
        if (ScreenSaver* screenSaver = m_core->GetScreenSaver())
            screenSaver->SetToolchain(nullptr);
        if (LearningModuleState* lessons = m_core->GetLearningModuleState())
            lessons->SetToolchain(nullptr);
        if (VRSelector* selector = m_core->GetVRSelector())
            selector->SetToolchain(nullptr);
        m_toolchain->SetUsageReporter(nullptr);
        m_toolchain.reset();
    }
    m_toolchainNeighbours.reset();
    m_toolUsage.reset();
    delete m_usageReporter;
    m_usageReporter = nullptr;

    delete m_core;
    m_core = nullptr;

    // The application's own GPU objects go while the context is still current.
    m_offscreenFBO.Release();
    m_offscreenMultisampleFBO.Release();
    m_postProcessingFBO.Release();

    TextEngine::GetInstance().Free();
    DICOMReader::CleanupDecoderCodecs();
}
