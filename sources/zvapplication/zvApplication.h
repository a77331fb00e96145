#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "network/ServerInfo.h"
#include "platform/cloudsdk/CloudSdk.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqscene/PostProcessing.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "tqframework/tqvr/VRTypes.h"
#include "zvapplication/FirstOpenWindow.h"
#include "zvapplication/ParticipantHost.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class AboutJSONParser;
class ToolUsageToReporter;
class UsageReporter;
class VersionChecker;
class BaseProject;
class Core;
class IHostCallback;
class DesktopSceneController;
class MultiplayerClient;
class RenderQueue;
class Toolchain;
class ToolchainNeighbours;
class RoomManager;
class SceneNode;
class VRSelector;

namespace TQ
{
class Camera;
class CameraFreeFlightController;
} // namespace TQ

// The application object: it holds Core with the managers and the few services that
// live beside it (about information, camera controller, skybox queue, off-screen
// framebuffers, post-processing). One lives inside the execution driver; hosts may
// also build one directly. Everything runs on the frame thread.
class zvApplication
{
public:
    zvApplication();
    virtual ~zvApplication();
    zvApplication(const zvApplication&) = delete;
    zvApplication& operator=(const zvApplication&) = delete;

    // Start-up and shut-down.
    void SetupFileSystem();
    int Init();
    void Free();
    void SetHasGlfw(bool hasGlfw) { m_hasGlfw = hasGlfw; }
    bool GetHasGlfw() const { return m_hasGlfw; }
    // Before Init: a run for a command that nobody watches or speaks to (see Core).
    void SetUnattended(bool unattended) { m_unattended = unattended; }
    // Before Init: the callback through which a request closes the application
    // (Core::SetCloseZovistaFromLayoutManagerCallback), given to Core as soon as Core
    // is made, before its local channel can take a request.
    void SetCloseCallback(IHostCallback* callback) { m_closeCallback = callback; }
    void SetDPI(int x, int y) { m_dpi = glm::ivec2(x, y); }
    glm::ivec2 GetDPI() const { return m_dpi; }
    void InjectHWND(void* hwnd);
    Core* GetCore() const { return m_core; }
    AboutJSONParser* GetAboutJSONParser() const { return m_about; }
    VersionChecker* GetVersionChecker() const { return m_versionChecker; }
    UsageReporter* GetUsageReporter() const { return m_usageReporter; }
    TQ::CameraFreeFlightController* GetCameraController() const { return m_cameraController; }
    int GetSwapInterval() const { return 1; }
    std::string GetBuildNumber() const { return m_buildText; }
    std::string GetGitDescribe() const { return m_gitDescribe; }

    // The frame.
    void Update(float dt);
    void SetScreenViewportSize(const TQ::ScreenBufferSizes& sizes);
    void SetVRViewportSize(const TQ::ScreenBufferSizes& sizes);
    const TQ::ScreenBufferSizes& GetScreenViewportSize() const { return m_screenViewport; }
    const TQ::ScreenBufferSizes& GetVRViewportSize() const { return m_vrViewport; }
    // The hands' tools; null before start-up.
    Toolchain* GetToolchain() const { return m_toolchain.get(); }
    void OnIconifyEvent(bool iconified) { m_iconified = iconified; }
    bool GetIconified() const { return m_iconified; }

    // Projects and room-wide actions. With a window, a close called from another thread
    // than the frame thread (a host's own) takes effect at the next frame, where the
    // projects' GPU objects can be released.
    bool OpenProjectByPath(std::string path, std::string attachedPath = "", bool force = false);
    void CloseOpenedProject();
    void OpenProjectList();
    void OpenHelpMenu();
    void ToggleVisibleRoom();
    // The multiplayer servers that answered a discovery on the local network within 300 ms.
    std::vector<ServerInfo> DiscoverLocalServers();
    void OnShow();
    void OnHotKey(int id);

    // Drawing.
    void DrawAll();
    void NonGUIDraw(int depthTexture, bool multisampled, bool unused, bool offScreen, bool cameraCapture,
                    float fieldOfView);
    void DrawGUI(bool drawMenus, bool unused);
    // Core's first display, with the main menu open when it is open and menusMayOpen,
    // else only while it shows a menu beside the main screen; nothing without menus.
    void DrawVirtualDisplay(bool menusMayOpen);
    void DrawPostProcessing(bool unused);
    void PreDrawGUI();
    void DrawMonitorOnly();
    void DrawDebugGUI();
    // The size of the view about to be drawn, also for the menus.
    void SetDrawnViewSize(const TQ::ScreenBufferSizes& sizes);
    // The other participants' heads and markers, once per frame.
    void AddParticipants(bool cameraCapture, const TQ::Camera& camera);
    // The participants' avatar models, and with camera capture the presenter's own.
    void DrawAvatars(bool cameraCapture, const TQ::Camera& camera);
    void SetFOV(float left, float right, float up, float down);
    // The VR device the frame draws through: the VR selector's; null without one.
    TQ::VR::IVRDevicePtr GetVRDevice();

    // Desktop input: each handler hands its event to the event manager's receivers;
    // the keys and the left button also act here.
    void OnKeyPressed(const TQ::BasicEvents::OnKeyEvent& event);
    void OnMouseMove(const TQ::BasicEvents::OnMouseMoveEvent& event);
    void OnMousePressed(const TQ::BasicEvents::OnMouseButtonEvent& event);
    void OnScrollEvent(const TQ::BasicEvents::OnScrollEvent& event);
    void OnCharEvent(const TQ::BasicEvents::OnCharEvent& event);
    void OnJoystickMove(const TQ::BasicEvents::OnJoystickMoveEvent& event);
    // The cursor of the last mouse move: x from -W/H to W/H, y from 1 (top) to -1.
    glm::vec2 GetMousePosition() const { return m_mousePosition; }
    DesktopSceneController* GetDesktopSceneController() const { return m_desktopSceneController; }
    // The desktop camera's default placement.
    void ResetCameraTransformation();
    void SetCameraTransformation(const glm::vec3& position, const glm::vec3& direction);
    void SetCameraTransformation(const glm::vec3& position, const glm::quat& rotation);
    // The R key: a video of the key frames from time 0 to their end, named after the
    // current project and the date and time, in the user's videos folder.
    void RecordKeyFrameVideo();
    // F8 and F9: starts or stops the current project's turn about z, through the
    // session when a multiplayer client is active.
    void SpinAboutZ(BaseProject& project, bool on);
    // Track 0 of the key frames: the poses of the room model's intro camera nodes.
    void AddIntroKeyFrames(SceneNode* roomNode);

    // Off-screen renders.
    virtual Raster OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView);
    virtual Raster OffScreenRenderStereoVR(glm::ivec2 size, bool alpha);
    virtual Raster GrabScreen(glm::ivec2 size, bool alpha);
    void GenerateCubeMap();

private:
    // The density at which the desktop panel over the window is laid out and its text
    // drawn: both must agree, or the text lands away from its controls.
    static constexpr int kMonitorDpi = 92;
    // True when the call was queued for the frame thread instead of being made here.
    bool DeferToFrameThread(void (zvApplication::*call)());
    // Opens and closes projects as the shared session names them.
    void FollowSharedProjects();
    // The presenter's menu of a live session.
    void FollowSharedMenu();
    // The session's other users: their name labels, and the room TV's user list.
    void ShowSessionUsers(const MultiplayerClient& client, RoomManager* room);

    FBO m_offscreenMultisampleFBO;
    FBO m_offscreenFBO;
    FBO m_postProcessingFBO;
    void* m_hwnd = nullptr;
    TQ::CameraFreeFlightController* m_cameraController = nullptr;
    bool m_debugOverlayInput = false;
    glm::vec2 m_mousePosition{0.0f};
    TQ::ScreenBufferSizes m_vrViewport;
    TQ::ScreenBufferSizes m_screenViewport;
    glm::ivec2 m_dpi{0, 0};
    RenderQueue* m_skyboxQueue = nullptr;
    Core* m_core = nullptr;
    bool m_iconified = false;
    bool m_hasGlfw = false;
    // The thread that initialised the application, which draws its frames.
    std::thread::id m_frameThread;
    bool m_unattended = false;
    IHostCallback* m_closeCallback = nullptr;
    // Not for pictures taken unattended: they are drawn in the window they ask for.
    FirstOpenWindow m_firstOpenWindow;
    AboutJSONParser* m_about = nullptr;
    VersionChecker* m_versionChecker = nullptr;
    UsageReporter* m_usageReporter = nullptr;
    // Hands the toolchain's tool times to the usage reporter.
    std::unique_ptr<ToolUsageToReporter> m_toolUsage;
    bool m_cameraReset = false;
    std::string m_buildText;
    std::string m_gitDescribe;
    // The smoothed camera of a narration video; a zero position means none is kept.
    glm::mat4 m_captureRotation{1.0f};
    glm::vec3 m_capturePosition{0.0f};
    // What a thumbnail pass moves and puts back at its end.
    struct ThumbnailRestore
    {
        bool active = false;
        glm::mat4 placement{1.0f};
        glm::vec3 direction{0.0f, 1.0f, 0.0f};
        glm::vec3 position{0.0f};
    };
    ThumbnailRestore m_thumbnailRestore;
    glm::mat4 m_lastSharedSceneMatrix{1.0f};
    int m_lastSkyboxId = -1;
    // The participants go into the geometry renderer once per frame, whichever view
    // comes first; the renderer is cleared at the frame's end.
    bool m_participantsAdded = false;
    // The orthogonal patches of this frame are committed: a capture made before the
    // eyes commits them, the eyes then show the same ones.
    bool m_patchesCommitted = false;
    // The models listed when the participants were added, drawn in every view.
    std::vector<ParticipantHost::AvatarDraw> m_avatarDraws;
    // The multiplayer client's state and user slot as the last frame saw them.
    int m_rememberedClientState = 1;
    int m_rememberedUserId = -1;
    // The hands' tools. Receives the device's controller events; the device keeps its
    // first report of the controllers until there is one.
    std::shared_ptr<Toolchain> m_toolchain;
    std::unique_ptr<ToolchainNeighbours> m_toolchainNeighbours;
    PostProcessing m_postProcessing;
    // The cloud layer's options; started is true between its start-up in Init and its
    // shut-down in Free.
    CloudSdk::SdkOptions m_cloudSdkOptions;
    bool m_cloudSdkStarted = false;
    // Desktop input: turns, zooms and cuts the project from the monitor.
    DesktopSceneController* m_desktopSceneController = nullptr;

    // Frame drawing and off-screen renders.
    // What a scene pass asks of the managers once, at its start.
    struct ScenePass
    {
        bool headset = false;
        // A key-frame video is being captured.
        bool capturing = false;
        bool screenSaverOn = false;
        // No headset, and the current project's automatic count still climbs.
        bool climbersPending = false;
        // "videoCaptureMode" asks for a stereo panorama.
        bool stereo = false;
        // The capture is a project's thumbnail: the data alone.
        bool thumbnail = false;
        bool narrationPlaying = false;
    };
    ScenePass ReadScenePass() const;
    // What of the user's interface a scene pass draws.
    struct PassInterfaces
    {
        // The narration's recording asks the interface to step aside for its first frames.
        bool hidden = false;
        // The window's own pass, or a picture that "RenderToolsForScreenshot" lets show
        // the interface.
        bool inPicture = false;
        // The menu panels and the state layer's GUI.
        bool menus = false;
        // The tools of every user's hands.
        bool tools = false;
        // The headset's own hands' tools.
        bool localTools = false;
        // The watch, the flip menu and the tablet at the headset's hands.
        bool handItems = false;
    };
    PassInterfaces ReadPassInterfaces(const ScenePass& pass, bool offScreen, bool cameraCapture) const;
    // The hands' tools, the tablet and the other users' tools, as the pass allows.
    void DrawTools(const TQ::Camera& camera, const PassInterfaces& interfaces);
    // Where the pass looks from, and through which frustum.
    void PlacePassCamera(TQ::Camera& camera, const ScenePass& pass, bool offScreen, bool cameraCapture,
                         float fieldOfView);
    static void PlaceAtStartPose(TQ::Camera& camera);
    // A thumbnail looks at the current project, put back in its place in the room,
    // along its thinnest side; EndThumbnail restores what it moved.
    void FrameThumbnail(TQ::Camera& camera);
    void EndThumbnail(TQ::Camera& camera, const ScenePass& pass);
    // A narration video films from the narrator's recorded head (smoothed at the
    // capture's frame rate) or from the recorded viewer in third person.
    void PlacePresenterView(TQ::Camera& camera);
    // This user's head for the session: its position with the last view's orientation.
    void ShareHeadTransform();
    bool IsHeadsetInUse() const;
    VRSelector* GetVRSelector() const;
    // The TV of the room: the slide again in the capture camera's pass, or, while a
    // video is captured, its last frame and how far it has got.
    void ShowCaptureOnTV(bool cameraCapture);
    // The room's shared state while shared; the skybox number this pass draws.
    int FollowSharedRoom(RoomManager* room);
    // The room's model for this pass; null when the room is not drawn.
    static SceneNode* RoomNodeForPass(RoomManager& room, const ScenePass& pass, bool cameraCapture);
    // The tables and the chairs of the current table mode.
    void DrawFurniture(RoomManager& room, const TQ::Camera& camera);
    void DrawProjects(unsigned depthTexture, bool multisampled, const ScenePass& pass, bool cameraCapture,
                      const TQ::Camera& camera);
    // The current project's orthogonal patches, then the attached project's.
    void DrawOrthogonalPatches();
    // Head clipping of the current and the attached project, when apply is set and
    // there is a current project.
    void SetHeadClipping(bool apply, bool on);
    // The single-sampled off-screen picture into the desktop window, from its lower
    // left corner.
    void ShowInWindow(glm::ivec2 size);
    // The off-screen targets as start-up creates them, when nothing has yet.
    void EnsureOffscreenTargets();

public:
    // Hands over a Core built by the caller (hosts and tests that set one up
    // themselves); the application owns it from then on.
    void SetCore(Core* core);
};

// Makes the system's locale the process-wide one, also for narrow path texts.
void BoostInit();
