#pragma once

#include "hostcallback/HostCallback.h"

#include <glm/vec2.hpp>

#include <memory>
#include <mutex>
#include <string>

class AudioRecorder;
class AudioScene;
class BaseProject;
class CaptureManager;
class CardManager;
class CardPictureWriter;
class ConfirmationPrompt;
class CoreAudioSceneHost;
class CoreCaptureHost;
class CoreCardCaptureSource;
class CoreCardRestoreHost;
class ConfettiManager;
class CoreConfettiHost;
class CoreMenuHost;
class CoreProjectHost;
class CoreProjectViewHost;
class CoreVirtualDisplayHost;
class CoreVRSelectorHost;
class FlipMenuSphere;
class CoreDisplayViews;
class CoreHudHost;
class CorePromptPresenter;
class CoreRoomHost;
class CoreScreenSaverHost;
class CoreDroneCameraHost;
class CoreImageRenderHost;
class CoreTeleprompterHost;
class DroneCamera;
class AvatarManager;
class CoreAvatarHost;
class ImageArc;
class ImageRender;
class SelectorCapture;
class SelectorDroneCamera;
class Teleprompter;
class Tablet;
class CoreTabletHost;
class Wristwatch;
class SelectorWristwatch;
class FlipMenu;
class CoreFlipMenuHost;
class DDEHandler;
class MaskOctreeRasterExtractor;
class RoomManager;
class GeometryRenderer;
class CoreUserGeometryHost;
class UserGeometrySync;
class HUD;
class CoreKeyFrameHost;
class KeyFrameManager;
class SelectorKeyFrames;
class SelectorAudioDevices;
class SelectorMicrophone;
class CoreExerciseHost;
class LearningModuleState;
class InputManager;
class LabelTextureFactory;
class MenuStateMachine;
class MonitorLaser;
class NarrationLibrary;
class NarrationPlayer;
class CoreNarrationHost;
class CorePresentationHost;
class ClientNarrationSession;
class NNGListener;
class ObjectScene;
class PresentationLibrary;
class PresentationManager;
class Preview;
class LibraryPreview;
class CoreSlidesHost;
class ISlidesHost;
class SupplementalFileManager;
class Podium;
class CorePodiumHost;
class FlipMenuPodium;
class ProjectNameSnapshot;
class PythonScriptLibrary;
class ScreenSaver;
class ServerSecretaryRelay;
class MultiplayerClient;
class MultiplayerServer;
class ShaderSettingLibrary;
class SupplementalLibrary;
class TeleprompterScriptLibrary;
class Tutorial;
class UserAuthenticator;
class S3Handler;
class EC2Handler;
class SSMHandler;
class CloudXRConcierge;
class GalleryRelay;
class PresentationsDataSupplier;
class ViewDataSupplier;
class SelectorConcierge;
class VolumeLibrary;
class VoxelProject;
class VRSelector;
class VirtualDisplay;

namespace StateSync
{
class WorldState;
}

namespace TQ
{
class Camera;
class EventManager;
class IMaterialFactory;
class VRWorldTransform;
} // namespace TQ

namespace VoiceCmd
{
class VoiceCommandManager;
}

// The registry of the application's long-lived managers: it builds them in a fixed
// order, owns them for its lifetime and hands out raw, non-owning pointers. It also
// holds the open projects: the main one and an attached second one.
//
// Managers of subsystems that this build does not have are absent: their slots and
// getters arrive together with them.
class Core
{
public:
    // The seven data libraries (those this build has), the card manager and the IPC
    // listener.
    Core();
    // With graphics: the font styles first, then every manager in order. Without:
    // only the data libraries and the IPC listener. Unattended (a picture taken for a
    // command, nobody at the window): no speech recogniser, no sound device and no
    // IPC listener are opened; the managers that use them are there, idle.
    explicit Core(const glm::ivec2& dpi, bool withGraphics = true, bool unattended = false);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    TQ::EventManager* GetEventManager() const { return m_eventManager; }
    GeometryRenderer* GetGeometryRenderer() const { return m_geometryRenderer; }
    UserGeometrySync* GetUserGeometrySync() const { return m_userGeometrySync; }
    // The desktop shortcut table; it receives the key, mouse-button and scroll events.
    InputManager* GetInputManager() const { return m_inputManager; }
    // The room's interactive objects.
    ObjectScene* GetObjectScene() const { return m_objectScene; }
    // The desktop mouse as a ray into the scene.
    MonitorLaser* GetMonitorLaser() const { return m_monitorLaser; }
    MenuStateMachine* GetMenuStateMachine() const { return m_menuStateMachine; }
    // The screen of the user's VR menus, and the second one that mirrors a presenter's.
    VirtualDisplay* GetVirtualDisplay() const { return m_virtualDisplay; }
    VirtualDisplay* GetSecondVirtualDisplay() const { return m_secondVirtualDisplay; }
    // The virtual room around the data; null on a Core without graphics.
    RoomManager* GetRoom() const { return m_room; }
    // The one mask raster reader and slice exporter; its exports show on the room's bar.
    MaskOctreeRasterExtractor* GetMaskOctreeExtractor() const { return m_maskOctreeExtractor; }
    TQ::IMaterialFactory* GetMaterialFactory() const { return m_materialFactory; }
    TQ::VRWorldTransform* GetVRWorldTransform() const { return m_vrWorldTransform; }
    // The user's account and cloud credentials; null on a Core without graphics.
    UserAuthenticator* GetUserAuthenticator() const { return m_userAuthenticator; }
    // The signed-in user's cloud folder and transfer queue; null on a Core without graphics.
    S3Handler* GetS3Handler() const { return m_s3Handler; }
    // The signed-in user's cloud machines and the commands run on them; null on a Core without graphics.
    EC2Handler* GetEC2Handler() const { return m_ec2Handler; }
    SSMHandler* GetSSMHandler() const { return m_ssmHandler; }
    // The cloud-rendering server's reports to the concierge; null on a Core without graphics.
    CloudXRConcierge* GetCloudXRConcierge() const { return m_cloudXRConcierge; }
    // Publishing on the sample-data service, and the public catalogues' clients; null on a Core without graphics.
    GalleryRelay* GetGalleryRelay() const { return m_galleryRelay; }
    PresentationsDataSupplier* GetPresentationsDataSupplier() const { return m_presentationsDataSupplier; }
    ViewDataSupplier* GetViewDataSupplier() const { return m_viewDataSupplier; }
    VoiceCmd::VoiceCommandManager* GetVoiceCommandManager() const { return m_voiceCommandManager; }
    VolumeLibrary* GetVolumeLibrary() const { return m_volumeLibrary; }
    // The presenter's slides; every form of Core has it.
    SupplementalLibrary* GetSupplementalLibrary() const { return m_supplementalLibrary; }
    PythonScriptLibrary* GetPythonScriptLibrary() const { return m_pythonScriptLibrary; }
    TeleprompterScriptLibrary* GetTeleprompterScriptLibrary() const { return m_teleprompterScriptLibrary; }
    ShaderSettingLibrary* GetShaderSettingLibrary() const { return m_shaderSettingLibrary; }
    // The narration recordings and their order.
    NarrationLibrary* GetNarrationLibrary() const { return m_narrationLibrary; }
    // The installed presentations; every form of Core has it.
    PresentationLibrary* GetPresentationLibrary() const { return m_presentationLibrary; }
    CardManager* GetCardManager() const { return m_cardManager; }
    // Every picture and video frame that is captured; null on a Core without graphics.
    CaptureManager* GetCaptureManager() const { return m_captureManager; }
    // The local channel through which scripts drive the application; every form of
    // Core has it.
    NNGListener* GetNNGListener() const { return m_nngListener; }
    // Links from the desktop; null without a window.
    DDEHandler* GetDDEHandler() const { return m_ddeHandler; }
    TQ::Camera* GetCamera() const { return m_camera; }
    // The instanced spheres that the in-world objects queue every frame; the
    // application draws them in every eye and empties them once a frame. Null on a
    // Core without graphics.
    FlipMenuSphere* GetFlipMenuSphere() const { return m_flipMenuSphere; }
    // Owns the VR device in use; every headset reader and renderer asks it.
    VRSelector* GetVRSelector() const { return m_vrSelector; }
    // The adapters through which the managers reach the application, one per host
    // interface; null on a Core without graphics. The menus, the project view, the
    // card restore and capture, the projects, the VR selector, the capture manager
    // and the virtual displays.
    CoreMenuHost* GetMenuHost() const { return m_menuHost; }
    CoreProjectViewHost* GetProjectViewHost() const { return m_projectViewHost; }
    CoreCardRestoreHost* GetCardRestoreHost() const { return m_cardRestoreHost; }
    CoreCardCaptureSource* GetCardCaptureSource() const { return m_cardCaptureSource; }
    CoreProjectHost* GetProjectHost() const { return m_projectHost; }
    CoreVRSelectorHost* GetVRSelectorHost() const { return m_vrSelectorHost; }
    CoreCaptureHost* GetCaptureHost() const { return m_captureHost; }
    CoreVirtualDisplayHost* GetVirtualDisplayHost() const { return m_virtualDisplayHost; }
    // The live shared state of the session, which the managers read every frame;
    // null on a Core without graphics.
    StateSync::WorldState* GetWorldState() const { return m_worldState; }
    // The room service's client; null on a Core without graphics.
    ServerSecretaryRelay* GetServerSecretaryRelay() const { return m_serverSecretaryRelay; }
    // The one client, built on the live world state; null without a window.
    MultiplayerClient* GetMultiplayerClient() const { return m_multiplayerClient; }
    // The session server this program runs for others, stopped until the host starts it.
    MultiplayerServer* GetLocalServer() const { return m_localServer; }
    MultiplayerServer* GetMultiplayerServer() const { return m_localServer; }
    // Runs the learning modules' exercises; null on a Core without graphics.
    LearningModuleState* GetLearningModuleState() const { return m_learningModuleState; }
    // The one tutorial, whose events and variables the tools use; null on a Core
    // without graphics.
    Tutorial* GetTutorial() const { return m_tutorial; }
    // The key-frame time line: the intro and the user's key frames; null on a Core
    // without graphics.
    KeyFrameManager* GetKeyFrameManager() const { return m_keyFrameManager; }
    // Texts rendered once into textures, for the labels drawn every frame; null on a
    // Core without graphics.
    LabelTextureFactory* GetLabelTextureFactory() const { return m_labelTextureFactory; }
    // The head-up display; null on a Core without graphics.
    HUD* GetHUD() const { return m_hud; }
    // The one question to the user in VR; null on a Core without graphics.
    ConfirmationPrompt* GetConfirmationPrompt() const { return m_confirmationPrompt; }
    // The exhibit-mode switch and its screen saver; null on a Core without graphics.
    ScreenSaver* GetScreenSaver() const { return m_screenSaver; }
    // Records and plays narrations; null on a Core without graphics.
    NarrationPlayer* GetNarrationPlayer() const { return m_narrationPlayer; }
    // Plays presentations item by item; null on a Core without graphics.
    PresentationManager* GetPresentationManager() const { return m_presentationManager; }
    // The confetti bursts in the room; null on a Core without graphics.
    ConfettiManager* GetConfettiManager() const { return m_confettiManager; }
    // The picture panels in the room by layer, and the arc the active layer lies on;
    // null on a Core without graphics.
    ImageRender* GetImageRender() const { return m_imageRender; }
    ImageArc* GetImageArc() const { return m_imageArc; }
    // The presenter's script page; null on a Core without graphics.
    Teleprompter* GetTeleprompter() const { return m_teleprompter; }
    // The studio camera; null on a Core without graphics.
    DroneCamera* GetDroneCamera() const { return m_droneCamera; }
    // The participants' avatar models; null without a window.
    AvatarManager* GetAvatarManager() const { return m_avatarManager; }
    // The hand-held tablet; null on a Core without graphics.
    Tablet* GetTablet() const { return m_tablet; }
    // The audio devices, the microphone's blocks and the peers' voices; null on a Core
    // without graphics.
    AudioScene* GetAudioScene() const { return m_audioScene; }
    // The watch on the wrist and the toggles that grow around it when the wrist is
    // turned up; null on a Core without graphics.
    Wristwatch* GetWristwatch() const { return m_wristwatch; }
    FlipMenu* GetFlipMenu() const { return m_flipMenu; }
    // Records the microphone to MP3 files; null on a Core without graphics.
    AudioRecorder* GetAudioRecorder() const { return m_audioRecorder; }
    // The podium's thumbnail strip in use: the slide strip that Core builds, or one
    // the podium switches to. Setting never deletes the strip held before; Core
    // deletes the one it holds when it goes, after the podium.
    Preview* GetPreview() const { return m_preview; }
    void SetPreview(Preview* preview) { m_preview = preview; }
    // The slide strip Core builds; it stays Core's while the podium shows another.
    // Null on a Core without graphics.
    LibraryPreview* GetLibraryPreview() const { return m_libraryPreview; }
    // The slide on the room's TV and the position in the active slide folder; null
    // on a Core without graphics.
    SupplementalFileManager* GetSupplementalFileManager() const { return m_supplementalFileManager; }
    // The players' ways to the managers; null on a Core without graphics.
    CoreNarrationHost* GetNarrationHost() const { return m_narrationHost; }
    CorePresentationHost* GetPresentationHost() const { return m_presentationHost; }
    // The slides' way to the managers above, for a strip built elsewhere
    // (Preview::SetHost); null on a Core without graphics.
    ISlidesHost* GetSlidesHost() const;
    // The presenter's desk; null on a Core without graphics.
    Podium* GetPodium() const { return m_podium; }

    BaseProject* GetProject() const { return m_project; }
    VoxelProject* GetAttachedProject() const { return m_attachedProject; }
    VoxelProject* GetCurrentProject() const;
    VoxelProject* GetPreviousProject() const;
    bool HasAttachedProject() const { return m_attachedProject != nullptr; }
    bool HasBoundProject() const;
    void ResetProjectSelection() const;
    // Takes ownership of a new project; the held main and attached projects are deleted.
    void SetProject(BaseProject* project);
    void SetAttachedProject(VoxelProject* project);
    void CloseProjects();
    // The current project's name as last published, for threads other than the frame
    // thread; empty without a project.
    std::string GetProjectNameSnapshot() const;
    // The same for a holder that may outlive Core.
    std::shared_ptr<const ProjectNameSnapshot> ShareProjectNameSnapshot() const { return m_projectNameSnapshot; }
    // Publishes what other threads read of the frame thread's state; frame thread,
    // once per frame and whenever the projects change.
    void PublishSnapshots();

    void LoadFontStyles();

    void* GetHWND() const { return m_hwnd; }
    void InjectHWND(void* hwnd) { m_hwnd = hwnd; }
    int GetVRamSizeGLint() const { return m_vramSizeGLint; }
    void SetVRamSizeGLint(int token) { m_vramSizeGLint = token; }
    int GetBuildNumber() const { return m_buildNumber; }
    void SetBuildNumber(int number) { m_buildNumber = number; }
    // The host's layout manager closes the application through this callback; Core
    // does not own it. Without one, closing does nothing. A host sets it from its own
    // thread while the frame thread may be asking for it.
    void SetCloseZovistaFromLayoutManagerCallback(IHostCallback* callback);
    void CloseZovistaFromLayoutManager();
    bool CanCloseZovistaFromLayoutManager() const;

private:
    void BuildLibraries();
    // A display with its grab handle in the object scene.
    VirtualDisplay* BuildVirtualDisplay(const glm::ivec2& dpi);

    TQ::EventManager* m_eventManager = nullptr;
    GeometryRenderer* m_geometryRenderer = nullptr;
    CoreUserGeometryHost* m_userGeometryHost = nullptr;
    UserGeometrySync* m_userGeometrySync = nullptr;
    MenuStateMachine* m_menuStateMachine = nullptr;
    TQ::IMaterialFactory* m_materialFactory = nullptr;
    TQ::VRWorldTransform* m_vrWorldTransform = nullptr;
    UserAuthenticator* m_userAuthenticator = nullptr;
    S3Handler* m_s3Handler = nullptr;
    EC2Handler* m_ec2Handler = nullptr;
    SSMHandler* m_ssmHandler = nullptr;
    CloudXRConcierge* m_cloudXRConcierge = nullptr;
    SelectorConcierge* m_selectorConcierge = nullptr;
    GalleryRelay* m_galleryRelay = nullptr;
    PresentationsDataSupplier* m_presentationsDataSupplier = nullptr;
    ViewDataSupplier* m_viewDataSupplier = nullptr;
    VoiceCmd::VoiceCommandManager* m_voiceCommandManager = nullptr;
    BaseProject* m_project = nullptr;
    VoxelProject* m_attachedProject = nullptr;
    VolumeLibrary* m_volumeLibrary = nullptr;
    SupplementalLibrary* m_supplementalLibrary = nullptr;
    PythonScriptLibrary* m_pythonScriptLibrary = nullptr;
    TeleprompterScriptLibrary* m_teleprompterScriptLibrary = nullptr;
    ShaderSettingLibrary* m_shaderSettingLibrary = nullptr;
    NarrationLibrary* m_narrationLibrary = nullptr;
    PresentationLibrary* m_presentationLibrary = nullptr;
    CardManager* m_cardManager = nullptr;
    CardPictureWriter* m_cardPictures = nullptr;
    CaptureManager* m_captureManager = nullptr;
    TQ::Camera* m_camera = nullptr;
    CoreMenuHost* m_menuHost = nullptr;
    CoreProjectViewHost* m_projectViewHost = nullptr;
    CoreCardRestoreHost* m_cardRestoreHost = nullptr;
    CoreCardCaptureSource* m_cardCaptureSource = nullptr;
    CoreProjectHost* m_projectHost = nullptr;
    CoreVRSelectorHost* m_vrSelectorHost = nullptr;
    CoreCaptureHost* m_captureHost = nullptr;
    CoreVirtualDisplayHost* m_virtualDisplayHost = nullptr;
    void* m_hwnd = nullptr;
    int m_vramSizeGLint = 0;
    int m_buildNumber = 0;
    HostCallbackRef m_closeCallback;
    mutable std::mutex m_closeCallbackMutex;
    InputManager* m_inputManager = nullptr;
    ObjectScene* m_objectScene = nullptr;
    MonitorLaser* m_monitorLaser = nullptr;
    NNGListener* m_nngListener = nullptr;
    DDEHandler* m_ddeHandler = nullptr;
    VRSelector* m_vrSelector = nullptr;
    StateSync::WorldState* m_worldState = nullptr;
    ServerSecretaryRelay* m_serverSecretaryRelay = nullptr;
    MultiplayerClient* m_multiplayerClient = nullptr;
    MultiplayerServer* m_localServer = nullptr;
    CoreExerciseHost* m_exerciseHost = nullptr;
    LearningModuleState* m_learningModuleState = nullptr;
    Tutorial* m_tutorial = nullptr;
    VirtualDisplay* m_virtualDisplay = nullptr;
    VirtualDisplay* m_secondVirtualDisplay = nullptr;
    FlipMenuSphere* m_flipMenuSphere = nullptr;
    std::shared_ptr<ProjectNameSnapshot> m_projectNameSnapshot;
    CoreKeyFrameHost* m_keyFrameHost = nullptr;
    KeyFrameManager* m_keyFrameManager = nullptr;
    SelectorKeyFrames* m_selectorKeyFrames = nullptr;
    CoreRoomHost* m_roomHost = nullptr;
    RoomManager* m_room = nullptr;
    MaskOctreeRasterExtractor* m_maskOctreeExtractor = nullptr;
    LabelTextureFactory* m_labelTextureFactory = nullptr;
    CoreHudHost* m_hudHost = nullptr;
    CorePromptPresenter* m_promptPresenter = nullptr;
    CoreDisplayViews* m_displayViews = nullptr;
    HUD* m_hud = nullptr;
    ConfirmationPrompt* m_confirmationPrompt = nullptr;
    CoreScreenSaverHost* m_screenSaverHost = nullptr;
    ScreenSaver* m_screenSaver = nullptr;
    CoreNarrationHost* m_narrationHost = nullptr;
    ClientNarrationSession* m_narrationSession = nullptr;
    NarrationPlayer* m_narrationPlayer = nullptr;
    CorePresentationHost* m_presentationHost = nullptr;
    PresentationManager* m_presentationManager = nullptr;
    CoreConfettiHost* m_confettiHost = nullptr;
    ConfettiManager* m_confettiManager = nullptr;
    CoreImageRenderHost* m_imageRenderHost = nullptr;
    CoreTeleprompterHost* m_teleprompterHost = nullptr;
    CoreDroneCameraHost* m_droneCameraHost = nullptr;
    ImageRender* m_imageRender = nullptr;
    ImageArc* m_imageArc = nullptr;
    Teleprompter* m_teleprompter = nullptr;
    DroneCamera* m_droneCamera = nullptr;
    CoreAvatarHost* m_avatarHost = nullptr;
    AvatarManager* m_avatarManager = nullptr;
    SelectorDroneCamera* m_selectorDroneCamera = nullptr;
    SelectorCapture* m_selectorCapture = nullptr;
    CoreAudioSceneHost* m_audioSceneHost = nullptr;
    AudioScene* m_audioScene = nullptr;
    SelectorAudioDevices* m_selectorAudioDevices = nullptr;
    SelectorMicrophone* m_selectorMicrophone = nullptr;
    CoreTabletHost* m_tabletHost = nullptr;
    Tablet* m_tablet = nullptr;
    Wristwatch* m_wristwatch = nullptr;
    SelectorWristwatch* m_selectorWristwatch = nullptr;
    CoreFlipMenuHost* m_flipMenuHost = nullptr;
    FlipMenu* m_flipMenu = nullptr;
    AudioRecorder* m_audioRecorder = nullptr;
    Preview* m_preview = nullptr;
    LibraryPreview* m_libraryPreview = nullptr;
    CoreSlidesHost* m_slidesHost = nullptr;
    SupplementalFileManager* m_supplementalFileManager = nullptr;
    CorePodiumHost* m_podiumHost = nullptr;
    Podium* m_podium = nullptr;
    FlipMenuPodium* m_flipMenuPodium = nullptr;
};
