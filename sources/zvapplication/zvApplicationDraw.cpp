#include "zvapplication/zvApplication.h"
#include "zvapplication/CurrentGLContext.h"

#include "avatarmanager/AvatarManager.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/DroneCamera.h"
#include "inworld/HUD.h"
#include "inworld/Podium.h"
#include "inworld/ScreenSaver.h"
#include "inworld/Tablet.h"
#include "inworld/FlipMenu.h"
#include "inworld/Wristwatch.h"
#include "inworld/Teleprompter.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "room/RoomSharedSettings.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "toolchain/Toolchain.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/CameraFreeFlightController.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/ApplicationCaptureRenderer.h"
#include "zvapplication/DrawSceneMatrix.h"
#include "zvapplication/MaskDilationRule.h"
#include "zvapplication/ParticipantHeads.h"
#include "zvapplication/ParticipantHost.h"
#include "foundation/drawingmanager/DrawingManager.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

VRSelector* zvApplication::GetVRSelector() const
{
    return m_core ? m_core->GetVRSelector() : nullptr;
}

TQ::VR::IVRDevicePtr zvApplication::GetVRDevice()
{
    const VRSelector* selector = GetVRSelector();
    return selector ? selector->GetVR() : nullptr;
}

bool zvApplication::IsHeadsetInUse() const
{
    const VRSelector* selector = GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

void zvApplication::DrawAll()
{
    if (!CurrentGLContextFor("Drawing the frame"))
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_screenViewport.framebufferWidth, m_screenViewport.framebufferHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    PreDrawGUI();

    // A pending capture is rendered before the visible frame.
    CaptureManager* capture = m_core ? m_core->GetCaptureManager() : nullptr;
    ApplicationCaptureRenderer renderer(*this);
    if (capture)
        capture->DoOffScreenRender(&renderer);
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->DrawAll();

    if (m_iconified && !IsHeadsetInUse())
        return;

    // Held for the whole frame, so a device switch cannot free it mid-frame.
    const TQ::VR::IVRDevicePtr device = GetVRDevice();
    if (!device)
        return;
    device->SetWindowSize(m_screenViewport);
    DrawOrthogonalPatches();

    TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    for (int eye = 0; eye < device->GetEyeCount(); ++eye)
    {
        TQ::VR::EyeView view;
        device->BeginEye(eye, view);
        SetDrawnViewSize({view.width, view.height, view.width, view.height});
        SetFOV(view.tanLeft, view.tanRight, view.tanUp, view.tanDown);
        const bool msaa = ConfigManager::GetBoolVariable("MSAA");
        device->RefreshSettings();

        glm::mat4 scene = view.orientation;
        if (!IsHeadsetInUse() && camera)
            scene = DesktopSceneMatrix(camera->GetDirection());
        if (world)
        {
            world->SetSceneMatrix(scene);
            world->SetEyePosition(view.position);
        }

        const uint32_t depth = device->GetEyeDepthTexture(eye);
        device->BeforeEyeDraw();
        const bool multisampled = device->IsMultisampled();
        NonGUIDraw(int(depth), multisampled, true, false, false, 60.0f);
        if (msaa)
            device->EndEyeScaled(eye, 16);
        else
            device->EndEye(eye);
        // The mouse pointer's ray starts from the eye image it is drawn into.
        if (MonitorLaser* laser = m_core ? m_core->GetMonitorLaser() : nullptr; laser && camera)
        {
            laser->SetEyePosition(eye % 2, camera->GetPosition());
            laser->SetEyeProjection(eye % 2, camera->GetProjection());
        }
    }

    ShareHeadTransform();
    // While the studio camera films, the window keeps its picture: the device mirrors
    // nothing over it.
    TQ::ScreenBufferSizes submitted = m_screenViewport;
    const DroneCamera* drone = m_core ? m_core->GetDroneCamera() : nullptr;
    const KeyFrameManager* keyFrames = m_core ? m_core->GetKeyFrameManager() : nullptr;
    if (drone && drone->GetIsDroneEnabled() && !(keyFrames && keyFrames->GetIsCapturing()))
        submitted = TQ::ScreenBufferSizes{0, 0, 0, 0};
    device->SubmitFrame(submitted);
    if (capture)
        capture->OnScreenRenderDone(&renderer);

    if (m_core && m_core->GetGeometryRenderer())
        m_core->GetGeometryRenderer()->Clear(false);
    m_participantsAdded = false;
    m_avatarDraws.clear();
    if (FlipMenuSphere* spheres = m_core ? m_core->GetFlipMenuSphere() : nullptr)
        spheres->Clear();
    // The teleport marks the chair it aims at anew in every frame.
    if (RoomManager* room = m_core ? m_core->GetRoom() : nullptr)
        room->SetHighlightedChair(false, glm::mat4(1.0f));
    // The producers commit their slices anew before the next frame's eyes.
    if (VoxelProject* project = m_core ? BaseProject::ToVoxelProject(m_core->GetProject()) : nullptr)
    {
        project->ResetDataSliceRenderer();
        if (VoxelProject* attached = m_core->GetAttachedProject())
            attached->ResetDataSliceRenderer();
    }
    m_patchesCommitted = false;
    // The brush strokes are batched anew every frame.
    for (BaseProject* drawn : {m_core ? m_core->GetProject() : nullptr,
                               static_cast<BaseProject*>(m_core ? m_core->GetAttachedProject() : nullptr)})
        if (drawn && drawn->GetDrawingManager())
            drawn->GetDrawingManager()->BeginFrame();

    if (!m_iconified)
        DrawMonitorOnly();
    DrawDebugGUI();
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}

void zvApplication::ShareHeadTransform()
{
    MultiplayerClient* client = m_core ? m_core->GetMultiplayerClient() : nullptr;
    const TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    if (!client || !world)
        return;
    // The head's place with the orientation of the view drawn last.
    client->UpdateHeadTransform(glm::translate(glm::mat4(1.0f), world->GetHeadPosition()) * world->GetWorldMatrix());
}

void zvApplication::DrawOrthogonalPatches()
{
    // Once per frame, before the eyes or the first capture: both show the patches'
    // pictures. A forced picture switched on later in the frame draws them again
    // into the same targets, at its own detail.
    if (!m_core || !m_core->GetProject())
        return;
    const bool committed = m_patchesCommitted;
    m_patchesCommitted = true;
    for (VoxelProject* drawn : {BaseProject::ToVoxelProject(m_core->GetProject()), m_core->GetAttachedProject()})
    {
        if (drawn == nullptr)
            continue;
        OctreeDriver& octree = drawn->GetOctree();
        if (!committed)
            octree.RenderOrthogonalPatches();
        else if (octree.PatchesNeedForcedPicture())
            octree.RenderOrthogonalPatches(false);
    }
}

void zvApplication::NonGUIDraw(int depthTexture, bool multisampled, bool, bool offScreen, bool cameraCapture,
                               float fieldOfView)
{
    if (!CurrentGLContextFor("Drawing the scene"))
        return;
    if (multisampled)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);

    ShowCaptureOnTV(cameraCapture);

    glEnable(GL_STENCIL_TEST);
    glViewport(0, 0, m_vrViewport.framebufferWidth, m_vrViewport.framebufferHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glStencilMask(0);

    const ScenePass pass = ReadScenePass();
    TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    if (camera)
        PlacePassCamera(*camera, pass, offScreen, cameraCapture, fieldOfView);

    RoomManager* room = m_core ? m_core->GetRoom() : nullptr;
    const int skybox = FollowSharedRoom(room);
    const bool sending = m_core && CoreSharedAnswers(*m_core).GetClientState() == 3;
    if (skybox != m_lastSkyboxId && !sending)
    {
        if (room)
            room->HideWindows(skybox < 0);
        MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr;
        TQ::EventManager* events = menus ? menus->GetHost().GetEventManager() : nullptr;
        if (events)
        {
            TQ::BasicEvents::GUIAction refresh;
            refresh.action = "refresh";
            refresh.argument = "button_octreeTab";
            events->SendEvent(refresh);
        }
    }
    m_lastSkyboxId = skybox;

    // A thumbnail shows the data alone: no sky, no room, no menus.
    if (m_skyboxQueue && camera && !pass.thumbnail)
        m_skyboxQueue->DrawSkybox(*camera, skybox);

    if (room && m_skyboxQueue && camera)
        if (SceneNode* node = RoomNodeForPass(*room, pass, cameraCapture); node && !pass.thumbnail)
        {
            m_skyboxQueue->Add(node);
            m_skyboxQueue->Flush(*camera);
        }

    // The studio camera's model, except in the pictures it takes from inside it.
    const DroneCamera* drone = m_core ? m_core->GetDroneCamera() : nullptr;
    if (drone && !cameraCapture && m_skyboxQueue && camera)
        if (SceneNode* node = drone->GetNode(); node && node->IsVisible())
        {
            m_skyboxQueue->Add(node);
            m_skyboxQueue->Flush(*camera);
        }

    const PassInterfaces interfaces = ReadPassInterfaces(pass, offScreen, cameraCapture);
    // The watch and the flip menu on the wrist; before the geometry so that the menu's
    // labels are drawn in this eye.
    if (interfaces.handItems && m_core && m_skyboxQueue)
    {
        if (Wristwatch* watch = m_core->GetWristwatch(); watch && m_toolchain && m_toolchain->GetPrimaryController())
            watch->NonGUIDraw();
        if (FlipMenu* flipMenu = m_core->GetFlipMenu())
            flipMenu->NonGUIDraw(*m_skyboxQueue);
    }
    // The podium in the headset while it is shown, and the pause marker at the hand.
    if (Podium* podium = m_core ? m_core->GetPodium() : nullptr; podium && m_skyboxQueue && camera)
    {
        const VRSelector* selector = m_core->GetVRSelector();
        // The podium stays out of a video.
        if (selector && selector->ShouldUseVirtualDisplay() && !pass.capturing && podium->GetIsEnabled())
            podium->NonGUIDraw(*m_skyboxQueue);
        const NarrationPlayer* narration = m_core->GetNarrationPlayer();
        SceneNode* pause = podium->GetPauseModel();
        if (pause && pause->IsVisible() && narration && narration->GetState() == NarrationPlayer::Paused)
        {
            m_skyboxQueue->Add(pause);
            m_skyboxQueue->Flush(*camera);
        }
    }

    if (camera)
    {
        AddParticipants(cameraCapture, *camera);
        DrawAvatars(cameraCapture, *camera);
    }
    GeometryRenderer* geometry = m_core ? m_core->GetGeometryRenderer() : nullptr;
    if (geometry && camera)
    {
        // The scale bar belongs to pictures, not to the live view, and to this picture
        // alone: what it queued is taken back once drawn, so neither a later picture
        // nor the eyes of the frame show it again.
        const GeometryRenderer::QueueMark beforeBar = geometry->GetQueueMark();
        if ((cameraCapture || offScreen) && !pass.stereo && ConfigManager::GetBoolVariable("renderScaleBar"))
            if (HUD* hud = m_core->GetHUD())
                hud->NonGUIDraw();
        geometry->DrawInRoom(camera);
        geometry->RewindTo(beforeBar);
    }

    if (!cameraCapture && !offScreen)
        DrawPostProcessing(false);

    MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr;
    if (menus && camera && interfaces.menus)
        menus->NonGUIDraw(camera);

    // The GUI pass also leaves the state that the tools are drawn in.
    if (interfaces.inPicture)
        DrawGUI(interfaces.menus && !cameraCapture, true);
    if (camera)
        DrawTools(*camera, interfaces);
    // The menus' surface also goes into the depth buffer at the near plane, so that
    // nothing drawn after it covers it.
    if (interfaces.menus)
    {
        glDepthRange(0.0, 0.0);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawVirtualDisplay(!cameraCapture);
        glDepthRange(0.0, 1.0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // The spheres that the in-world objects queued this frame, the radial section
    // markers among them.
    if (FlipMenuSphere* spheres = m_core ? m_core->GetFlipMenuSphere() : nullptr; spheres && m_skyboxQueue)
        spheres->Draw(*m_skyboxQueue);

    if (room && m_skyboxQueue && camera)
        DrawFurniture(*room, *camera);

    // The selected surfaces' highlight goes down before anything of the projects.
    if (m_core && camera)
        for (BaseProject* project : {m_core->GetProject(), static_cast<BaseProject*>(m_core->GetAttachedProject())})
            if (const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSet() : nullptr)
                meshes->DrawHighlighted(camera);

    if (m_core && camera)
        DrawProjects(unsigned(depthTexture), multisampled, pass, cameraCapture, *camera);

    if (menus && !interfaces.hidden)
        menus->DrawStateLayer(camera);
    if (camera)
        EndThumbnail(*camera, pass);

    CheckGLError(true);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
}

zvApplication::ScenePass zvApplication::ReadScenePass() const
{
    ScenePass pass;
    if (!m_core)
        return pass;
    const CoreSharedAnswers shared(*m_core);
    pass.headset = shared.IsHeadsetInUse();
    pass.capturing = shared.IsKeyFrameCapturing();
    const ScreenSaver* saver = m_core->GetScreenSaver();
    pass.screenSaverOn = saver && saver->GetIsScreenSaverOn();
    const VoxelProject* current = m_core->GetCurrentProject();
    pass.climbersPending = !pass.headset && current && !current->AreClimbersDone();
    const std::string captureMode = ConfigManager::GetStringVariable("videoCaptureMode");
    pass.stereo = captureMode == "Stereo for PC" || captureMode == "Stereo for Phone";
    const CaptureManager* capture = m_core->GetCaptureManager();
    pass.thumbnail = capture && capture->GetIsThumbnailCapture();
    pass.narrationPlaying = shared.GetNarrationState() == NarrationPlayer::Playing;
    return pass;
}

void zvApplication::PlacePassCamera(TQ::Camera& camera, const ScenePass& pass, bool offScreen, bool cameraCapture,
                                    float fieldOfView)
{
    if (pass.headset && !cameraCapture && !offScreen && !pass.screenSaverOn)
    {
        // The eye's tracked pose, through the frustum the device reported for it.
        if (pass.capturing && (ConfigManager::GetBoolVariable("useHighDataQuality") || pass.stereo))
            PlaceAtStartPose(camera);
        if (m_cameraController)
            m_cameraController->SyncToWorldTransform();
    }
    else if (pass.climbersPending)
    {
        // An automatic count still climbing its candidates: the view waits at the start.
        PlaceAtStartPose(camera);
    }
    else
    {
        if (pass.thumbnail)
            FrameThumbnail(camera);
        const bool presenterView =
            offScreen && cameraCapture && pass.narrationPlaying && !pass.stereo && !pass.thumbnail && pass.capturing;
        if (presenterView)
            PlacePresenterView(camera);
        else if (!offScreen || pass.thumbnail || (cameraCapture && (!pass.narrationPlaying || pass.stereo)))
            camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
        // Only a narration video keeps the smoothed capture camera between passes.
        if (!(pass.narrationPlaying && pass.capturing))
        {
            m_capturePosition = glm::vec3(0.0f);
            m_captureRotation = glm::mat4(1.0f);
        }
        const float height = float(m_vrViewport.framebufferHeight);
        camera.SetPerspective(fieldOfView, float(m_vrViewport.framebufferWidth) / height);
        camera.SetPixelsPerRadian(height * kDesktopPixelsPerRadianPerPixel);
    }
    camera.SetFrustum();
}

void zvApplication::FrameThumbnail(TQ::Camera& camera)
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    ITransformation* placement = project ? project->GetTransformation() : nullptr;
    if (!placement)
        return;
    m_thumbnailRestore.active = true;
    m_thumbnailRestore.placement = placement->GetTransform();
    m_thumbnailRestore.direction = camera.GetDirection();
    m_thumbnailRestore.position = camera.GetPosition();
    const glm::vec3 stack = project->GetStackSize();
    const float thinnest = std::min(std::min(stack.y, stack.z), stack.x);
    glm::vec3 position(0.0f, -0.001f, 2.4f);
    if (thinnest == stack.x)
        position = glm::vec3(-1.0f, 0.0f, 1.4f);
    else if (thinnest == stack.y)
        position = glm::vec3(0.0f, -1.0f, 1.4f);
    project->ResetPositionInRoom();
    camera.SetPosition(position);
    camera.LookAt(glm::vec3(0.0f, 0.0f, 1.4f));
}

void zvApplication::EndThumbnail(TQ::Camera& camera, const ScenePass& pass)
{
    if (!m_thumbnailRestore.active)
        return;
    m_thumbnailRestore.active = false;
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    if (ITransformation* placement = project ? project->GetTransformation() : nullptr)
        placement->SetTransform(m_thumbnailRestore.placement);
    // A headset's view follows the head anyway; the desktop's is put back where it was.
    if (!pass.headset)
    {
        camera.SetDirection(m_thumbnailRestore.direction);
        camera.SetPosition(m_thumbnailRestore.position);
    }
}

void zvApplication::PlacePresenterView(TQ::Camera& camera)
{
    const StateSync::WorldState* state = m_core ? m_core->GetWorldState() : nullptr;
    if (!state)
        return;
    const glm::mat4 head = CoreSharedAnswers(*m_core).GetFirstUserHeadTransform();
    // No head recorded yet: nothing to film from.
    if (glm::length(glm::vec3(head[2])) < 1e-6f)
        return;
    glm::mat4 rotation = head;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, head[3].w);
    glm::vec3 position(head[3]);
    if (m_capturePosition != glm::vec3(0.0f))
    {
        // The camera follows the head by a share of the way per frame, less the
        // smoother the setting; without a frame rate it follows at once.
        const float fps = float(ConfigManager::GetIntVariable("captureFrameRate"));
        const float smoothing = ConfigManager::GetFloatVariable("cameraSmoothing");
        float k = 1.0f;
        if (fps > 0.0f)
            k = std::clamp(((smoothing - 1.0f) * (1.0f - fps) * 0.25f + fps) / fps, 0.0f, 1.0f);
        rotation = glm::mat4_cast(glm::slerp(glm::quat_cast(m_captureRotation), glm::quat_cast(rotation), k));
        position = m_capturePosition + (position - m_capturePosition) * k;
    }
    m_captureRotation = rotation;
    m_capturePosition = position;

    const NarrationPlayer* narration = m_core->GetNarrationPlayer();
    const bool thirdPerson = narration && narration->GetIsThirdPerson();
    if (thirdPerson)
    {
        const auto* global = reinterpret_cast<const StateSync::GlobalState*>(state->GetGlobalBytes());
        camera.SetPosition(glm::make_vec3(global->narrationViewerPosition));
        camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
        camera.SetDirection(glm::make_vec3(global->narrationViewerLookDirection));
    }
    else
    {
        camera.SetPosition(position);
        camera.SetUp(glm::vec3(rotation[1]));
        camera.SetDirection(-glm::vec3(rotation[2]));
    }
    camera.UpdateMatrices();
    // The data streams in around the one the video films from.
    const glm::vec3 fakeHead = thirdPerson ? narration->GetLastViewerPosition() : position;
    for (VoxelProject* project : {BaseProject::ToVoxelProject(m_core->GetProject()), m_core->GetAttachedProject()})
        if (project)
            project->GetOctree().SetFakeHeadPosition(fakeHead);
}

void zvApplication::PlaceAtStartPose(TQ::Camera& camera)
{
    camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    camera.SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.SetPosition(glm::vec3(0.0f, 1.5f, 2.0f));
}

void zvApplication::ShowCaptureOnTV(bool cameraCapture)
{
    RoomManager* room = m_core ? m_core->GetRoom() : nullptr;
    if (!room)
        return;
    if (cameraCapture)
    {
        room->DisplaySlideRaster();
        return;
    }
    const KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    if (!keyFrames || !keyFrames->GetIsCapturing())
        return;
    // The share of the video made so far: the presentation's, the narration's, or the
    // key frames'.
    const NarrationPlayer* player = m_core->GetNarrationPlayer();
    const PresentationManager* presentations = m_core->GetPresentationManager();
    float progress = 0.0f;
    if (presentations && presentations->GetState() == PresentationManager::Playing)
    {
        // A presentation of learning modules alone has no duration: it shows no progress.
        const int duration = presentations->GetCurrentPlayingPresentationDuration();
        if (duration > 0)
            progress = (presentations->GetElapsedSeconds() +
                        static_cast<float>(player ? player->GetElapsedSeconds() : 0.0)) /
                       static_cast<float>(duration);
    }
    else if (player && player->GetState() == NarrationPlayer::Playing)
        progress = player->GetPlaybackPercentage();
    else if (keyFrames->GetEndTime() > 0)
        progress = static_cast<float>(keyFrames->GetTime()) / static_cast<float>(keyFrames->GetEndTime());
    const CaptureManager* capture = m_core->GetCaptureManager();
    room->DisplayOffscreenCapture(capture ? capture->GetLastRaster() : Raster(), progress);
    if (HUD* hud = m_core->GetHUD())
        hud->SetProgressValue(progress);
}

int zvApplication::FollowSharedRoom(RoomManager* room)
{
    const int narration = m_core ? CoreSharedAnswers(*m_core).GetNarrationState() : 0;
    const int client = m_core ? CoreSharedAnswers(*m_core).GetClientState() : 0;
    const bool shared = client == 2 || narration == 2 || narration == 3;
    const StateSync::WorldState* state = m_core ? m_core->GetWorldState() : nullptr;
    if (!room || !shared || !state)
        return ConfigManager::GetIntVariable("skyboxID");
    const RoomSharedSettings settings = RoomSharedSettings::Read(*state);
    room->SetRoomVisibleState(settings.roomOn);
    const bool keep = RoomSkybox::KeepFlag(settings.skybox);
    if (room->GetKeepTVandFloor() != keep)
        room->KeepFloorAndTV(keep);
    return keep ? RoomSkybox::Fold(settings.skybox, true) : settings.skybox;
}

SceneNode* zvApplication::RoomNodeForPass(RoomManager& room, const ScenePass& pass, bool cameraCapture)
{
    // The window shows a video being captured, or an automatic count's progress, on the
    // room's TV: the room is there for it even when the user hid it.
    const bool showRoom = (pass.capturing || pass.climbersPending) && !cameraCapture;
    const bool visible = room.GetRoomVisibilityState();
    if (!showRoom || visible)
        return room.GetNode();
    room.SetRoomVisibleState(true);
    SceneNode* node = room.GetNode();
    room.SetRoomVisibleState(false);
    return node;
}

void zvApplication::DrawFurniture(RoomManager& room, const TQ::Camera& camera)
{
    if (room.GetTableMode() == RoomManager::NoFurniture)
        return;
    for (SceneNode* table : {room.GetTable(), room.GetRoundTable()})
        if (table && table->IsVisible())
        {
            m_skyboxQueue->Add(table);
            m_skyboxQueue->Flush(camera);
        }
    if (room.GetChair() && room.GetChair()->IsVisible())
        room.RenderNodes(m_skyboxQueue);
}

void zvApplication::DrawProjects(unsigned depthTexture, bool multisampled, const ScenePass& pass, bool cameraCapture,
                                 const TQ::Camera& camera)
{
    BaseProject* project = m_core->GetProject();
    VoxelProject* attached = m_core->GetAttachedProject();
    // The studio camera's and the screen saver's pictures stream the data around the
    // lens, not around the user's head.
    const DroneCamera* drone = m_core->GetDroneCamera();
    if ((drone && drone->GetIsDroneEnabled()) || pass.screenSaverOn)
        for (VoxelProject* voxels : {BaseProject::ToVoxelProject(project), attached})
            if (voxels)
                voxels->GetOctree().SetUseFakeHeadPosition(cameraCapture || pass.screenSaverOn);
    // While a video is captured the window shows it on the TV; the projects are drawn
    // only into the video's own pictures.
    if (!project || (pass.capturing && !cameraCapture))
        return;
    const VRSelector* selector = m_core->GetVRSelector();
    const MultiplayerClient* client = m_core->GetMultiplayerClient();
    const NarrationPlayer* narration = m_core->GetNarrationPlayer();
    const bool dilate = MaskDilationAllowed(selector && selector->ShouldUseVirtualDisplay(),
                                            client ? int(client->GetState()) : 0, narration ? narration->GetState() : 0);
    for (VoxelProject* voxels : {BaseProject::ToVoxelProject(project), attached})
        if (voxels)
            voxels->AllowMaskDilation(dilate);
    if (!attached)
    {
        project->OnNonUIRender(depthTexture, multisampled, &camera);
        return;
    }
    // The farther project first, so the nearer one blends over it; the current
    // project first at equal distance.
    const glm::vec3 eye = m_core->GetVRWorldTransform() ? m_core->GetVRWorldTransform()->GetEyePosition()
                                                        : camera.GetPosition();
    const ITransformation* pt = project->GetTransformation();
    const ITransformation* at = attached->GetTransformation();
    const float d1 = pt ? glm::distance(eye, pt->GetTranslation()) : 0.0f;
    const float d2 = at ? glm::distance(eye, at->GetTranslation()) : 0.0f;
    BaseProject* first = project;
    BaseProject* second = attached;
    if (!(d1 >= d2))
        std::swap(first, second);
    first->OnNonUIRender(depthTexture, multisampled, &camera);
    second->OnNonUIRender(depthTexture, multisampled, &camera);
}

void zvApplication::DrawVirtualDisplay(bool menusMayOpen)
{
    VirtualDisplay* display = m_core ? m_core->GetVirtualDisplay() : nullptr;
    const MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr;
    const TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    if (!display || !menus || menus->IsEmpty() || !camera)
        return;
    if (menusMayOpen && menus->AreMenusOpen())
        display->Draw(camera, true, false);
    else if (display->HasHandleMenu())
        display->Draw(camera, false, false);
}

void zvApplication::DrawGUI(bool drawMenus, bool)
{
    glEnable(GL_FRAMEBUFFER_SRGB);
    const TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr;
    if (drawMenus && menus && camera)
        menus->DrawGUI(camera);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    CheckGLError(true);
}

zvApplication::PassInterfaces zvApplication::ReadPassInterfaces(const ScenePass& pass, bool offScreen,
                                                                 bool cameraCapture) const
{
    PassInterfaces interfaces;
    const NarrationPlayer* player = m_core ? m_core->GetNarrationPlayer() : nullptr;
    interfaces.hidden = player && player->InterfacesShouldHide();
    interfaces.inPicture = !offScreen || ConfigManager::GetBoolVariable("RenderToolsForScreenshot");
    interfaces.menus = interfaces.inPicture && !pass.thumbnail && !interfaces.hidden;
    const DroneCamera* drone = m_core ? m_core->GetDroneCamera() : nullptr;
    const bool presenterView = cameraCapture && pass.capturing && pass.narrationPlaying;
    // A video's own camera films no hands, unless it is the studio camera that someone
    // holds, or the narrator's eyes.
    const bool studioCamera = drone && drone->GetIsDroneEnabled();
    interfaces.tools = interfaces.inPicture && (!cameraCapture || studioCamera || presenterView);
    interfaces.localTools = interfaces.tools && pass.headset;
    // A narration video shows the narrator's recorded hands, never the local wrist.
    interfaces.handItems = interfaces.localTools && !(pass.capturing && pass.narrationPlaying);
    return interfaces;
}

void zvApplication::DrawTools(const TQ::Camera& camera, const PassInterfaces& interfaces)
{
    if (!m_toolchain || !interfaces.tools)
        return;
    // The local hands first, then the other users' tools.
    if (interfaces.localTools)
        m_toolchain->DrawToolScenes(camera);
    if (interfaces.handItems)
        if (Tablet* tablet = m_core ? m_core->GetTablet() : nullptr)
            tablet->NonGUIDraw();
    m_toolchain->NonGUIDraw(camera);
    CheckGLError(true);
}

void zvApplication::DrawPostProcessing(bool)
{
    m_postProcessing.Run(m_postProcessingFBO, glm::ivec2(m_vrViewport.windowWidth, m_vrViewport.windowHeight));
}

void zvApplication::PreDrawGUI()
{
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    if (MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr)
    {
        menus->RenderPanels();
        menus->RenderNarrationPanels();
    }
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->PreDrawGUI();
    if (Teleprompter* teleprompter = m_core ? m_core->GetTeleprompter() : nullptr)
        teleprompter->PreDrawGUI();
    if (Tablet* tablet = m_core ? m_core->GetTablet() : nullptr)
        tablet->PreDrawGUI();
    CheckGLError(true);
}

void zvApplication::DrawMonitorOnly()
{
    glViewport(0, 0, m_screenViewport.framebufferWidth, m_screenViewport.framebufferHeight);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    TextEngine& text = TextEngine::GetInstance();
    text.SetViewportSize(glm::ivec2(m_screenViewport.framebufferWidth, m_screenViewport.framebufferHeight));
    text.SetDPI(kMonitorDpi, kMonitorDpi);
    if (VRSelector* selector = GetVRSelector())
        selector->Draw();
    CheckGLError(true);
}

void zvApplication::DrawDebugGUI()
{
    glEnable(GL_FRAMEBUFFER_SRGB);
    m_debugOverlayInput = false;
    CheckGLError(true);
}

void zvApplication::SetFOV(float left, float right, float up, float down)
{
    TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    if (!camera)
        return;
    camera->SetFrustumBounds(left, right, up, down);
    camera->SetPixelsPerRadian(float(m_vrViewport.framebufferHeight) / (std::atan(up) + std::atan(down)));
}

void zvApplication::SetDrawnViewSize(const TQ::ScreenBufferSizes& sizes)
{
    m_vrViewport = sizes;
    // The menus and their display lay out against the view being drawn.
    if (MenuStateMachine* menus = m_core ? m_core->GetMenuStateMachine() : nullptr)
        menus->SetScreenRect(sizes.framebufferWidth, sizes.framebufferHeight, sizes.windowWidth, sizes.windowHeight);
}

void zvApplication::SetCore(Core* core)
{
    if (core == m_core)
        return;
    delete m_core;
    m_core = core;
}

void zvApplication::AddParticipants(bool cameraCapture, const TQ::Camera& camera)
{
    GeometryRenderer* geometry = m_core ? m_core->GetGeometryRenderer() : nullptr;
    const StateSync::WorldState* world = m_core ? m_core->GetWorldState() : nullptr;
    if (m_participantsAdded || !geometry || !world)
        return;
    const CoreSharedAnswers shared(*m_core);
    // A first-person video shows the room as the presenter saw it: without heads.
    const NarrationPlayer* narration = m_core->GetNarrationPlayer();
    if (shared.IsKeyFrameCapturing() && !(narration && narration->GetIsThirdPerson()))
        return;
    const CaptureManager* capture = m_core->GetCaptureManager();
    if (capture && capture->GetIsThumbnailCapture())
        return;

    ParticipantHeads::View view;
    view.clientState = shared.GetClientState();
    view.ownId = shared.GetClientUserId();
    view.slots = shared.GetClientSlots();
    view.narrationState = shared.GetNarrationState();
    view.mirrorMode = shared.GetMirrorMode();
    view.viewer = cameraCapture ? camera.GetPosition() : shared.GetHeadPosition();
    ParticipantHost host(*m_core, m_avatarDraws);
    const auto* state = reinterpret_cast<const StateSync::GlobalState*>(world->GetGlobalBytes());
    ParticipantHeads::Draw(*geometry, host, view, *state);
    m_participantsAdded = true;
}

void zvApplication::DrawAvatars(bool cameraCapture, const TQ::Camera& camera)
{
    AvatarManager* avatars = m_core ? m_core->GetAvatarManager() : nullptr;
    if (!avatars)
        return;
    for (const ParticipantHost::AvatarDraw& draw : m_avatarDraws)
        avatars->Draw(&camera, draw.slot, draw.head, draw.mouth, static_cast<Avatar::Emotion>(draw.expression));
    // The studio camera films the presenter's own model.
    const DroneCamera* drone = m_core->GetDroneCamera();
    if (cameraCapture && drone && drone->GetShouldDrawAvatarMesh())
        avatars->Draw(&camera, -1, drone->GetAvatarHeadTransform(), drone->GetAvatarMouthOpen(),
                      static_cast<Avatar::Emotion>(ConfigManager::GetIntVariable("avatarEmotion")));
}
