#include "core/Core.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioScene.h"
#include "avatarmanager/AvatarGpu.h"
#include "avatarmanager/AvatarManager.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/CardPictureWriter.h"
#include "core/CoreAudioSceneHost.h"
#include "core/CoreAvatarHost.h"
#include "core/CoreExerciseHost.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreCardCaptureSource.h"
#include "core/CoreCardRestoreHost.h"
#include "core/CoreConfettiHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/CoreProjectViewHost.h"
#include "core/CoreVirtualDisplayHost.h"
#include "core/CoreVRSelectorHost.h"
#include "core/CoreDisplayViews.h"
#include "core/CoreDroneCameraHost.h"
#include "core/CoreHudHost.h"
#include "core/CoreImageRenderHost.h"
#include "core/CorePromptPresenter.h"
#include "core/CoreKeyFrameHost.h"
#include "core/CoreNarrationHost.h"
#include "core/CorePodiumHost.h"
#include "core/CorePresentationHost.h"
#include "core/CoreRoomHost.h"
#include "core/CoreScreenSaverHost.h"
#include "core/CoreTeleprompterHost.h"
#include "core/ProjectNameSnapshot.h"
#include "core/SelectorAudio.h"
#include "core/SelectorCapture.h"
#include "core/SelectorDroneCamera.h"
#include "core/SelectorKeyFrames.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/LegacyDatabaseImport.h"
#include "hostcallback/HostCallback.h"
#include "datalibraries/NarrationLibrary.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/PythonScriptLibrary.h"
#include "datalibraries/ShaderSettingLibrary.h"
#include "datalibraries/SupplementalLibrary.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inputmanager/InputManager.h"
#include "interactiveobject/ObjectScene.h"
#include "inworld/ConfettiManager.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/DroneCamera.h"
#include "inworld/HUD.h"
#include "inworld/ImageArc.h"
#include "inworld/ImageRender.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/Podium.h"
#include "inworld/ScreenSaver.h"
#include "inworld/Teleprompter.h"
#include "inworld/Tablet.h"
#include "core/CoreTabletHost.h"
#include "core/CoreFlipMenuHost.h"
#include "core/FlipMenuPodium.h"
#include "core/SelectorWristwatch.h"
#include "inworld/FlipMenu.h"
#include "inworld/Wristwatch.h"
#include "ipc/NNGListener.h"
#include "ddehandler/DDEHandler.h"
#include "core/CoreLinkHost.h"
#include "core/CoreUserGeometryHost.h"
#include "usergeometrysync/UserGeometrySync.h"
#include "platform/audio/AudioApi.h"
#include "keyframes/KeyFrameManager.h"
#include "learningmodules/LearningModuleState.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/SessionEndpoints.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "narration/player/NarrationPlayer.h"
#include "narration/player/NarrationSession.h"
#include "online/accounts/UserAuthenticator.h"
#include "cloudstorage/S3Handler.h"
#include "cloudcompute/CloudXRConcierge.h"
#include "cloudcompute/EC2Handler.h"
#include "cloudcompute/SSMHandler.h"
#include "core/SelectorConcierge.h"
#include "datalibraries/PresentationsDataSupplier.h"
#include "datalibraries/ViewDataSupplier.h"
#include "gallery/GalleryRelay.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "slides/LibraryPreview.h"
#include "slides/Preview.h"
#include "slides/SupplementalFileManager.h"
#include "core/CoreSlidesHost.h"
#include "sphinxvoicecontroller/SphinxVoiceController.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIActors.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqtextengine/FontStyleFile.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tutorial/Tutorial.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "voicecommands/IdleVoiceController.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"

namespace
{
// The GUI actors are registered when the library loads, before the host's first call.
struct GUIActorRegistrar
{
    GUIActorRegistrar() { RegisterGUIActors(); }
} s_guiActorRegistrar;

// Deletes the object and clears the slot at once, so that a destructor running
// later finds null in place of a deleted manager.
template <class T>
void Release(T*& slot)
{
    delete slot;
    slot = nullptr;
}
} // namespace

Core::Core() : m_projectNameSnapshot(std::make_shared<ProjectNameSnapshot>())
{
    BuildLibraries();
    m_cardPictures = new CardPictureWriter();
    m_cardManager = new CardManager(nullptr, m_cardPictures);
    m_maskOctreeExtractor = new MaskOctreeRasterExtractor();
    m_nngListener = new NNGListener(this);
}

Core::Core(const glm::ivec2& dpi, bool withGraphics, bool unattended)
    : m_projectNameSnapshot(std::make_shared<ProjectNameSnapshot>())
{
    if (withGraphics)
        LoadFontStyles();
    BuildLibraries();
    // Before the card manager below: both open the one cards store.
    if (withGraphics)
        ImportLegacyLocalDatabase();
    if (!withGraphics)
    {
        // The headless form is driven by scripts too; the listener thread touches no GL.
        m_maskOctreeExtractor = new MaskOctreeRasterExtractor();
        m_nngListener = new NNGListener(this);
        return;
    }

    // The adapters read Core's slots when they are asked, so they may exist before
    // the managers they reach.
    m_menuHost = new CoreMenuHost(*this);
    m_projectViewHost = new CoreProjectViewHost(*this);
    m_cardRestoreHost = new CoreCardRestoreHost(*this);
    m_cardCaptureSource = new CoreCardCaptureSource(*this);
    m_projectHost = new CoreProjectHost(*this);
    m_vrSelectorHost = new CoreVRSelectorHost(*this);
    m_captureHost = new CoreCaptureHost(*this);
    m_virtualDisplayHost = new CoreVirtualDisplayHost(*this);
    m_eventManager = new TQ::EventManager();
    m_geometryRenderer = new GeometryRenderer(0);
    m_geometryRenderer->Init();
    m_userGeometryHost = new CoreUserGeometryHost(*this);
    m_userGeometrySync = new UserGeometrySync(m_userGeometryHost);
    m_labelTextureFactory = new LabelTextureFactory();
    m_labelTextureFactory->Init();
    m_hudHost = new CoreHudHost(*this);
    m_promptPresenter = new CorePromptPresenter(*this);
    m_displayViews = new CoreDisplayViews(*this);
    m_inputManager = new InputManager();
    m_inputManager->Register(*m_eventManager);
    // Reads "Materials.xml".
    m_materialFactory = new MaterialFactory();
    m_objectScene = new ObjectScene();
    m_virtualDisplay = BuildVirtualDisplay(dpi);
    m_secondVirtualDisplay = BuildVirtualDisplay(dpi);
    // Idle until the voice-recorder tool or the host starts a recording.
    m_audioRecorder = new AudioRecorder();
    m_menuStateMachine = new MenuStateMachine(*m_menuHost, *m_projectViewHost);
    m_menuStateMachine->SetNarrationDisplay(m_menuHost->GetNarrationDisplay());
    m_menuStateMachine->Init();
    m_roomHost = new CoreRoomHost(*this);
    m_room = new RoomManager();
    m_room->Init(*m_roomHost);
    m_maskOctreeExtractor = new MaskOctreeRasterExtractor(m_room);
    m_vrWorldTransform = new TQ::VRWorldTransform();
    // The HTTP service runs by now: a remembered user's expired cloud credentials are
    // renewed here, blocking until that exchange has ended.
    m_userAuthenticator = new UserAuthenticator();
    // Shows its uploads on the room's progress bar and personalises the catalogue address.
    m_galleryRelay = new GalleryRelay();
    m_galleryRelay->SetRoomManager(m_room, m_userAuthenticator);
    // The speech recogniser, unless one was installed in its place (tests script theirs).
    m_voiceCommandManager = new VoiceCmd::VoiceCommandManager();
    if (unattended)
        m_voiceCommandManager->Init([] { return std::make_unique<VoiceCmd::IdleVoiceController>(); });
    else
        m_voiceCommandManager->Init(VoiceCmd::VoiceCommandManager::HasDefaultControllerFactory()
                                        ? VoiceCmd::VoiceCommandManager::ControllerFactory()
                                        : &VoiceCmd::SphinxVoiceController::CreateForEngine);
    m_voiceCommandManager->InjectCore(this);
    m_camera = new TQ::Camera();
    // The radial menus' section markers are spheres of this batch.
    m_flipMenuSphere = new FlipMenuSphere(m_materialFactory, m_camera);
    m_virtualDisplay->SetMarkerSpheres(m_flipMenuSphere);
    m_secondVirtualDisplay->SetMarkerSpheres(m_flipMenuSphere);
    m_vrSelector = new VRSelector(m_vrSelectorHost);
    m_vrSelector->SetHeadsetFactory(std::make_shared<RuntimeHeadsetFactory>());
    m_cardPictures = new CardPictureWriter();
    m_cardManager = new CardManager(m_cardCaptureSource, m_cardPictures);
    m_cardManager->SetRestoreContext(m_cardRestoreHost, m_volumeLibrary, m_menuStateMachine);
    m_monitorLaser = new MonitorLaser(m_camera, m_menuStateMachine, m_geometryRenderer, m_vrSelector);
    // Both ends of a session take their ports from the settings.
    const Network::NetworkEndpoints sessionEndpoints = SessionEndpoints::FromSettings();
    m_localServer = new MultiplayerServer();
    m_localServer->SetEndpoints(sessionEndpoints);
    // Holds the default session state from the start; the session's managers follow it.
    m_worldState = new StateSync::WorldState();
    m_multiplayerClient = new MultiplayerClient(m_worldState);
    m_multiplayerClient->SetEndpoints(sessionEndpoints);
    m_multiplayerClient->SetVoiceKey(ConfigManager::GetStringVariable(MultiplayerClient::kVoiceKeySetting));
    m_serverSecretaryRelay = new ServerSecretaryRelay();
    m_serverSecretaryRelay->SetAccountKey(ConfigManager::GetStringVariable(ServerSecretaryRelay::kAccountKeySetting));
    // After the client whose state it follows.
    m_slidesHost = new CoreSlidesHost(*this);
    m_supplementalFileManager = new SupplementalFileManager(*m_slidesHost);
    m_ddeHandler = new DDEHandler(std::make_shared<CoreLinkHost>(*this));
    m_presentationsDataSupplier = new PresentationsDataSupplier();
    m_viewDataSupplier = new ViewDataSupplier();
    m_hud = new HUD(*m_hudHost);
    m_hud->Init(glm::ivec2(1920, 1080), glm::ivec2(50, 50));
    m_tabletHost = new CoreTabletHost(*this);
    m_tablet = new Tablet(*m_tabletHost);
    m_tablet->Init(glm::ivec2(780, 520), glm::ivec2(72, 72));
    m_wristwatch = new Wristwatch(m_materialFactory, m_camera);
    m_wristwatch->Init();
    m_confirmationPrompt = new ConfirmationPrompt(*m_promptPresenter, *m_displayViews);
    // Its buttons show the session's microphone and mirror mode from the start.
    m_flipMenuHost = new CoreFlipMenuHost(*this);
    m_flipMenu = new FlipMenu(*m_flipMenuHost);
    m_flipMenu->Init();
    m_screenSaverHost = new CoreScreenSaverHost(*this);
    m_screenSaver = new ScreenSaver(*m_displayViews, *m_screenSaverHost);
    m_captureManager = new CaptureManager(m_captureHost);
    // Reads its script when the application initialises.
    m_tutorial = new Tutorial();
    m_tutorial->SetLabelTextureFactory(m_labelTextureFactory);
    if (!unattended)
        m_nngListener = new NNGListener(this);
    m_keyFrameHost = new CoreKeyFrameHost(*this);
    m_keyFrameManager = new KeyFrameManager(m_keyFrameHost);
    m_selectorKeyFrames = new SelectorKeyFrames(*m_keyFrameManager);
    VRSelectorServices services = m_vrSelector->GetServices();
    services.keyFrames = m_selectorKeyFrames;
    m_vrSelector->SetServices(services);
    m_narrationHost = new CoreNarrationHost(*this);
    m_narrationSession = new ClientNarrationSession(*m_multiplayerClient);
    m_narrationPlayer = new NarrationPlayer(*m_narrationHost, *m_narrationSession, m_worldState, m_narrationLibrary);
    m_presentationHost = new CorePresentationHost(*this, *m_narrationHost);
    m_presentationManager = new PresentationManager(*m_presentationHost);
    m_confettiHost = new CoreConfettiHost(*this);
    m_confettiManager = new ConfettiManager(*m_confettiHost);
    m_imageRenderHost = new CoreImageRenderHost(*this);
    m_teleprompterHost = new CoreTeleprompterHost(*this);
    m_droneCameraHost = new CoreDroneCameraHost(*this);
    m_imageRender = new ImageRender(*m_imageRenderHost);
    m_imageArc = new ImageArc(*m_imageRender);
    m_avatarHost = new CoreAvatarHost(*this);
    m_avatarManager = new AvatarManager(*m_avatarHost, std::make_unique<AvatarGpu>());
    m_teleprompter = new Teleprompter(*m_teleprompterHost);
    m_teleprompter->Init();
    // Adds its mirror to the image render's camera layer.
    m_droneCamera = new DroneCamera(*m_droneCameraHost, *m_imageRender, *m_teleprompter);
    // The slide strip fills the image render and the object scene.
    m_libraryPreview = new LibraryPreview();
    m_libraryPreview->SetHost(m_slidesHost);
    m_libraryPreview->Refresh();
    m_preview = m_libraryPreview;
    m_selectorDroneCamera = new SelectorDroneCamera(*m_droneCamera);
    // Keeps the strip Core holds now as the recorder's; goes before it.
    m_podiumHost = new CorePodiumHost(*this);
    m_podium = new Podium(*m_podiumHost);
    // The flip menu's "Podium" button and the podium's minimise button show each other.
    m_flipMenuPodium = new FlipMenuPodium(*m_podium);
    m_flipMenu->SetPodium(m_flipMenuPodium);
    m_podium->SetFlipMenuButtonSetter([this](bool enabled) { m_flipMenu->SetButtonState("Podium", enabled); });
    services = m_vrSelector->GetServices();
    services.droneCamera = m_selectorDroneCamera;
    // Reads the managers through its host only when it runs, so its place here is free.
    m_audioSceneHost = new CoreAudioSceneHost(*this);
    m_audioScene = new AudioScene(*m_audioSceneHost, unattended ? CreateSilentAudioApi() : nullptr);
    const std::string voiceKey = ConfigManager::GetStringVariable(MultiplayerClient::kVoiceKeySetting);
    m_audioScene->SetVoiceKey(voiceKey);
    AudioScene::s_audioEncryptionKey = voiceKey;
    m_selectorAudioDevices = new SelectorAudioDevices(*m_audioScene->GetDeviceSelector());
    m_selectorMicrophone = new SelectorMicrophone(*m_multiplayerClient);
    services.audioDevices = m_selectorAudioDevices;
    services.microphone = m_selectorMicrophone;
    m_selectorCapture = new SelectorCapture(*m_captureManager);
    services.capture = m_selectorCapture;
    m_selectorWristwatch = new SelectorWristwatch(*m_wristwatch);
    services.wristwatch = m_selectorWristwatch;
    m_vrSelector->SetServices(services);
    // The cloud handlers come late in the order, after the authenticator they sign with.
    m_s3Handler = new S3Handler(m_userAuthenticator);
    m_ec2Handler = new EC2Handler(m_userAuthenticator);
    m_ssmHandler = new SSMHandler(m_userAuthenticator);
    // The VR selector's automatic binding reports to it from now on.
    m_cloudXRConcierge = new CloudXRConcierge();
    m_selectorConcierge = new SelectorConcierge(*m_cloudXRConcierge);
    services = m_vrSelector->GetServices();
    services.concierge = m_selectorConcierge;
    m_vrSelector->SetServices(services);
    // Last: its exercises reach every manager above through the host.
    m_exerciseHost = new CoreExerciseHost(*this);
    m_learningModuleState = new LearningModuleState(m_exerciseHost);
}

VirtualDisplay* Core::BuildVirtualDisplay(const glm::ivec2& dpi)
{
    auto* display = new VirtualDisplay();
    display->Init(m_virtualDisplayHost, m_materialFactory, 2, 2, glm::vec2(1.175f, 0.4f), 0.5f, dpi);
    auto handle = std::make_shared<InteractiveSphere>();
    m_objectScene->Add(handle, "Default");
    display->SetHandleObject(handle);
    return display;
}

void Core::BuildLibraries()
{
    m_volumeLibrary = new VolumeLibrary();
    m_volumeLibrary->ReloadLibrary();
    m_supplementalLibrary = new SupplementalLibrary();
    m_supplementalLibrary->ReloadLibrary();
    // A damaged record file leaves its library empty and logged; the reloads never throw.
    m_pythonScriptLibrary = new PythonScriptLibrary();
    m_pythonScriptLibrary->ReloadLibrary();
    m_teleprompterScriptLibrary = new TeleprompterScriptLibrary();
    m_teleprompterScriptLibrary->ReloadLibrary();
    m_shaderSettingLibrary = new ShaderSettingLibrary();
    m_shaderSettingLibrary->ReloadLibrary();
    // Its reload logs what it cannot read and lets no exception out.
    m_narrationLibrary = new NarrationLibrary();
    m_narrationLibrary->ReloadLibrary();
    m_presentationLibrary = new PresentationLibrary();
    m_presentationLibrary->ReloadLibrary();
}

Core::~Core()
{
    // First, so that no command reaches a manager that is already gone.
    Release(m_nngListener);
    Release(m_ddeHandler);
    Release(m_presentationsDataSupplier);
    Release(m_viewDataSupplier);
    // Its exercises leave the menus, the object scene and the event manager.
    Release(m_learningModuleState);
    Release(m_exerciseHost);
    if (m_flipMenu)
        m_flipMenu->SetPodium(nullptr);
    Release(m_flipMenuPodium);
    // Deletes the strip Core does not hold and leaves the object scene; stores its
    // offset while the configuration is there.
    Release(m_podium);
    Release(m_podiumHost);
    if (m_vrSelector && m_selectorDroneCamera)
    {
        VRSelectorServices services = m_vrSelector->GetServices();
        services.droneCamera = nullptr;
        services.capture = nullptr;
        m_vrSelector->SetServices(services);
    }
    Release(m_selectorDroneCamera);
    Release(m_selectorCapture);
    // The camera stores its position and carries the teleprompter; its model goes
    // before the material factory.
    Release(m_droneCamera);
    Release(m_teleprompter);
    Release(m_imageArc);
    Release(m_imageRender);
    Release(m_droneCameraHost);
    Release(m_teleprompterHost);
    Release(m_imageRenderHost);
    // After the studio camera that draws the presenter's model; its pool stops first.
    Release(m_avatarManager);
    Release(m_avatarHost);
    Release(m_tutorial);
    Release(m_screenSaver);
    Release(m_screenSaverHost);
    Release(m_confirmationPrompt);
    // Before the object scene its buttons are in and the material factory of its models.
    Release(m_flipMenu);
    Release(m_flipMenuHost);
    if (m_vrSelector && m_selectorWristwatch)
    {
        VRSelectorServices services = m_vrSelector->GetServices();
        services.wristwatch = nullptr;
        m_vrSelector->SetServices(services);
    }
    Release(m_selectorWristwatch);
    Release(m_wristwatch);
    // Before the event manager, object scene and material factory it was built with.
    Release(m_tablet);
    Release(m_tabletHost);
    Release(m_hud);
    Release(m_volumeLibrary);
    Release(m_project);
    Release(m_attachedProject);
    Release(m_menuStateMachine);
    Release(m_virtualDisplay);
    Release(m_secondVirtualDisplay);
    // A running recording is finished, so that its file stays playable.
    Release(m_audioRecorder);
    // Before the material factory its model was loaded with.
    Release(m_flipMenuSphere);
    // Before the room that shows its export's progress; it waits for a running export.
    Release(m_maskOctreeExtractor);
    // Stops its transfers before its queue goes.
    Release(m_s3Handler);
    Release(m_ec2Handler);
    Release(m_ssmHandler);
    if (m_vrSelector && m_selectorConcierge)
    {
        VRSelectorServices services = m_vrSelector->GetServices();
        services.concierge = nullptr;
        m_vrSelector->SetServices(services);
    }
    Release(m_selectorConcierge);
    Release(m_cloudXRConcierge);
    // Before the room and the account it points to.
    Release(m_galleryRelay);
    Release(m_room);
    Release(m_roomHost);
    Release(m_objectScene);
    Release(m_materialFactory);
    Release(m_inputManager);
    Release(m_userGeometrySync);
    Release(m_userGeometryHost);
    // Before the renderer its bursts draw with.
    Release(m_confettiManager);
    Release(m_confettiHost);
    Release(m_geometryRenderer);
    // After the input manager, which holds its push-to-talk listeners.
    Release(m_voiceCommandManager);
    // After the projects and the tutorial, which ask it for labels.
    Release(m_labelTextureFactory);
    Release(m_displayViews);
    Release(m_promptPresenter);
    Release(m_hudHost);
    Release(m_vrWorldTransform);
    Release(m_userAuthenticator);
    Release(m_cardManager);
    // After the card store, whose saves in flight still write pictures.
    Release(m_cardPictures);
    if (m_vrSelector)
    {
        VRSelectorServices services = m_vrSelector->GetServices();
        services.keyFrames = nullptr;
        services.audioDevices = nullptr;
        services.microphone = nullptr;
        m_vrSelector->SetServices(services);
    }
    Release(m_selectorKeyFrames);
    Release(m_selectorAudioDevices);
    Release(m_selectorMicrophone);
    Release(m_keyFrameManager);
    Release(m_keyFrameHost);
    Release(m_monitorLaser);
    Release(m_vrSelector);
    // Before the client and the world state it reads; its devices close with it.
    Release(m_audioScene);
    Release(m_audioSceneHost);
    // Before the client and the world state it plays into.
    Release(m_narrationPlayer);
    Release(m_narrationSession);
    Release(m_narrationHost);
    // Stops its tick thread and its transports.
    Release(m_localServer);
    // Before the world state it writes into.
    Release(m_multiplayerClient);
    Release(m_worldState);
    Release(m_supplementalLibrary);
    Release(m_supplementalFileManager);
    Release(m_narrationLibrary);
    Release(m_presentationLibrary);
    // Its host reads Core's slots only when the manager asks.
    Release(m_presentationManager);
    Release(m_presentationHost);
    // The strip held now; the podium, gone before, deleted the other one.
    Release(m_preview);
    m_libraryPreview = nullptr;
    Release(m_slidesHost);
    Release(m_serverSecretaryRelay);
    Release(m_pythonScriptLibrary);
    Release(m_teleprompterScriptLibrary);
    Release(m_shaderSettingLibrary);
    Release(m_camera);
    Release(m_eventManager);
    // After the projects and menus that install receivers; the receiver it still
    // holds goes with it.
    Release(m_captureManager);
    // Last: the projects and the menus above reach the application through them.
    Release(m_virtualDisplayHost);
    Release(m_captureHost);
    Release(m_vrSelectorHost);
    Release(m_projectHost);
    Release(m_cardCaptureSource);
    Release(m_cardRestoreHost);
    Release(m_projectViewHost);
    Release(m_menuHost);
}

ISlidesHost* Core::GetSlidesHost() const
{
    return m_slidesHost;
}

VoxelProject* Core::GetCurrentProject() const
{
    if (!m_project)
        return nullptr;
    if (m_attachedProject && m_attachedProject->GetIsCurrent())
        return m_attachedProject;
    return BaseProject::ToVoxelProject(m_project);
}

VoxelProject* Core::GetPreviousProject() const
{
    if (!m_project)
        return nullptr;
    if (m_attachedProject && !m_attachedProject->GetIsCurrent())
        return m_attachedProject;
    return BaseProject::ToVoxelProject(m_project);
}

bool Core::HasBoundProject() const
{
    const VoxelProject* current = GetCurrentProject();
    return current && !current->GetIsAttached() && m_attachedProject && m_attachedProject->GetIsBound();
}

void Core::ResetProjectSelection() const
{
    if (m_attachedProject)
    {
        m_attachedProject->SetIsBound(true);
        m_attachedProject->SetIsCurrent(false);
        m_attachedProject->SetMoveMeshOnly(false);
    }
    if (m_project)
    {
        if (VoxelProject* project = BaseProject::ToVoxelProject(m_project))
            project->SetIsCurrent(true);
        m_project->SetMoveMeshOnly(false);
    }
}

void Core::SetProject(BaseProject* project)
{
    // A project handed in again is kept, not deleted under its new owner.
    if (m_project != project)
        delete m_project;
    m_project = nullptr;
    if (m_attachedProject != project)
        delete m_attachedProject;
    m_attachedProject = nullptr;
    m_project = project;
    PublishSnapshots();
}

void Core::SetAttachedProject(VoxelProject* project)
{
    if (m_attachedProject == project)
        return;
    delete m_attachedProject;
    m_attachedProject = project;
}

void Core::CloseProjects()
{
    Release(m_project);
    Release(m_attachedProject);
    PublishSnapshots();
}

std::string Core::GetProjectNameSnapshot() const
{
    return m_projectNameSnapshot->Get();
}

void Core::PublishSnapshots()
{
    // The name is read here, on the frame thread that changes it.
    m_projectNameSnapshot->Set(m_project ? m_project->GetProjectName() : std::string());
}

void Core::SetCloseZovistaFromLayoutManagerCallback(IHostCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_closeCallbackMutex);
    m_closeCallback = callback;
}

void Core::CloseZovistaFromLayoutManager()
{
    HostCallbackRef callback;
    {
        std::lock_guard<std::mutex> lock(m_closeCallbackMutex);
        callback = m_closeCallback;
    }
    if (IHostCallback* host = callback.Get())
        host->PerformVoidCallback();
}

bool Core::CanCloseZovistaFromLayoutManager() const
{
    std::lock_guard<std::mutex> lock(m_closeCallbackMutex);
    return static_cast<bool>(m_closeCallback);
}

void Core::LoadFontStyles()
{
    ::LoadFontStyles(TextEngine::GetInstance());
}
