#include "core/CoreProjectHost.h"

#include "capture/CaptureManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inputmanager/InputManager.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/ScreenSaver.h"
#include "inworld/Tablet.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUILoader.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/VRSelector.h"

bool CoreProjectHost::HasGraphics() const
{
    return true;
}

GeometryRenderer* CoreProjectHost::GetGeometryRenderer()
{
    return m_core.GetGeometryRenderer();
}

VolumeLibrary* CoreProjectHost::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}

glm::vec3 CoreProjectHost::GetHeadPosition() const
{
    return m_shared.GetHeadPosition();
}

bool CoreProjectHost::ShouldUseVirtualDisplay() const
{
    return m_shared.IsHeadsetInUse();
}

const TQ::VRWorldTransform* CoreProjectHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

bool CoreProjectHost::GetMirrorMode() const
{
    return m_shared.GetMirrorMode();
}

void CoreProjectHost::MoveTransformToFrontOfChair(ITransformation& transformation)
{
    if (RoomManager* room = m_core.GetRoom())
        room->MoveTransformToFrontOfChair(&transformation);
}

bool CoreProjectHost::IsKeyFrameCapturing() const
{
    return m_shared.IsKeyFrameCapturing();
}

bool CoreProjectHost::IsScreenSaverOn() const
{
    const ScreenSaver* screenSaver = m_core.GetScreenSaver();
    return screenSaver && screenSaver->GetIsScreenSaverOn();
}

int CoreProjectHost::GetKeyFrameTime() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames ? keyFrames->GetTime() : 0;
}

int CoreProjectHost::GetKeyFrameEndTime() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames ? keyFrames->GetEndTime() : 0;
}

// A project's time point moves the time line, unless the time line drives itself.
void CoreProjectHost::SetKeyFrameTime(int milliseconds)
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames || keyFrames->GetPlayIntroSequence() || keyFrames->GetPlayKeyFrameSequence() ||
        keyFrames->GetIsCapturing())
        return;
    keyFrames->SetTime(milliseconds, false);
    keyFrames->SetAreMenusDirty(true);
}

// The world-state key frame at the current time records the shared state anew.
void CoreProjectHost::RefreshWorldStateKeyFrame()
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames || !keyFrames->GetAreKeyFramesActive())
        return;
    const KeyFrameSpan span = keyFrames->GetKeyFrameTime(1);
    if (span.start == -1 && span.hold == -1)
        return;
    if (const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(1))
        track->AddKeyFrameWithState(span.start, span.hold, false);
}

bool CoreProjectHost::IsNarrationPlaying() const
{
    return m_shared.GetNarrationState() == NarrationPlayer::Playing;
}

bool CoreProjectHost::IsNarrationRestoringState() const
{
    return m_shared.GetNarrationRestoringState();
}

int CoreProjectHost::GetNarrationState() const
{
    return m_shared.GetNarrationState();
}

bool CoreProjectHost::IsMultiplayerConnected() const
{
    return m_shared.IsMultiplayerConnected();
}

bool CoreProjectHost::IsHistogramMenuOnTop() const
{
    const MenuStateMachine* menus = m_core.GetMenuStateMachine();
    return menus && menus->IsTopStateOfType(MenuStateMachine::kHistogramType);
}

void CoreProjectHost::RebuildVolumeActionMenu()
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->RebuildVolumeActionMenu();
}

bool CoreProjectHost::IsTabletEnabled() const
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet && tablet->GetIsEnabled();
}

int CoreProjectHost::GetTabletTab() const
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet ? tablet->GetTabMode() : -1;
}

void CoreProjectHost::ShowTabletHistogram(const std::vector<glm::vec4>& bins, const glm::vec4& averages, float porosity,
                                    const glm::mat4& channelColours)
{
    if (Tablet* tablet = m_core.GetTablet())
    {
        tablet->UpdateHistogram(bins, channelColours);
        tablet->UpdateAverageIntensity(averages, channelColours);
        tablet->UpdatePorosity(porosity);
    }
}

void CoreProjectHost::ShowTabletColocalization(const glm::vec2& fractions)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->UpdateColocalization(fractions);
}

glm::vec4 CoreProjectHost::GetAccentColour() const
{
    return GUILoader::GetInstance().GetColorVariable("Accent");
}

IProjectSharing* CoreProjectHost::GetSharing()
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return nullptr;
    if (!m_sharing)
        m_sharing = std::make_unique<ClientProjectSharing>(*client);
    return m_sharing.get();
}

StateSync::WorldState* CoreProjectHost::GetWorldState()
{
    return m_core.GetWorldState();
}

bool CoreProjectHost::IsClientActive() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->IsActiveState();
}

int CoreProjectHost::GetClientState() const
{
    return m_shared.GetClientState();
}

int CoreProjectHost::GetClientUserId() const
{
    return m_shared.GetClientUserId();
}

uint32_t CoreProjectHost::GetClientSlots() const
{
    return m_shared.GetClientSlots();
}

ObjectScene* CoreProjectHost::GetObjectScene()
{
    return m_core.GetObjectScene();
}

ILabelTextureFactory* CoreProjectHost::GetLabelTextureFactory()
{
    return m_core.GetLabelTextureFactory();
}

bool CoreProjectHost::GetRoomVisible() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? room->GetRoomVisibilityState() : true;
}

void CoreProjectHost::SetRoomVisible(bool visible)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetRoomVisibleState(visible);
}

BaseProject* CoreProjectHost::GetToolProject()
{
    return m_core.GetCurrentProject();
}

BaseProject* CoreProjectHost::GetMainProject()
{
    return m_core.GetProject();
}

ITextLineSink* CoreProjectHost::GetRoomTextLines()
{
    return m_core.GetRoom() ? &m_roomTextLines : nullptr;
}

VoiceCmd::VoiceCommandManager* CoreProjectHost::GetVoiceCommandManager()
{
    return m_core.GetVoiceCommandManager();
}

TQ::EventManager* CoreProjectHost::GetEventManager()
{
    return m_core.GetEventManager();
}

InputManager* CoreProjectHost::GetInputManager()
{
    return m_core.GetInputManager();
}

bool CoreProjectHost::IsAttachedProjectShown() const
{
    return m_core.GetAttachedProject() != nullptr;
}

void CoreProjectHost::SetupWristMenu(int channels, bool hide)
{
    m_shared.SetupWristMenu(channels, hide);
}

void CoreProjectHost::RequestMenuRefresh()
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->RequestToolRefresh(true);
}

void CoreProjectHost::RefreshChannelColors()
{
    m_shared.RefreshChannelColors();
}

void CoreProjectHost::ShowHudMessage(const std::string& text, int milliseconds)
{
    m_shared.ShowHudMessage(text, milliseconds);
}

CaptureManager* CoreProjectHost::GetCaptureManager()
{
    return m_core.GetCaptureManager();
}

const TQ::Camera* CoreProjectHost::GetSceneCamera() const
{
    return m_core.GetCamera();
}

unsigned CoreProjectHost::GetEyeDepthTexture(bool& multisampled) const
{
    multisampled = false;
    VRSelector* selector = m_core.GetVRSelector();
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    if (!device)
        return 0;
    multisampled = device->IsMultisampled();
    return device->GetEyeDepthTexture(0);
}
