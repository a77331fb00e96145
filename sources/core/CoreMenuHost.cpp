#include "core/CoreMenuHost.h"

#include "audio/AudioScene.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/ClearedProjectItems.h"
#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inputmanager/InputManager.h"
#include "inworld/Tablet.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/ColorSwitchMenuState.h"
#include "menustates/EmptyMenuState.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/ProjectViewState.h"
#include "menustates/config/ConfigMenuState.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "menustates/help/HelpMenuState.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "menustates/transferfunction/TransferFunctionMenuState.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>

namespace
{
constexpr uint8_t kEmptyMenuType = 0;
constexpr uint8_t kColorSwitchMenuType = 4;
constexpr uint8_t kTransferFunctionMenuType = 5;

// A value of the live world state's fixed record; 0 without a world state.
template <typename T>
T ReadShared(const StateSync::WorldState* state, size_t offset)
{
    T value{};
    if (state && state->GetGlobalBytes())
        std::memcpy(&value, state->GetGlobalBytes() + offset, sizeof(T));
    return value;
}
} // namespace

CoreMenuHost::CoreMenuHost(Core& core)
    : m_core(core), m_shared(core), m_menuDisplay([&core] { return core.GetVirtualDisplay(); }),
      m_narrationDisplay([&core] { return core.GetSecondVirtualDisplay(); }), m_menuVolumeProject(core),
      m_mainMenuHost(core), m_mainMenuVolumeProject(core, MenuVolumeProject::Which::Main),
      m_attachedMenuVolumeProject(core, MenuVolumeProject::Which::Attached), m_settingsHost(core),
      m_trainingPresentations(core)
{
}

CoreMenuHost::~CoreMenuHost() = default;

bool CoreMenuHost::HasCurrentProject() const
{
    return m_core.GetCurrentProject() != nullptr;
}

TQ::EventManager* CoreMenuHost::GetEventManager()
{
    return m_core.GetEventManager();
}

void CoreMenuHost::AddInputListener(const void* owner, int code, int mask, InputCallback callback)
{
    if (InputManager* input = m_core.GetInputManager())
        input->AddListener(code, mask, std::move(callback), owner);
}

void CoreMenuHost::SetInputListenersEnabled(const void* owner, bool enabled)
{
    if (InputManager* input = m_core.GetInputManager())
        input->SetOwnerEnabled(owner, enabled);
}

void CoreMenuHost::RemoveInputListeners(const void* owner)
{
    if (InputManager* input = m_core.GetInputManager())
        input->RemoveOwner(owner);
}

bool CoreMenuHost::IsDemoMode() const
{
    return ConfigManager::GetBoolVariable("demoMode");
}

std::unique_ptr<MenuState> CoreMenuHost::CreateMenuState(uint8_t type, MenuStateMachine& machine)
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

int CoreMenuHost::GetClientState() const
{
    return m_shared.GetClientState();
}

int CoreMenuHost::GetClientUserId() const
{
    return m_shared.GetClientUserId();
}

uint16_t CoreMenuHost::GetSharedNarrationMenuState() const
{
    return ReadShared<uint16_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, narrationMenuState));
}

uint32_t CoreMenuHost::GetSharedAreMenusOpen() const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, menusOpen));
}

void CoreMenuHost::UpdateNarrationMenuState(uint16_t value)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateNarrationMenuState(value);
}

void CoreMenuHost::UpdateAreMenusOpen(uint32_t mask, bool open)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAreMenusOpen(mask, open);
}

void CoreMenuHost::ResetVirtualDisplayPosition()
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->ResetPosition();
}

void CoreMenuHost::HideVirtualDisplayView(int view)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, false);
}

void CoreMenuHost::SetVirtualDisplayScreenRect(int x, int y, int width, int height)
{
    // The display keeps the four numbers for the host, in their order.
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetScreenSize(TQ::ScreenBufferSizes{x, y, width, height});
}

void CoreMenuHost::SetVirtualDisplayEnabled(bool enabled)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetEnabled(enabled);
}

bool CoreMenuHost::IsVirtualDisplayViewVisible(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->IsViewVisible(view);
}

void CoreMenuHost::ShowVirtualDisplayView(int view)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, true);
}

bool CoreMenuHost::IsVirtualDisplayViewLocked(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->IsViewLocked(view);
}

bool CoreMenuHost::IsVirtualDisplayLocationLocked() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->GetIsLocationLocked();
}

bool CoreMenuHost::IsToolListPrimary() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display && display->GetIsToolListPrimary();
}

glm::ivec2 CoreMenuHost::GetVirtualDisplaySurfaceSize(int view) const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    const FBO* target = display ? display->GetFrameBuffer(view) : nullptr;
    return target ? target->GetSize() : glm::ivec2(0, 0);
}

float CoreMenuHost::GetVirtualDisplayPixelDensity() const
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display ? static_cast<float>(display->GetDPI().x) : 72.0f;
}

void CoreMenuHost::SetToolListDropdownReset(std::function<void()> reset)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetToolListDropdownReset(std::move(reset));
}

void CoreMenuHost::SetVirtualDisplayPromptHeight(float height)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetPromptHeight(height);
}

void CoreMenuHost::SetNarrationDisplayViewVisible(int view, bool visible)
{
    if (VirtualDisplay* display = m_core.GetSecondVirtualDisplay())
        display->SetViewVisible(view, visible);
}

void CoreMenuHost::SetNarrationToolListPrimary(bool primary)
{
    if (VirtualDisplay* display = m_core.GetSecondVirtualDisplay())
        display->SetToolListPrimary(primary);
}

uint32_t CoreMenuHost::GetSharedMenuPanelVisibility() const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, menuPanelVisibility));
}

void CoreMenuHost::UpdateMenuPanelVisibility(uint32_t mask)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateMenuPanelVisibility(mask);
}

glm::mat4 CoreMenuHost::GetSharedNarrationMenuTransform() const
{
    if (!m_core.GetWorldState() || !m_core.GetWorldState()->GetGlobalBytes())
        return glm::mat4(1.0f);
    return glm::make_mat4(
        ReadShared<std::array<float, 16>>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, narrationMenuTransform))
            .data());
}

void CoreMenuHost::UpdateNarrationMenuTransform(const glm::mat4& transform)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateNarrationMenuTransform(transform);
}

int CoreMenuHost::GetSharedRecordVersion() const
{
    return ReadShared<int32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, recordVersion));
}

glm::mat4 CoreMenuHost::GetSharedHandTransform(int user, int index) const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    if (!state || !state->GetGlobalBytes() || user < 0 || user >= static_cast<int>(StateSync::kUserSlots))
        return glm::mat4(1.0f);
    const size_t field = index == 0 ? offsetof(StateSync::GlobalState, firstHandTransforms)
                                    : offsetof(StateSync::GlobalState, secondHandTransforms);
    const size_t offset = field + static_cast<size_t>(user) * 16 * sizeof(float);
    return glm::make_mat4(ReadShared<std::array<float, 16>>(state, offset).data());
}

std::vector<std::string> CoreMenuHost::GetSharedToolNames(bool hand) const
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

const TQ::VRWorldTransform* CoreMenuHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

bool CoreMenuHost::IsKeyFrameCapturing() const
{
    return m_shared.IsKeyFrameCapturing();
}

void CoreMenuHost::DrawLine(const glm::vec3& from, const glm::vec3& to, float size, const glm::ivec3& rgb)
{
    GeometryRenderer* geometry = m_core.GetGeometryRenderer();
    if (!geometry)
        return;
    geometry->AddOpaqueVertex(from, size, rgb);
    geometry->AddOpaqueVertex(to, size, rgb);
    geometry->CommitLines();
}

int CoreMenuHost::GetNarrationPlayerState() const
{
    return m_shared.GetNarrationState();
}

float CoreMenuHost::GetUserGain(int user) const
{
    const AudioScene* audio = m_core.GetAudioScene();
    return audio ? audio->GetUserGain(user) : 1.0f;
}

IMenuVolumeProject* CoreMenuHost::GetMenuVolumeProject()
{
    return m_core.GetCurrentProject() ? &m_menuVolumeProject : nullptr;
}

IMenuVolumeProject* CoreMenuHost::GetMainMenuVolumeProject()
{
    return m_mainMenuVolumeProject.GetProject() ? &m_mainMenuVolumeProject : nullptr;
}

IMenuVolumeProject* CoreMenuHost::GetAttachedMenuVolumeProject()
{
    return m_attachedMenuVolumeProject.GetProject() ? &m_attachedMenuVolumeProject : nullptr;
}

void CoreMenuHost::ResetProjectSelection()
{
    m_core.ResetProjectSelection();
}

uint32_t CoreMenuHost::GetSharedRadialMenusOpen(bool right) const
{
    return ReadShared<uint32_t>(m_core.GetWorldState(), right
                                                            ? offsetof(StateSync::GlobalState, rightRadialMenusOpen)
                                                            : offsetof(StateSync::GlobalState, leftRadialMenusOpen));
}

int CoreMenuHost::GetSharedRadialMenuSelection(int user, bool right) const
{
    if (user < 0 || user >= static_cast<int>(StateSync::kUserSlots))
        return 0;
    const size_t field = right ? offsetof(StateSync::GlobalState, rightRadialMenuSelection)
                               : offsetof(StateSync::GlobalState, leftRadialMenuSelection);
    return ReadShared<uint8_t>(m_core.GetWorldState(), field + static_cast<size_t>(user));
}

uint32_t CoreMenuHost::GetClientSlots() const
{
    return m_shared.GetClientSlots();
}

bool CoreMenuHost::HasAttachedProject() const
{
    return m_core.GetAttachedProject() != nullptr;
}

bool CoreMenuHost::IsAttachedProjectCurrent() const
{
    return m_core.GetAttachedProject() && m_core.GetCurrentProject() == m_core.GetAttachedProject();
}

std::string CoreMenuHost::GetProjectThumbnailText(bool attached) const
{
    const VoxelProject* project = attached ? m_core.GetAttachedProject() : m_core.GetCurrentProject();
    const VolumeLibrary* library = m_core.GetVolumeLibrary();
    if (!project || !library)
        return {};
    return library->GetEntry(project->GetProjectName()).thumbnail;
}

bool CoreMenuHost::AreKeyFramesActive() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    return keyFrames && keyFrames->GetAreKeyFramesActive();
}

std::pair<int32_t, int32_t> CoreMenuHost::GetWorldStateKeyFrameSpan() const
{
    const KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (!keyFrames)
        return {-1, -1};
    const KeyFrameSpan span = keyFrames->GetKeyFrameTime(1);
    return {span.start, span.hold};
}

void CoreMenuHost::RecordWorldStateKeyFrame(int32_t start, int32_t hold)
{
    KeyFrameManager* keyFrames = m_core.GetKeyFrameManager();
    if (const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(1) : nullptr)
        track->AddKeyFrameWithState(start, hold, false);
}

void CoreMenuHost::UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateTransferFunctionColors(colors);
}

void CoreMenuHost::UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateTransferFunctionOpacity(opacities);
}

void CoreMenuHost::HideVirtualDisplayCursor(int controller)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->HideCursor(controller);
}

FBO* CoreMenuHost::GetVirtualDisplayFrameBuffer(int view)
{
    const VirtualDisplay* display = m_core.GetVirtualDisplay();
    return display ? display->GetFrameBuffer(view) : nullptr;
}

int CoreMenuHost::GetQuickSelectSlot(bool hand) const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetActiveSlot(hand) : IMenuHost::GetQuickSelectSlot(hand);
}

void CoreMenuHost::RefreshRestrictedTools()
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->RefreshRestrictedTools();
}

std::vector<std::string> CoreMenuHost::GetRestrictedTools() const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetRestrictedTools() : std::vector<std::string>{};
}

std::string CoreMenuHost::GetActiveToolName(bool hand) const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetActiveToolName(hand) : std::string();
}

TQ::EventReceiverBase* CoreMenuHost::GetToolMenuReceiver(bool hand, const std::string& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->GetToolMenuReceiver(hand, tool) : nullptr;
}

bool CoreMenuHost::FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain && toolchain->FindMenuTool(hand, name, initialised, tool);
}

bool CoreMenuHost::SetMenuTool(bool hand, const std::string& name, MenuTool& tool)
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain && toolchain->SetMenuTool(hand, name, tool);
}

void CoreMenuHost::SelectMenuToolSlot(bool hand, int slot)
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->SelectMenuToolSlot(hand, slot);
}

void CoreMenuHost::CycleMenuToolSlot(bool hand)
{
    if (const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock())
        toolchain->CycleMenuToolSlot(hand);
}

std::vector<std::string> CoreMenuHost::ListMenuTools() const
{
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    return toolchain ? toolchain->ListMenuTools() : std::vector<std::string>();
}

void CoreMenuHost::GrabMenuHandle(int controller)
{
    VirtualDisplay* display = m_core.GetVirtualDisplay();
    const std::shared_ptr<IHostToolchain> toolchain = m_toolchain.lock();
    if (display && toolchain)
        toolchain->GrabObject(controller == 0, display->GetHandleObject());
}

void CoreMenuHost::SetMenuHandleDragged(bool dragged)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetIsHandleObjectDragged(dragged);
}

void CoreMenuHost::TransitionToolMenu(bool hand, bool open, int slot)
{
    VirtualDisplay* display = m_core.GetVirtualDisplay();
    if (!display)
        return;
    if (hand)
        display->TransitionRightToolMenu(open ? 1 : 0, slot);
    else
        display->TransitionLeftToolMenu(open ? 1 : 0, slot);
}

void CoreMenuHost::SetToolListPrimary(bool primary)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetToolListPrimary(primary);
}

void CoreMenuHost::SetVirtualDisplayViewLocked(int view, bool locked)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewLocked(view, locked);
}

void CoreMenuHost::SetVirtualDisplayLocationLocked(bool locked)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetIsLocationLocked(locked);
}

void CoreMenuHost::PauseNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->PausePlaying();
}

void CoreMenuHost::ResumeNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->ResumePlaying();
}

void CoreMenuHost::StopNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

int CoreMenuHost::GetPresentationState() const
{
    return m_shared.GetPresentationState();
}

void CoreMenuHost::PlayNextPresentationItem()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->PlayNextPresentationItem();
}

void CoreMenuHost::PlayPreviousPresentationItem()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->PlayPreviousPresentationItem();
}

void CoreMenuHost::StopPresentation()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(false);
}

void CoreMenuHost::SetUserGain(int user, float gain)
{
    if (AudioScene* audio = m_core.GetAudioScene())
        audio->SetUserGain(user, gain);
}

bool CoreMenuHost::SaveProjectSettings()
{
    bool saved = true;
    for (VoxelProject* project : {m_core.GetCurrentProject(), m_core.GetAttachedProject()})
        if (project && !project->SaveSettings())
        {
            LogMessage(LogError, "The settings of the project \"%s\" could not be saved.",
                       project->GetProjectName().c_str());
            saved = false;
        }
    return saved;
}

void CoreMenuHost::ClearCaptureReceiver()
{
    if (CaptureManager* capture = m_core.GetCaptureManager())
    {
        capture->SetReciever(nullptr);
        capture->SetIsThumbnailCapture(false);
    }
}

void CoreMenuHost::PublishNoProject()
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

void CoreMenuHost::StopProjectPlayback()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetPlayState(false, true);
}

bool CoreMenuHost::HasWorldStateChanged() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && state->m_hasChanged;
}

bool CoreMenuHost::GetSharedCutMeshes() const
{
    return ReadShared<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, cutMeshes)) != 0;
}

float CoreMenuHost::GetSharedMeshCutDistance() const
{
    return ReadShared<float>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, meshCutDistance));
}

void CoreMenuHost::ShowHudMessage(const std::string& text, int milliseconds)
{
    m_shared.ShowHudMessage(text, milliseconds);
}

void CoreMenuHost::UpdateShaderVariant(bool attached, int variant)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
    {
        if (attached)
            client->UpdateAttachedShaderVariant(variant);
        else
            client->UpdateShaderVariant(variant);
    }
}

void CoreMenuHost::UpdateShaderRenderID(bool attached, int render)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
    {
        if (attached)
            client->UpdateAttachedShaderRenderID(render);
        else
            client->UpdateShaderRenderID(render);
    }
}

void CoreMenuHost::UpdateColorPalette(bool attached, const std::string& name)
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

void CoreMenuHost::UpdateShowHideMasks(int32_t flags)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateShowHideMasks(flags);
}

void CoreMenuHost::ClearSharedProjectItems()
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        SendClearedProjectItems(*client);
}

void CoreMenuHost::SetTabletEnabled(bool enabled)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->SetIsEnabled(enabled);
}

void CoreMenuHost::SetTabletTransform(const glm::mat4& transform)
{
    if (Tablet* tablet = m_core.GetTablet())
        tablet->SetTransform(transform);
}

glm::mat4 CoreMenuHost::GetCameraView() const
{
    const TQ::Camera* camera = m_core.GetCamera();
    return camera ? camera->GetView() : glm::mat4(1.0f);
}
