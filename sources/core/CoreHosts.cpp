#include "core/CoreHosts.h"

#include "core/ClearedProjectItems.h"

#include "audio/AudioScene.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "inworld/Tablet.h"
#include "inworld/DroneCamera.h"
#include "core/NarrationSlot.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "core/KeyFrameSlot.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inputmanager/InputManager.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/EmptyMenuState.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/VoiceMenuReceiver.h"
#include "menustates/ProjectViewState.h"
#include "menustates/ColorSwitchMenuState.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "menustates/transferfunction/TransferFunctionMenuState.h"
#include "menustates/config/ConfigMenuState.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "menustates/help/HelpMenuState.h"
#include "datalibraries/VolumeLibrary.h"
#include "multiplayer/MultiplayerClient.h"
#include "presentations/player/PresentationManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "room/RoomSharedSettings.h"
#include "foundation/meshset/MeshSet.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfbo.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "voicecommands/VoiceCommandManager.h"
#include "vrselector/VRSelector.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <json/json.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>

namespace
{
constexpr uint8_t kEmptyMenuType = 0;
constexpr uint8_t kColorSwitchMenuType = 4;
constexpr uint8_t kTransferFunctionMenuType = 5;
// The shared state's list of avatar model addresses, one per user slot.
constexpr int kUserAvatarUrlSlot = 26;

// Whether a user's avatar model is in place. Avatar models are not loaded in this
// build, so none is still on its way.
bool HasUserAvatar(int /*user*/)
{
    return true;
}

// What a card records of one open project.
void DescribeProject(BaseProject& project, ICardCaptureSource::ProjectView& view)
{
    view.name = project.GetProjectName();
    if (const ITransformation* transformation = project.GetTransformation())
    {
        view.translation = transformation->GetTranslation();
        view.rotation = glm::quat_cast(glm::mat3(transformation->GetRotation()));
        view.scale = transformation->GetScale();
    }
    const VoxelProject* voxel = project.ToVoxelProject();
    view.isVoxelProject = voxel != nullptr;
    if (!voxel)
        return;
    view.currentFrame = voxel->GetCurrentFrameId();
    if (const RenderSchemes* schemes = voxel->GetRenderSchemes())
        view.renderSettings = Json::writeString(Json::StreamWriterBuilder(), schemes->Serialize());
}
} // namespace

CoreHosts::CoreHosts(Core& core)
    : m_core(core), m_roomTextLines(core), m_menuDisplay([&core] { return core.GetVirtualDisplay(); }),
      m_narrationDisplay([&core] { return core.GetSecondVirtualDisplay(); }), m_menuVolumeProject(core),
      m_mainMenuHost(core), m_mainMenuVolumeProject(core, MenuVolumeProject::Which::Main),
      m_attachedMenuVolumeProject(core, MenuVolumeProject::Which::Attached)
{
}

CoreHosts::~CoreHosts() = default;

glm::vec3 CoreHosts::GetHeadPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetHeadPosition() : glm::vec3(0.0f);
}

glm::mat4 CoreHosts::GetWorldMatrix() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetWorldMatrix() : glm::mat4(1.0f);
}

bool CoreHosts::HasCurrentProject() const
{
    return m_core.GetCurrentProject() != nullptr;
}

TQ::EventManager* CoreHosts::GetEventManager()
{
    return m_core.GetEventManager();
}

void CoreHosts::AddInputListener(const void* owner, int code, int mask, InputCallback callback)
{
    if (InputManager* input = m_core.GetInputManager())
        input->AddListener(code, mask, std::move(callback), owner);
}

void CoreHosts::SetInputListenersEnabled(const void* owner, bool enabled)
{
    if (InputManager* input = m_core.GetInputManager())
        input->SetOwnerEnabled(owner, enabled);
}

void CoreHosts::RemoveInputListeners(const void* owner)
{
    if (InputManager* input = m_core.GetInputManager())
        input->RemoveOwner(owner);
}

bool CoreHosts::IsDemoMode() const
{
    return ConfigManager::GetBoolVariable("demoMode");
}

std::unique_ptr<MenuState> CoreHosts::CreateMenuState(uint8_t type, MenuStateMachine& machine)
{
    switch (type)
    {
    case kEmptyMenuType:
        return std::make_unique<EmptyMenuState>(&machine);
    case MainMenuState::kType:
        return std::make_unique<MainMenuState>(&machine, m_mainMenuHost);
    case MenuStateMachine::kProjectViewType:
        return std::make_unique<ProjectViewState>(&machine);
    case kColorSwitchMenuType:
        return std::make_unique<ColorSwitchMenuState>(&machine);
    case kTransferFunctionMenuType:
        return std::make_unique<TransferFunctionMenuState>(&machine);
    case MenuStateMachine::kConfigType:
        return std::make_unique<ConfigMenuState>(&machine, m_core.GetAudioScene(), &m_settingsHost);
    case MenuStateMachine::kVolumeActionType:
        return std::make_unique<DenseVoxelActionMenuState>(&machine);
    case HelpMenuState::kType:
        return std::make_unique<HelpMenuState>(&machine, m_trainingPresentations);
    default:
        return nullptr;
    }
}

void CoreHosts::CreateCurrentProject()
{
    auto* project = new VoxelProject(this, false);
    project->Init();
    // Opening the project hands its store to the key frames.
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        project->SetManager(ProjectManagerSlot::KeyFrame, std::make_shared<KeyFrameSlot>(keyFrames));
    project->SetManager(ProjectManagerSlot::Narration, std::make_shared<NarrationSlot>(m_core.GetNarrationPlayer()));
    m_core.SetProject(project);
    project->ResetFrameHz();
}

void CoreHosts::CloseProjects()
{
    m_core.CloseProjects();
}

void CoreHosts::LoadPreviousFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadPreviousFrame();
}

void CoreHosts::LoadNextFrame()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->LoadNextFrame();
}

glm::mat4 CoreHosts::GetProjectTransformation() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    return transformation ? transformation->GetTransform() : glm::mat4(1.0f);
}

void CoreHosts::SetProjectTransformation(const glm::mat4& matrix)
{
    VoxelProject* project = m_core.GetCurrentProject();
    if (ITransformation* transformation = project ? project->GetTransformation() : nullptr)
        transformation->SetTransform(matrix);
}

void CoreHosts::PushVoiceState(int state)
{
    if (VoiceCmd::VoiceCommandManager* voice = m_core.GetVoiceCommandManager())
        voice->PushState(state);
}

void CoreHosts::PopVoiceState()
{
    if (VoiceCmd::VoiceCommandManager* voice = m_core.GetVoiceCommandManager())
        voice->PopState();
}

IRestoredProject* CoreHosts::GetCurrentProject()
{
    // The restore works on the main project, which the project view state has just made.
    BaseProject* project = m_core.GetProject();
    if (!project)
        return nullptr;
    m_restoredCurrent.Bind(project);
    return &m_restoredCurrent;
}

IRestoredProject* CoreHosts::CreateAttachedProject()
{
    auto* project = new VoxelProject(this, true);
    project->Init();
    project->SetIsCurrent(false);
    project->SetIsBound(true);
    project->SetManager(ProjectManagerSlot::Narration, std::make_shared<NarrationSlot>(m_core.GetNarrationPlayer()));
    m_core.SetAttachedProject(project);
    project->ResetFrameHz();
    m_restoredAttached.Bind(project);
    return &m_restoredAttached;
}

float CoreHosts::GetWorldRotation() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetRotation() : 0.0f;
}

void CoreHosts::SetWorldRotation(float radians)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetRotation(radians);
}

glm::vec3 CoreHosts::GetWorldPosition() const
{
    const TQ::VRWorldTransform* world = m_core.GetVRWorldTransform();
    return world ? world->GetPosition() : glm::vec3(0.0f);
}

void CoreHosts::SetWorldPosition(const glm::vec3& position)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->SetPosition(position);
}

void CoreHosts::StartWorldTransition(const glm::vec3& position)
{
    if (TQ::VRWorldTransform* world = m_core.GetVRWorldTransform())
        world->StartTransition(position);
}

void CoreHosts::SetCameraDirection(const glm::vec3& direction)
{
    if (TQ::Camera* camera = m_core.GetCamera())
        camera->SetDirection(direction);
}

void CoreHosts::SetWorldStateChanged()
{
    if (StateSync::WorldState* state = m_core.GetWorldState())
        state->m_hasChanged = true;
}

bool CoreHosts::GetCurrentProject(ProjectView& view) const
{
    BaseProject* project = m_core.GetProject();
    if (!project)
        return false;
    DescribeProject(*project, view);
    return true;
}

bool CoreHosts::GetAttachedProject(ProjectView& view) const
{
    VoxelProject* project = m_core.GetAttachedProject();
    if (!project)
        return false;
    DescribeProject(*project, view);
    return true;
}

bool CoreHosts::ShouldReportUnavailableStore() const
{
    // Only a host-embedded window tells the user; with no headset selector here
    // nothing binds a headset on its own.
    return ConfigManager::GetBoolVariable("childWindow");
}

GeometryRenderer* CoreHosts::GetGeometryRenderer()
{
    return m_core.GetGeometryRenderer();
}

VolumeLibrary* CoreHosts::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}

ObjectScene* CoreHosts::GetObjectScene()
{
    return m_core.GetObjectScene();
}

BaseProject* CoreHosts::GetToolProject()
{
    return m_core.GetCurrentProject();
}

BaseProject* CoreHosts::GetMainProject()
{
    return m_core.GetProject();
}

VoiceCmd::VoiceCommandManager* CoreHosts::GetVoiceCommandManager()
{
    return m_core.GetVoiceCommandManager();
}

InputManager* CoreHosts::GetInputManager()
{
    return m_core.GetInputManager();
}

bool CoreHosts::ShouldUseVirtualDisplay() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

VoxelProject* CoreHosts::GetCurrentVoxelProject() const
{
    return BaseProject::ToVoxelProject(m_core.GetProject());
}

VoxelProject* CoreHosts::GetAttachedVoxelProject() const
{
    return m_core.GetAttachedProject();
}

void CoreHosts::ResetProjectSelection()
{
    m_core.ResetProjectSelection();
}

CardManager* CoreHosts::GetCardManager()
{
    return m_core.GetCardManager();
}

glm::mat4 CoreHosts::GetFirstUserHeadTransform() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    const char* bytes = state ? state->GetGlobalBytes() : nullptr;
    if (!bytes)
        return glm::mat4(0.0f);
    float values[16];
    std::memcpy(values, bytes + offsetof(StateSync::GlobalState, headTransforms), sizeof(values));
    return glm::make_mat4(values);
}

void CoreHosts::SetForceHighResData(bool on)
{
    VoxelProject* projects[] = {BaseProject::ToVoxelProject(m_core.GetProject()), m_core.GetAttachedProject()};
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    for (VoxelProject* project : projects)
    {
        if (!project)
            continue;
        project->GetOctree().SetForceHighRes(on);
        project->GetOctree().Update();
        // The render's stride and foveation for the photo.
        if (!keyFrames)
            continue;
        const bool attached = project == m_core.GetAttachedProject();
        if (on)
            keyFrames->SaveStrideAndFoveation(attached);
        else
            keyFrames->RecoverStrideAndFoveation(attached);
    }
}

bool CoreHosts::HasSurfacesToLoad() const
{
    const VoxelProject* projects[] = {BaseProject::ToVoxelProject(m_core.GetProject()), m_core.GetAttachedProject()};
    for (const VoxelProject* project : projects)
    {
        const std::shared_ptr<MeshSet> meshes = project ? project->GetMeshSetPtr() : nullptr;
        if (meshes && !meshes->GetMeshNameList().empty())
            return true;
    }
    return false;
}

bool CoreHosts::IsFirstUserAvatarReady() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    if (!state)
        return true;
    std::vector<std::string> urls;
    try
    {
        state->m_dynamicState.GetEntry(kUserAvatarUrlSlot, urls);
    }
    catch (const std::exception&)
    {
        // A list that cannot be read names no model to wait for.
        return true;
    }
    return urls.empty() || urls[0].empty() || HasUserAvatar(0);
}

const TQ::VRWorldTransform* CoreHosts::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

void CoreHosts::ResetVirtualDisplayPosition()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->ResetPosition();
}

void CoreHosts::HideVirtualDisplayView(int view)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, false);
}

void CoreHosts::ShowVirtualDisplayView(int view)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, true);
}

void CoreHosts::SetVirtualDisplayScreenRect(int x, int y, int width, int height)
{
    // The display keeps the four numbers for the host, in their order.
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetScreenSize(TQ::ScreenBufferSizes{x, y, width, height});
}

void CoreHosts::SetVirtualDisplayEnabled(bool enabled)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetEnabled(enabled);
}

bool CoreHosts::IsVirtualDisplayViewVisible(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->IsViewVisible(view);
}

bool CoreHosts::IsVirtualDisplayViewLocked(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->IsViewLocked(view);
}

bool CoreHosts::IsVirtualDisplayLocationLocked() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->GetIsLocationLocked();
}

bool CoreHosts::IsToolListPrimary() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->GetIsToolListPrimary();
}

glm::ivec2 CoreHosts::GetVirtualDisplaySurfaceSize(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    const FBO* target = display ? display->GetFrameBuffer(view) : nullptr;
    return target ? target->GetSize() : glm::ivec2(0, 0);
}

float CoreHosts::GetVirtualDisplayPixelDensity() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display ? static_cast<float>(display->GetDPI().x) : 72.0f;
}

void CoreHosts::SetToolListDropdownReset(std::function<void()> reset)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetToolListDropdownReset(std::move(reset));
}

void CoreHosts::SetNarrationDisplayViewVisible(int view, bool visible)
{
    if (VirtualDisplay* display = m_core.GetSecondVirtualDisplay())
        display->SetViewVisible(view, visible);
}

void CoreHosts::SetNarrationToolListPrimary(bool primary)
{
    if (VirtualDisplay* display = m_core.GetSecondVirtualDisplay())
        display->SetToolListPrimary(primary);
}

void CoreHosts::HideMenuView()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
    {
        display->SetViewVisible(VirtualDisplayViews::kMainScreen, false);
        display->ResetPosition(true);
    }
}

TQ::EventManager* CoreHosts::GetDisplayEventManager() const
{
    return m_core.GetEventManager();
}

const TQ::Camera* CoreHosts::GetDisplayCamera() const
{
    return m_core.GetCamera();
}

const TQ::VRWorldTransform* CoreHosts::GetDisplayWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

bool CoreHosts::IsKeyFrameCapturing() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetIsCapturing();
}

int CoreHosts::GetKeyFrameTime() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames ? keyFrames->GetTime() : 0;
}

int CoreHosts::GetKeyFrameEndTime() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames ? keyFrames->GetEndTime() : 0;
}

// A project's time point moves the time line, unless the time line drives itself.
void CoreHosts::SetKeyFrameTime(int milliseconds)
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames || keyFrames->GetPlayIntroSequence() || keyFrames->GetPlayKeyFrameSequence() ||
        keyFrames->GetIsCapturing())
        return;
    keyFrames->SetTime(milliseconds, false);
    keyFrames->SetAreMenusDirty(true);
}

// The world-state key frame at the current time records the shared state anew.
void CoreHosts::RefreshWorldStateKeyFrame()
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

void CoreHosts::StopIntroSequence()
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetPlayIntroSequence(false);
}

bool CoreHosts::GetIsDroneEnabled() const
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone && drone->GetIsDroneEnabled();
}

std::shared_ptr<CaptureReciever> CoreHosts::GetDroneCaptureReceiver()
{
    const DroneCamera* drone = m_core.GetDroneCamera();
    return drone ? drone->GetCaptureReceiver() : nullptr;
}

bool CoreHosts::GetIsKeyFrameCapturing() const
{
    return IsKeyFrameCapturing();
}

void CoreHosts::SetIsKeyFrameCapturing(bool capturing)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetIsCapturing(capturing);
}

bool CoreHosts::GetShouldStartKeyFrameCapture() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetShouldStartCapture();
}

void CoreHosts::SetShouldStartKeyFrameCapture(bool start)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetShouldStartCapture(start);
}

void CoreHosts::SetKeyFrameMenusDirty(bool first, bool second)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetAreMenusDirty(first, second);
}

void CoreHosts::SetKeyFrameCaptureTime(int32_t milliseconds, bool apply)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetTime(milliseconds, apply);
}

int CoreHosts::GetQuickSelectSlot(bool hand) const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetActiveSlot(hand) : IMenuHost::GetQuickSelectSlot(hand);
}

void CoreHosts::RefreshRestrictedTools()
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->RefreshRestrictedTools();
}

std::vector<std::string> CoreHosts::GetRestrictedTools() const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetRestrictedTools() : std::vector<std::string>{};
}

std::string CoreHosts::GetActiveToolName(bool hand) const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetActiveToolName(hand) : std::string();
}

TQ::EventReceiverBase* CoreHosts::GetToolMenuReceiver(bool hand, const std::string& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetToolMenuReceiver(hand, tool) : nullptr;
}

bool CoreHosts::GetRoomVisible() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? room->GetRoomVisibilityState() : true;
}

void CoreHosts::SetRoomVisible(bool visible)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetRoomVisibleState(visible);
}

bool CoreHosts::GetMirrorMode() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && RoomSharedSettings::Read(*state).mirrorMode;
}

ILabelTextureFactory* CoreHosts::GetLabelTextureFactory()
{
    return m_core.GetLabelTextureFactory();
}

void CoreHosts::MoveTransformToFrontOfChair(ITransformation& transformation)
{
    if (RoomManager* room = m_core.GetRoom())
        room->MoveTransformToFrontOfChair(&transformation);
}

ITextLineSink* CoreHosts::GetRoomTextLines()
{
    return m_core.GetRoom() ? &m_roomTextLines : nullptr;
}

namespace
{
// A value of the live world state's fixed record; 0 without a world state.
template <typename T>
T ReadShared(const StateSync::WorldState* state, size_t offset)
{
    T value{};
    if (state && state->GetGlobalBytes())
        std::memcpy(&value, state->GetGlobalBytes() + offset, sizeof(T));
    return value;
}

// A project name of the live world state; empty while its slot holds nothing.
std::string ReadSharedName(const StateSync::WorldState* state, int slot)
{
    std::string name;
    if (!state || state->m_dynamicState.GetSlotLength(slot) == 0)
        return name;
    try
    {
        state->m_dynamicState.GetEntry(slot, name);
    }
    catch (const std::exception&)
    {
        name.clear();
    }
    return name;
}
} // namespace

int CoreHosts::GetClientState() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : 0;
}

int CoreHosts::GetClientUserId() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetUserId() : -1;
}

uint16_t CoreHosts::GetSharedNarrationMenuState() const
{
    return ReadShared<uint16_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, narrationMenuState));
}

uint32_t CoreHosts::GetSharedAreMenusOpen() const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, menusOpen));
}

void CoreHosts::UpdateNarrationMenuState(uint16_t value)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateNarrationMenuState(value);
}

void CoreHosts::UpdateAreMenusOpen(uint32_t mask, bool open)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAreMenusOpen(mask, open);
}

std::string CoreHosts::GetSharedOpenedProject() const
{
    return ReadSharedName(m_core.GetWorldState(), 0);
}

std::string CoreHosts::GetSharedAttachedProject() const
{
    return ReadSharedName(m_core.GetWorldState(), 1);
}

void CoreHosts::UpdateOpenedProject(const std::string& name)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateOpenedProject(name);
}

void CoreHosts::UpdateAttachedProject(const std::string& name)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAttachedProject(name);
}

bool CoreHosts::IsMultiplayerConnected() const
{
    return GetClientState() == MultiplayerClient::Connected;
}

void CoreHosts::RebuildVolumeActionMenu()
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->RebuildVolumeActionMenu();
}

bool CoreHosts::IsHistogramMenuOnTop() const
{
    const MenuStateMachine* menus = m_core.GetMenuStateMachine();
    return menus && menus->IsTopStateOfType(MenuStateMachine::kHistogramType);
}

bool CoreHosts::IsTabletEnabled() const
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet && tablet->GetIsEnabled();
}

int CoreHosts::GetTabletTab() const
{
    const Tablet* tablet = m_core.GetTablet();
    return tablet ? tablet->GetTabMode() : -1;
}

void CoreHosts::ShowTabletHistogram(const std::vector<glm::vec4>& bins, const glm::vec4& averages, float porosity,
                                    const glm::mat4& channelColours)
{
    if (Tablet* tablet = m_core.GetTablet())
    {
        tablet->UpdateHistogram(bins, channelColours);
        tablet->UpdateAverageIntensity(averages, channelColours);
        tablet->UpdatePorosity(porosity);
    }
}

void CoreHosts::ShowTabletColocalization(const glm::vec2& fractions)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->UpdateColocalization(fractions);
}

bool CoreHosts::IsClientActive() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->IsActiveState();
}

IProjectSharing* CoreHosts::GetSharing()
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return nullptr;
    if (!m_sharing)
        m_sharing = std::make_unique<ClientProjectSharing>(*client);
    return m_sharing.get();
}

StateSync::WorldState* CoreHosts::GetWorldState()
{
    return m_core.GetWorldState();
}

int CoreHosts::GetNarrationState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetState() : 0;
}

bool CoreHosts::GetNarrationRestoringState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player && player->GetIsRestoringState();
}

void CoreHosts::SetNarrationRestoringState(bool restoring)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->SetIsRestoringState(restoring);
}

int CoreHosts::GetNarrationPlayerState() const
{
    return GetNarrationState();
}

bool CoreHosts::HasWorldStateChanged() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && state->m_hasChanged;
}

bool CoreHosts::GetSharedCutMeshes() const
{
    return ReadShared<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, cutMeshes)) != 0;
}

float CoreHosts::GetSharedMeshCutDistance() const
{
    return ReadShared<float>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, meshCutDistance));
}

bool CoreHosts::IsNarrationPlaying() const
{
    return GetNarrationState() == NarrationPlayer::Playing;
}

bool CoreHosts::MayResetCamera() const
{
    const int state = GetNarrationState();
    const bool holds = state == NarrationPlayer::Recording || state == NarrationPlayer::Playing ||
                       state == NarrationPlayer::Paused || GetNarrationRestoringState();
    return !holds;
}

int CoreHosts::GetNarrationPlaybackState() const
{
    return GetNarrationState();
}

double CoreHosts::GetNarrationElapsedSeconds() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetElapsedSeconds() : 0.0;
}

bool CoreHosts::GetHasAppliedViewerPosition() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return !player || player->GetHasAppliedViewerPosition();
}

void CoreHosts::AdvanceNarration(float dt)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->Update(dt);
}

bool CoreHosts::IsAttachedProjectShown() const
{
    return m_core.GetAttachedProject() != nullptr;
}

void CoreHosts::ShowHudMessage(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds);
}

CaptureManager* CoreHosts::GetCaptureManager()
{
    return m_core.GetCaptureManager();
}

const TQ::Camera* CoreHosts::GetSceneCamera() const
{
    return m_core.GetCamera();
}

unsigned CoreHosts::GetEyeDepthTexture(bool& multisampled) const
{
    multisampled = false;
    VRSelector* selector = m_core.GetVRSelector();
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    if (!device)
        return 0;
    multisampled = device->IsMultisampled();
    return device->GetEyeDepthTexture(0);
}

float CoreHosts::GetUserGain(int user) const
{
    const AudioScene* audio = m_core.GetAudioScene();
    return audio ? audio->GetUserGain(user) : 1.0f;
}

void CoreHosts::SetVirtualDisplayPromptHeight(float height)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetPromptHeight(height);
}

uint32_t CoreHosts::GetSharedMenuPanelVisibility() const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, menuPanelVisibility));
}

void CoreHosts::UpdateMenuPanelVisibility(uint32_t mask)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateMenuPanelVisibility(mask);
}

glm::mat4 CoreHosts::GetSharedNarrationMenuTransform() const
{
    if (!m_core.GetWorldState() || !m_core.GetWorldState()->GetGlobalBytes())
        return glm::mat4(1.0f);
    return glm::make_mat4(
        ReadShared<std::array<float, 16>>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, narrationMenuTransform))
            .data());
}

void CoreHosts::UpdateNarrationMenuTransform(const glm::mat4& transform)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateNarrationMenuTransform(transform);
}

int CoreHosts::GetSharedRecordVersion() const
{
    return ReadShared<int32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, recordVersion));
}

glm::mat4 CoreHosts::GetSharedHandTransform(int user, int index) const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    if (!state || !state->GetGlobalBytes() || user < 0 || user >= static_cast<int>(StateSync::kUserSlots))
        return glm::mat4(1.0f);
    const size_t field = index == 0 ? offsetof(StateSync::GlobalState, firstHandTransforms)
                                    : offsetof(StateSync::GlobalState, secondHandTransforms);
    const size_t offset = field + static_cast<size_t>(user) * 16 * sizeof(float);
    return glm::make_mat4(ReadShared<std::array<float, 16>>(state, offset).data());
}

std::vector<std::string> CoreHosts::GetSharedToolNames(bool hand) const
{
    std::vector<std::string> names;
    const StateSync::WorldState* state = m_core.GetWorldState();
    const int slot = hand ? 5 : 4;
    if (!state || state->m_dynamicState.GetSlotLength(slot) == 0)
        return names;
    try
    {
        state->m_dynamicState.GetEntry(slot, names);
    }
    catch (const std::exception&)
    {
        names.clear();
    }
    return names;
}

void CoreHosts::DrawLine(const glm::vec3& from, const glm::vec3& to, float size, const glm::ivec3& rgb)
{
    GeometryRenderer* geometry = m_core.GetGeometryRenderer();
    if (!geometry)
        return;
    geometry->AddOpaqueVertex(from, size, rgb);
    geometry->AddOpaqueVertex(to, size, rgb);
    geometry->CommitLines();
}

void CoreHosts::ShowCaptureMessage(const std::string& text, float seconds)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->ShowMessage(text, seconds);
}

IMenuVolumeProject* CoreHosts::GetMenuVolumeProject()
{
    return m_core.GetCurrentProject() ? &m_menuVolumeProject : nullptr;
}

bool CoreHosts::HasAttachedProject() const
{
    return m_core.GetAttachedProject() != nullptr;
}

bool CoreHosts::IsAttachedProjectCurrent() const
{
    return m_core.GetAttachedProject() && m_core.GetCurrentProject() == m_core.GetAttachedProject();
}

std::string CoreHosts::GetProjectThumbnailText(bool attached) const
{
    const VoxelProject* project = attached ? m_core.GetAttachedProject() : m_core.GetCurrentProject();
    const VolumeLibrary* library = m_core.GetVolumeLibrary();
    if (!project || !library)
        return {};
    return library->GetEntry(project->GetProjectName()).thumbnail;
}

bool CoreHosts::AreKeyFramesActive() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetAreKeyFramesActive();
}

std::pair<int32_t, int32_t> CoreHosts::GetWorldStateKeyFrameSpan() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames)
        return {-1, -1};
    const KeyFrameSpan span = keyFrames->GetKeyFrameTime(1);
    return {span.start, span.hold};
}

void CoreHosts::RecordWorldStateKeyFrame(int32_t start, int32_t hold)
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(1) : nullptr)
        track->AddKeyFrameWithState(start, hold, false);
}

void CoreHosts::UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateTransferFunctionColors(colors);
}

void CoreHosts::UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateTransferFunctionOpacity(opacities);
}

void CoreHosts::HideVirtualDisplayCursor(int controller)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->HideCursor(controller);
}

FBO* CoreHosts::GetVirtualDisplayFrameBuffer(int view)
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display ? display->GetFrameBuffer(view) : nullptr;
}

bool CoreHosts::FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain && toolchain->FindMenuTool(hand, name, initialised, tool);
}

bool CoreHosts::SetMenuTool(bool hand, const std::string& name, MenuTool& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain && toolchain->SetMenuTool(hand, name, tool);
}

void CoreHosts::SelectMenuToolSlot(bool hand, int slot)
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->SelectMenuToolSlot(hand, slot);
}

void CoreHosts::CycleMenuToolSlot(bool hand)
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->CycleMenuToolSlot(hand);
}

std::vector<std::string> CoreHosts::ListMenuTools() const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->ListMenuTools() : std::vector<std::string>();
}

void CoreHosts::GrabMenuHandle(int controller)
{
    VirtualDisplay* display = m_core.GetVirtualDisplay();
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    if (display && toolchain)
        toolchain->GrabObject(controller == 0, display->GetHandleObject());
}

void CoreHosts::SetMenuHandleDragged(bool dragged)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetIsHandleObjectDragged(dragged);
}

void CoreHosts::TransitionToolMenu(bool hand, bool open, int slot)
{
    VirtualDisplay* display = m_core.GetVirtualDisplay();
    if (!display)
        return;
    if (hand)
        display->TransitionRightToolMenu(open ? 1 : 0, slot);
    else
        display->TransitionLeftToolMenu(open ? 1 : 0, slot);
}

void CoreHosts::SetToolListPrimary(bool primary)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetToolListPrimary(primary);
}

void CoreHosts::SetVirtualDisplayViewLocked(int view, bool locked)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewLocked(view, locked);
}

void CoreHosts::SetVirtualDisplayLocationLocked(bool locked)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetIsLocationLocked(locked);
}

void CoreHosts::PauseNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->PausePlaying();
}

void CoreHosts::ResumeNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->ResumePlaying();
}

void CoreHosts::StopNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

int CoreHosts::GetPresentationState() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetState() : PresentationManager::Stopped;
}

void CoreHosts::PlayNextPresentationItem()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->PlayNextPresentationItem();
}

void CoreHosts::PlayPreviousPresentationItem()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->PlayPreviousPresentationItem();
}

void CoreHosts::StopPresentation()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(false);
}

int CoreHosts::GetPresentationPlaybackState() const
{
    return GetPresentationState();
}

float CoreHosts::GetPresentationElapsedSeconds() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetElapsedSeconds() : 0.0f;
}

void CoreHosts::SetUserGain(int user, float gain)
{
    if (AudioScene* audio = m_core.GetAudioScene())
        audio->SetUserGain(user, gain);
}

void CoreHosts::SaveProjectSettings()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SaveSettings();
    if (VoxelProject* attached = m_core.GetAttachedProject())
        attached->SaveSettings();
}

void CoreHosts::ClearCaptureReceiver()
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
    {
        capture->SetReciever(nullptr);
        capture->SetIsThumbnailCapture(false);
    }
}

void CoreHosts::PublishNoProject()
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return;
    // A line feed is the name of no project.
    client->UpdateOpenedProject("\n");
    client->UpdateAttachedProject("\n");
    client->UpdateShaderUniforms("");
    client->UpdateAttachedShaderUniforms("");
    client->UpdateShaderVariant(-1);
    client->UpdateAttachedShaderVariant(-1);
    client->UpdateColorMatrix(glm::ivec4(-1));
    client->UpdateAttachedColorMatrix(glm::ivec4(-1));
    client->UpdateColorPalette(-1);
    client->UpdateNewColorPalette("");
    client->UpdateAttachedColorPalette(-1);
    client->UpdateNewAttachedColorPalette("");
}

void CoreHosts::StopProjectPlayback()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetPlayState(false, true);
}

void CoreHosts::ReapplyTools(int channels)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->ReapplyTools(channels);
}

IMenuVolumeProject* CoreHosts::GetMainMenuVolumeProject()
{
    return m_mainMenuVolumeProject.GetProject() ? &m_mainMenuVolumeProject : nullptr;
}

IMenuVolumeProject* CoreHosts::GetAttachedMenuVolumeProject()
{
    return m_attachedMenuVolumeProject.GetProject() ? &m_attachedMenuVolumeProject : nullptr;
}

void CoreHosts::HideWristMenu()
{
    SetupWristMenu(0, false);
}

void CoreHosts::SetupWristMenu(int channels, bool hide)
{
    if (MenuStateMachine* menus = m_core.GetMenuStateMachine())
        menus->SetupWristMenu(channels, hide);
}

void CoreHosts::RefreshChannelColors()
{
    MenuStateMachine* menus = m_core.GetMenuStateMachine();
    if (VoiceMenuReceiver* receiver = menus ? menus->GetVoiceMenuReceiver() : nullptr)
        receiver->RefreshChannelColors();
}

uint32_t CoreHosts::GetSharedRadialMenusOpen(bool right) const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), right
                                                            ? offsetof(StateSync::GlobalState, rightRadialMenusOpen)
                                                            : offsetof(StateSync::GlobalState, leftRadialMenusOpen));
}

int CoreHosts::GetSharedRadialMenuSelection(int user, bool right) const
{
    if (user < 0 || user >= static_cast<int>(StateSync::kUserSlots))
        return 0;
    const size_t field = right ? offsetof(StateSync::GlobalState, rightRadialMenuSelection)
                               : offsetof(StateSync::GlobalState, leftRadialMenuSelection);
    return ReadShared<uint8_t>(m_core.GetWorldState(), field + static_cast<size_t>(user));
}

uint32_t CoreHosts::GetClientSlots() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetClientSlots() : 0;
}

void CoreHosts::UpdateShaderVariant(bool attached, int variant)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
    {
        if (attached)
            client->UpdateAttachedShaderVariant(variant);
        else
            client->UpdateShaderVariant(variant);
    }
}

void CoreHosts::UpdateShaderRenderID(bool attached, int render)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
    {
        if (attached)
            client->UpdateAttachedShaderRenderID(render);
        else
            client->UpdateShaderRenderID(render);
    }
}

void CoreHosts::UpdateColorPalette(bool attached, const std::string& name)
{
    MultiplayerClient* client = m_core.GetMultiplayerClient();
    if (!client)
        return;
    // The raster is the current project's, whichever project named the palette.
    VoxelProject* current = m_core.GetCurrentProject();
    const RenderSchemes* schemes = current ? current->GetRenderSchemes() : nullptr;
    if (attached)
    {
        client->UpdateNewAttachedColorPalette(name);
        if (schemes)
            client->UpdateAttachedRasterPalette(schemes->GetRaster());
    }
    else
    {
        client->UpdateNewColorPalette(name);
        if (schemes)
            client->UpdateRasterPalette(schemes->GetRaster());
    }
}

void CoreHosts::UpdateShowHideMasks(int32_t flags)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateShowHideMasks(flags);
}

void CoreHosts::ClearSharedProjectItems()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        SendClearedProjectItems(*client);
}

void CoreHosts::SetTabletEnabled(bool enabled)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->SetIsEnabled(enabled);
}

void CoreHosts::SetTabletTransform(const glm::mat4& transform)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->SetTransform(transform);
}

glm::mat4 CoreHosts::GetCameraView() const
{
    const TQ::Camera* camera = m_core.GetCamera();
    return camera ? camera->GetView() : glm::mat4(1.0f);
}
