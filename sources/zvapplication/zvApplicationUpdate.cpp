#include "zvapplication/zvApplication.h"

#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarSeats.h"
#include "cloudstorage/S3Handler.h"
#include "ddehandler/DDEHandler.h"

#include "audio/AudioScene.h"
#include "capture/CaptureManager.h"
#include "capture/VideoTarget.h"
#include "configsettings/ConfigManager.h"
#include "usagereporter/UsageReporter.h"
#include "core/Core.h"
#include "foundation/meshset/MeshSet.h"
#include "datalibraries/VolumeLibrary.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreSharedAnswers.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/ConfettiManager.h"
#include "inworld/HUD.h"
#include "inworld/ScreenSaver.h"
#include "interactiveobject/ObjectScene.h"
#include "inworld/DroneCamera.h"
#include "inworld/ImageArc.h"
#include "inworld/Podium.h"
#include "inworld/ImageRender.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/Teleprompter.h"
#include "inworld/Tablet.h"
#include "inworld/FlipMenu.h"
#include "inworld/Wristwatch.h"
#include "keyframes/KeyFrameManager.h"
#include "learningmodules/LearningModuleState.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/ServerLines.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "slides/Preview.h"
#include "slides/SupplementalFileManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "usergeometrysync/UserGeometrySync.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "toolchain/Toolchain.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tutorial/Tutorial.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/DemoViewFollowing.h"
#include "zvapplication/PlaceholderProjects.h"
#include "zvapplication/SessionUsers.h"
#include "utilities/PrintableText.h"

#include <cstddef>
#include <cstring>

namespace
{
// The device's tracking space as last seen: 0 standing, 1 seated or no device,
// 2 raw. One value for the process, like the device layer it follows.
constexpr int kStandingTrackingSpace = 0;
constexpr int kSeatedTrackingSpace = 1;
int s_trackingSpace = kSeatedTrackingSpace;

// The multiplayer client's states that the room's text names.
constexpr int kClientConnected = 2;
constexpr int kClientRecording = 3;
// How long the HUD warns of a TCP connection that failed.
constexpr int kTCPWarningMs = 5000;
// The narration player's state while it records.
constexpr int kNarrationRecording = 1;

// The narration player's state while it plays.
constexpr int kNarrationPlaying = 2;
// How long the window says that the room was lost.
constexpr int kRoomLostWarningMs = 8000;
// The shared project names' dynamic slots, and the name that means no project.
constexpr int kSharedProjectSlot = 0;
constexpr int kSharedAttachedProjectSlot = 1;
constexpr const char* kNoProject = "\n";

// A placement marked changed goes to the session, or into the live state when
// alone; otherwise a placement the session changed is taken over.
void SyncPlacement(BaseProject* project, bool attached, MultiplayerClient* client,
                   const StateSync::WorldState* shared)
{
    if (!project || !project->GetTransformation())
        return;
    if (project->GetIsTransformationDirty())
    {
        if (!client)
            return;
        const glm::mat4 placement = project->GetTransformation()->GetVolumeTransform();
        if (attached)
            client->UpdateAttachedProjectTransform(placement);
        else
            client->UpdateProjectTransform(placement);
        project->SetIsTransformationDirty(false);
        return;
    }
    if (!shared || !shared->m_hasChanged)
        return;
    glm::mat4 placement;
    const size_t offset = attached ? offsetof(StateSync::GlobalState, attachedProjectTransformation)
                                   : offsetof(StateSync::GlobalState, projectTransformation);
    std::memcpy(&placement[0][0], shared->GetGlobalBytes() + offset, sizeof(placement));
    // All zeros: no one has placed the project yet.
    if (placement != glm::mat4(0.0f))
        project->GetTransformation()->SetVolumeTransform(placement);
}

std::string SharedName(const StateSync::WorldState& shared, int slot)
{
    std::string name;
    shared.m_dynamicState.GetEntry(slot, name);
    return name;
}

// The volume library's name of the presentation's project called by the shared name,
// when the library has that project under a name; else the shared name.
std::string LocalPresentationProjectName(const Core& core, const PresentationManager& presentations,
                                         const std::string& shared)
{
    const VolumeLibrary* library = core.GetVolumeLibrary();
    if (!library)
        return shared;
    for (const PresentationFile::NarrationProject& project : presentations.GetCurrentPresentation().projects)
    {
        if (project.name != shared)
            continue;
        std::string local = library->GetProjectByHash(project.hash).name;
        if (!local.empty())
            return local;
    }
    return shared;
}

// Whether the shared name asks for another project than the one open (null: none).
bool Differs(const std::string& shared, const BaseProject* open)
{
    return open ? open->GetProjectName() != shared : shared != kNoProject;
}

// A mesh-set transform the tools moved goes to the session; otherwise, while the
// shared state rules, a shared transform other than the zero matrix moves the set
// (not an older one that the room shows until it has taken the last send).
void ShareMeshSetTransform(BaseProject* project, bool attached, MultiplayerClient& client,
                           const StateSync::WorldState* shared, bool following)
{
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSet() : nullptr;
    if (!set)
        return;
    glm::mat4 transform(0.0f);
    const size_t offset = attached ? offsetof(StateSync::GlobalState, attachedMeshTransformation)
                                   : offsetof(StateSync::GlobalState, meshTransformation);
    if (shared)
        std::memcpy(&transform, shared->GetGlobalBytes() + offset, sizeof(transform));
    if (set->GetTransformDirty())
    {
        if (attached)
            client.UpdateAttachedMeshTransform(set->GetTransform());
        else
            client.UpdateMeshTransform(set->GetTransform());
        set->SetTransformDirty(false);
        // The room shows older transforms until the server has taken this one.
        if (shared && client.GetState() == MultiplayerClient::Connected)
            set->AwaitRoomTransform(set->GetTransform());
        return;
    }
    if (!shared || !following || set->IsAwaitingRoomTransform(transform))
        return;
    if (transform != glm::mat4(0.0f) && transform != set->GetTransform())
        set->SetTransform(transform);
}

// The presenter's scene matrix that the session shares. The session's record has
// no item for it, so there is none to follow yet: the identity, which is ignored.
glm::mat4 SharedSceneMatrix(const StateSync::WorldState* /*shared*/)
{
    return glm::mat4(1.0f);
}

void PushDemoModeLines(RoomManager& room)
{
    room.PushTextline("<b><c#FF3333FF>Demo Mode</c></b>");
    room.PushTextline("<c#FF4444FF>No annotations will save.</c>");
    room.PushTextline("<c#FF4444FF>Press the <b>O</b> key on your keyboard to exit demo mode.</c>");
    room.PushTextline("<n>");
}
} // namespace

void zvApplication::Update(float dt)
{
    // Without a window there is nothing to advance.
    if (!m_core || !m_hasGlfw)
        return;

    // The exhibit switches the host made from its own thread since the last frame.
    if (ScreenSaver* screenSaver = m_core->GetScreenSaver())
        screenSaver->RunDeferredWork();

    if (m_usageReporter)
        m_usageReporter->Update(dt);

    MultiplayerClient* client = m_core->GetMultiplayerClient();
    if (client)
    {
        client->Update(dt);
        // The server could not reach us over TCP: images and slides will not arrive.
        if (client->GetShowTCPWarning())
        {
            if (HUD* hud = m_core->GetHUD())
                hud->ShowWarning("Check Firewall (TCP)", kTCPWarningMs);
            client->SetShowTCPWarning(false);
        }
        ServerInfo lost;
        if (client->TakeLostConnection(lost))
        {
            const std::string text = "The room \"" + PrintableText(lost.name) +
                                     "\" has closed or cannot be reached any more: you have left it.";
            LogMessage(LogWarning, "%s", text.c_str());
            if (HUD* hud = m_core->GetHUD())
                hud->ShowWarning(text, kRoomLostWarningMs);
        }
        // A join that never got into the room says why, not that the room has gone.
        MultiplayerClient::JoinFailure why = MultiplayerClient::JoinFailure::None;
        if (client->TakeJoinFailure(why, lost))
        {
            const std::string text = MultiplayerClient::DescribeJoinFailure(why, lost);
            LogMessage(LogWarning, "%s", text.c_str());
            if (HUD* hud = m_core->GetHUD())
                hud->ShowWarning(text, kRoomLostWarningMs);
        }
        const int state = static_cast<int>(client->GetState());
        if (state != m_rememberedClientState)
        {
            // Leaving a session closes the menu the session had opened.
            MenuStateMachine* menus = m_core->GetMenuStateMachine();
            if (m_rememberedClientState == kClientConnected)
            {
                if (StateSync::WorldState* shared = m_core->GetWorldState())
                {
                    const uint16_t none = 0;
                    std::memcpy(shared->GetGlobalBytes() + offsetof(StateSync::GlobalState, narrationMenuState), &none,
                                sizeof(none));
                }
                if (menus)
                    menus->SetMenu(0);
            }
            m_rememberedClientState = state;
            if (menus)
                menus->RequestToolRefresh(true);
        }
        // A new slot in a session starts from the room's start pose.
        const int userId = client->GetUserId();
        if (userId != m_rememberedUserId)
        {
            const bool recording = CoreSharedAnswers(*m_core).GetNarrationState() == kNarrationRecording;
            if (userId != -1 && !recording)
            {
                if (KeyFrameManager* keyFrames = m_core->GetKeyFrameManager())
                    keyFrames->ResetCameraTransformation();
            }
            m_rememberedUserId = userId;
        }
    }

    if (ConfettiManager* confetti = m_core->GetConfettiManager())
        confetti->Update(dt);

    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    if (AudioScene* audio = m_core->GetAudioScene())
    {
        audio->Update(dt);
        // Voices are placed around the listener's head, facing where the desktop camera looks.
        const NarrationPlayer* narration = m_core->GetNarrationPlayer();
        const bool narrationPlaying = narration && narration->GetState() == kNarrationPlaying;
        const bool connected = client && static_cast<int>(client->GetState()) == kClientConnected;
        if (narrationPlaying || connected)
        {
            if (world)
                audio->SetListenerPosition(world->GetHeadPosition());
            if (const TQ::Camera* camera = m_core->GetCamera())
                audio->SetListenerOrientation(camera->GetDirection(), glm::vec3(0.0f, 0.0f, 1.0f));
        }
    }
    if (world)
        world->UpdateTransition(dt);

    // The headset moves the view while one is in use: the desktop keys let go.
    VRSelector* selector = m_core->GetVRSelector();
    const bool headset = selector && selector->ShouldUseVirtualDisplay();
    if (m_cameraController)
    {
        m_cameraController->SetFrozen(headset);
        if (headset)
            m_cameraController->ReleaseKeys();
    }

    if (Tutorial* tutorial = m_core->GetTutorial())
        tutorial->Update(dt);

    if (ObjectScene* objects = m_core->GetObjectScene())
        objects->RemoveUnreferenced();

    FrameStatistics::GetInstance().Update(dt);

    // Completions of background work, including the opening of requested projects.
    TaskManager::GetInstance().RunMainThreadJobs();
    // What the completions opened or closed, for the local channel's waits.
    m_core->PublishSnapshots();
    if (!m_unattended)
        m_firstOpenWindow.Update(BaseProject::ToVoxelProject(m_core->GetProject()), m_core->GetHUD());

    // A key-frame video is not moved by a key still held: the free flight waits while
    // one is captured or about to start.
    const KeyFrameManager* captureClock = m_core->GetKeyFrameManager();
    const bool keyFrameCapture =
        captureClock && (captureClock->GetIsCapturing() || captureClock->GetShouldStartCapture());
    if (m_cameraController && !keyFrameCapture)
        m_cameraController->Update(dt, m_debugOverlayInput);

    // While a key-frame video is captured, the capture manager's clock drives the narration.
    if (NarrationPlayer* narration = m_core->GetNarrationPlayer())
    {
        const KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
        if (!keyFrames || !keyFrames->GetIsCapturing())
            narration->Update(dt);
    }
    // The learning modules wait during such a capture as well.
    if (LearningModuleState* lessons = m_core->GetLearningModuleState())
    {
        const KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
        if (!keyFrames || !keyFrames->GetIsCapturing())
            lessons->Update(dt);
    }

    // Moves on once the narration and the learning module of the current item are done.
    if (PresentationManager* presentations = m_core->GetPresentationManager())
        presentations->Update(dt);

    // In a live session the menu the presenter opens shows for everyone, as it does
    // while a narration plays.
    FollowSharedMenu();

    // After the narration's step: the projects it names open in the same frame.
    FollowSharedProjects();

    if (CaptureManager* capture = m_core->GetCaptureManager())
        capture->Update(dt);
    // Installs the models that finished loading and scans the shared addresses.
    if (AvatarManager* avatars = m_core->GetAvatarManager())
        avatars->Update(dt);
    if (KeyFrameManager* keyFrames = m_core->GetKeyFrameManager())
        keyFrames->Update(dt);

    BaseProject* project = m_core->GetProject();
    if (m_desktopSceneController)
    {
        m_desktopSceneController->SetDisabled(project == nullptr || headset);
        const MenuStateMachine* menus = m_core->GetMenuStateMachine();
        m_desktopSceneController->SetMenusOpen(menus && menus->AreMenusOpen());
    }

    RoomManager* room = m_core->GetRoom();
    const int clientState = CoreSharedAnswers(*m_core).GetClientState();
    if (project)
    {
        if (room && ConfigManager::GetBoolVariable("demoMode"))
            PushDemoModeLines(*room);
        project->Update(dt);
        if (VoxelProject* attached = m_core->GetAttachedProject())
            attached->Update(dt);
        if (m_desktopSceneController)
            m_desktopSceneController->Update();
    }
    else if (room && clientState != kClientConnected)
    {
        room->PushTextline("<b>Welcome to Zovista!</b>");
        if (ConfigManager::GetBoolVariable("demoMode"))
        {
            room->PushTextline("<n>");
            PushDemoModeLines(*room);
        }
        room->PushTextline("<n>");
        room->PushTextline("Press the menu button to open the Project Menu.<n>In 2D mode, the keyboard menu button is "
                           "the <b>CTRL</b> button.");
        room->PushTextline("Launch VR mode at the bottom-right corner of this screen,<n>or move around with the "
                           "<b>WASD</b> or <b>Arrow</b> keys and mouse. ");
    }

    if (ScreenSaver* screenSaver = m_core->GetScreenSaver(); screenSaver && screenSaver->GetIsExhibitMode())
        screenSaver->Update(dt);

    if (MultiplayerServer* server = m_core->GetLocalServer(); room && server && server->IsRunning())
    {
        for (const std::string& line : ServerLines(server->GetServerName(), server->GetClientInfo()))
            room->PushTextline("%s", line.c_str());
    }

    if (room && clientState == kClientConnected)
        room->PushTextline("<b>Connected to Zovista Server:</b>");
    else if (room && clientState == kClientRecording)
        room->PushTextline("<b>Recording...</b>");

    // The session's placements; the mesh sets follow theirs once they exist.
    SyncPlacement(m_core->GetProject(), false, client, m_core->GetWorldState());
    SyncPlacement(m_core->GetAttachedProject(), true, client, m_core->GetWorldState());
    if (client)
    {
        const int narration = CoreSharedAnswers(*m_core).GetNarrationState();
        const bool following = clientState == kClientConnected || narration == 2 || narration == 3;
        ShareMeshSetTransform(m_core->GetProject(), false, *client, m_core->GetWorldState(), following);
        ShareMeshSetTransform(m_core->GetAttachedProject(), true, *client, m_core->GetWorldState(), following);
    }

    if (client && clientState == kClientConnected)
        ShowSessionUsers(*client, room);

    if (VirtualDisplay* display = m_core->GetVirtualDisplay())
    {
        display->Update(dt);
        const MenuStateMachine* menus = m_core->GetMenuStateMachine();
        display->UpdatePlacement(menus && menus->AreMenusOpen());
    }

    if (Tablet* tablet = m_core->GetTablet())
        tablet->Update(dt);

    if (MenuStateMachine* menus = m_core->GetMenuStateMachine())
        menus->Update(dt);

    if (VoiceCmd::VoiceCommandManager* voice = m_core->GetVoiceCommandManager())
        voice->Update(dt, m_core->GetEventManager());

    if (m_toolchain)
        m_toolchain->UpdateWristHand();
    // The watch's digits and the flip menu follow the wrist the toolchain just placed.
    if (Wristwatch* watch = m_core->GetWristwatch())
        watch->Update();
    if (FlipMenu* flipMenu = m_core->GetFlipMenu())
        flipMenu->Update();

    if (selector)
    {
        // The density the monitor pass draws the panel's text at.
        const float pointsPerPixel = 72.0f / static_cast<float>(kMonitorDpi);
        selector->Update(m_screenViewport, glm::vec2(pointsPerPixel), dt);
    }

    if (room)
        room->Update(dt);
    // The TV follows the shared slide; the podium's strip is rebuilt after a change.
    if (SupplementalFileManager* slides = m_core->GetSupplementalFileManager())
        slides->Update();
    if (Preview* preview = m_core->GetPreview())
        preview->LoadIfNeeded(dt);

    TQ::VR::IVRDevicePtr device = GetVRDevice();
    if (device)
    {
        // A high-quality or stereo key-frame video is rendered without the headset:
        // its poses and buttons wait until the video is done.
        const KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
        const bool headsetPaused =
            keyFrames && keyFrames->GetIsCapturing() &&
            (ConfigManager::GetBoolVariable("useHighDataQuality") ||
             IsStereoCaptureMode(ConfigManager::GetStringVariable("videoCaptureMode")));
        if (!headsetPaused)
        {
            device->Update(dt);
            // Controllers are reported once per device; without a listener the report
            // waits for one.
            if (m_toolchain)
                device->PollEvents(m_toolchain.get());
        }
        if (world)
            world->SetHeadPosition(device->GetHeadPosition());
    }

    // Seated mode puts the local user at the table's seating centre, unturned.
    const StateSync::WorldState* seating = m_core->GetWorldState();
    if (world && device && seating &&
        seating->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] != 0)
    {
        world->SetPosition(GetSeatingCentre() - device->GetHeadPosition());
        world->SetRotation(0.0f);
    }

    // Demo mode follows the presenter's view as the session shares it.
    if (world)
        FollowSharedSceneMatrix(SharedSceneMatrix(m_core->GetWorldState()), m_lastSharedSceneMatrix,
                                ConfigManager::GetBoolVariable("demoMode"), *world);

    // A headset whose room changed from seated to standing or back starts over from
    // the start pose; a video being captured starts over from its first frame.
    const int trackingSpace = device ? device->GetTrackingSpace() : kSeatedTrackingSpace;
    if (trackingSpace != s_trackingSpace)
    {
        if (m_cameraController)
        {
            m_cameraController->SetStanding(trackingSpace == kStandingTrackingSpace);
            m_cameraController->Reset();
        }
        if (KeyFrameManager* keyFrames = m_core->GetKeyFrameManager())
        {
            keyFrames->ResetCameraTransformation();
            if (keyFrames->GetIsCapturing() || keyFrames->GetShouldStartCapture())
                keyFrames->SetTime(0, true);
        }
        s_trackingSpace = trackingSpace;
    }

    // The local controllers' kind, when the session does not know it yet.
    if (client && device && client->GetUserId() != -1 && client->IsActiveState())
    {
        const auto hardware = static_cast<uint8_t>(device->GetControllerHardwareType());
        const StateSync::WorldState* shared = m_core->GetWorldState();
        const size_t slot = static_cast<size_t>(client->GetUserId()) & 31u;
        if (shared && static_cast<uint8_t>(shared->GetGlobalBytes()[offsetof(StateSync::GlobalState, hardwareType) + slot]) !=
                          hardware)
            client->UpdateHardwareType(hardware);
    }

    if (MonitorLaser* laser = m_core->GetMonitorLaser())
        laser->Update();

    // The hands' tools run while a headset is in use.
    if (m_toolchain && headset)
        m_toolchain->Update(dt);
    // After the hands, which give it their poses; it places the image arc below.
    if (Podium* podium = m_core->GetPodium())
        podium->Update(dt);

    // What the tools shared this frame goes out; the others' geometry comes in.
    if (UserGeometrySync* geometry = m_core->GetUserGeometrySync())
    {
        geometry->SendUserGeometry();
        geometry->ReceiveUserGeometry();
    }

    // The arc lays out the panels before the render queues them; the studio camera
    // takes the view last, so that its pose is the one drawn and captured.
    if (ImageArc* arc = m_core->GetImageArc())
        arc->Update(dt);
    if (ImageRender* images = m_core->GetImageRender())
        images->Update(dt);
    if (Teleprompter* teleprompter = m_core->GetTeleprompter())
        teleprompter->Update(dt);
    if (DroneCamera* drone = m_core->GetDroneCamera())
        drone->Update();

    // Every manager has seen this frame's shared changes. A key-frame capture and a
    // narration restoring its state need them applied again on the next frame.
    if (StateSync::WorldState* state = m_core->GetWorldState())
    {
        const CoreSharedAnswers shared(*m_core);
        if (!(shared.IsKeyFrameCapturing() || shared.GetNarrationRestoringState()))
            state->m_hasChanged = false;
    }

    // The cloud folder's transfer queue starts its next transfer.
    if (S3Handler* storage = m_core->GetS3Handler())
        storage->Update();

    // Links from the desktop: the texts that arrived are recorded, then a room code
    // starts its lookup and a sample-data link goes to the host.
    if (DDEHandler* links = m_core->GetDDEHandler())
    {
        DDEHandler::PollLinks();
        links->CheckForPrivateServerLaunch();
        links->CheckForGalleryLaunch();
    }
}

// Opens and closes projects as the session's shared names ask.
void zvApplication::FollowSharedProjects()
{
    const StateSync::WorldState* shared = m_core->GetWorldState();
    const CoreCaptureHost* capture = m_core->GetCaptureHost();
    if (!shared || !shared->m_hasChanged || !capture)
        return;
    const CoreSharedAnswers answers(*m_core);
    const bool narrationPlaying = answers.GetNarrationState() == kNarrationPlaying;
    const bool capturing = answers.IsKeyFrameCapturing() || capture->GetShouldStartKeyFrameCapture();
    if (capturing && !narrationPlaying)
        return;

    std::string name = SharedName(*shared, kSharedProjectSlot);
    std::string attachedName = SharedName(*shared, kSharedAttachedProjectSlot);
    if (const PresentationManager* presentations = m_core->GetPresentationManager();
        presentations && presentations->GetState() == PresentationManager::Playing)
    {
        // A presentation names its projects as they were called where it was made:
        // the local library may know the same project under another name.
        name = LocalPresentationProjectName(*m_core, *presentations, name);
        attachedName = LocalPresentationProjectName(*m_core, *presentations, attachedName);
    }
    BaseProject* project = m_core->GetProject();
    const bool differs = !name.empty() && Differs(name, project);
    const bool attachedDiffers = !attachedName.empty() && Differs(attachedName, m_core->GetAttachedProject());
    if (differs || attachedDiffers)
    {
        VolumeLibrary* library = m_core->GetVolumeLibrary();
        if (!library)
            return;
        const VolumeLibrary::LibraryEntry entry = library->GetEntry(name);
        const VolumeLibrary::LibraryEntry attachedEntry = library->GetEntry(attachedName);
        const bool missing = entry.path.empty() && name != kNoProject;
        const bool attachedMissing =
            attachedEntry.path.empty() && !attachedName.empty() && attachedName != kNoProject;
        if (missing || attachedMissing)
        {
            // The shared project is not in this library: empty placeholders stand in
            // for it, written the first time they are needed.
            CloseOpenedProject();
            const boost::filesystem::path placeholder = PlaceholderProjects::Ensure("empty");
            const boost::filesystem::path attachedPlaceholder =
                attachedEntry.path.empty() ? boost::filesystem::path() : PlaceholderProjects::Ensure("empty2");
            // A placeholder that cannot be written has been reported; nothing opens.
            if (!placeholder.empty() && (attachedEntry.path.empty() || !attachedPlaceholder.empty()))
                OpenProjectByPath(placeholder.string(), attachedPlaceholder.string(), true);
            return;
        }
        CloseOpenedProject();
        if (!entry.path.empty())
            OpenProjectByPath(entry.path, attachedEntry.path, false);
        return;
    }
    if (name.empty() && project && !narrationPlaying)
        CloseOpenedProject();
}

// Shows the session's shared menu while joined to a server and no narration plays;
// a narration shows its recorded menu itself.
void zvApplication::FollowSharedMenu()
{
    const StateSync::WorldState* shared = m_core->GetWorldState();
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    const CoreSharedAnswers answers(*m_core);
    if (!shared || !menus || answers.GetClientState() != kClientConnected ||
        answers.GetNarrationState() == kNarrationPlaying)
        return;
    uint16_t menu = 0;
    std::memcpy(&menu, shared->GetGlobalBytes() + offsetof(StateSync::GlobalState, narrationMenuState), sizeof(menu));
    menus->SetMenu(menu);
}

void zvApplication::ShowSessionUsers(const MultiplayerClient& client, RoomManager* room)
{
    const StateSync::WorldState* shared = m_core->GetWorldState();
    if (!shared)
        return;
    const uint32_t slots = client.GetClientSlots();
    const int ownId = client.GetUserId();

    const TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    const glm::vec3 head = world ? world->GetHeadPosition() : glm::vec3(0.0f);
    // Seated users sit at the table of the mirrored room.
    const bool seated = shared->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] != 0;
    GeometryRenderer* geometry = m_core->GetGeometryRenderer();
    ILabelTextureFactory* labels = m_core->GetLabelTextureFactory();
    TextEngine& text = TextEngine::GetInstance();
    if (geometry && labels && text.IsInitialised())
    {
        const int32_t style = text.GetFontStyleIndex("Large");
        const glm::ivec4 measureColour(221, 221, 221, 255);
        const std::vector<SessionUsers::NameLabel> nameLabels =
            SessionUsers::NameLabels(*shared, slots, ownId, head, seated, GetSeatChairs(room));
        for (const SessionUsers::NameLabel& label : nameLabels)
        {
            const glm::ivec2 size = text.MeasureString(label.text, measureColour, style) + glm::ivec2(25);
            glm::ivec2 textureSize = size;
            const std::shared_ptr<TQ::Texture> texture =
                labels->GetLabelTexture(label.text, glm::vec4(221.0f, 221.0f, 221.0f, 255.0f),
                                        glm::vec4(0.005f, 0.005f, 0.005f, 1.0f), style, textureSize, true);
            if (!texture)
                continue;
            geometry->AddVertex(label.position, 0.00065f, glm::ivec4(255));
            geometry->SetTexture(texture, size, size / 2);
            // Each label carries its own texture.
            geometry->CommitBillboards();
        }
    }

    if (room)
        for (const std::string& line :
             SessionUsers::UserListLines(*shared, slots, ownId,
                                         static_cast<uint32_t>(ConfigManager::GetIntVariable("avatarColorARGB")),
                                         ConfigManager::GetStringVariable("avatarName")))
            room->PushTextline("%s", line.c_str());
}
