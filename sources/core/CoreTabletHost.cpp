#include "core/CoreTabletHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "foundation/roimanager/ROIManager.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "slides/SupplementalFileManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <cstddef>

namespace
{
// The dynamic block's slot of the WhiteboardStrokes item.
constexpr int kWhiteboardStrokesSlot = 13;
} // namespace

TQ::EventManager* CoreTabletHost::GetEventManager() const
{
    return m_core.GetEventManager();
}

TQ::IMaterialFactory* CoreTabletHost::GetMaterialFactory() const
{
    return m_core.GetMaterialFactory();
}

ObjectScene* CoreTabletHost::GetObjectScene() const
{
    return m_core.GetObjectScene();
}

const TQ::VRWorldTransform* CoreTabletHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

const TQ::Camera* CoreTabletHost::GetCamera() const
{
    return m_core.GetCamera();
}

bool CoreTabletHost::HasProject() const
{
    return m_core.GetCurrentProject() != nullptr;
}

int CoreTabletHost::GetChannelCount() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    return project ? project->GetChannelCount() : 0;
}

glm::ivec2 CoreTabletHost::GetColocChannels() const
{
    const VoxelProject* project = m_core.GetCurrentProject();
    const std::shared_ptr<ROIManager> regions = project ? project->GetROIManager() : nullptr;
    return regions ? regions->GetColocChannels() : glm::ivec2(0, 1);
}

void CoreTabletHost::SelectColocChannel(int index, int channel)
{
    if (index != 0 && index != 1)
        return;
    if (VoxelProject* project = m_core.GetCurrentProject())
    {
        if (const std::shared_ptr<ROIManager> regions = project->GetROIManager())
            regions->SetColocChannels(index, channel);
        project->CalculateColoc();
    }
    if (VoxelProject* previous = m_core.GetPreviousProject())
        if (const std::shared_ptr<ROIManager> regions = previous->GetROIManager())
            regions->SetColocChannels(index, channel);
}

void CoreTabletHost::CalculateColoc()
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->CalculateColoc();
}

int CoreTabletHost::GetClientState() const
{
    return CoreSharedAnswers(m_core).GetClientState();
}

bool CoreTabletHost::IsClientActive() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->IsActiveState();
}

void CoreTabletHost::SendWhiteboardStroke(const StateSync::WhiteboardStroke& stroke)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateWhiteboardStrokes(stroke);
}

void CoreTabletHost::SendShouldClearWhiteboard(bool clear)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateShouldClearWhiteboard(clear);
}

std::vector<StateSync::WhiteboardStroke> CoreTabletHost::GetSharedWhiteboardStrokes() const
{
    std::vector<StateSync::WhiteboardStroke> strokes;
    if (const StateSync::WorldState* state = m_core.GetWorldState())
        state->m_dynamicState.GetEntry(kWhiteboardStrokesSlot, strokes);
    return strokes;
}

bool CoreTabletHost::GetSharedShouldClearWhiteboard() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state && state->GetGlobalBytes()[offsetof(StateSync::GlobalState, shouldClearWhiteboard)] != 0;
}

bool CoreTabletHost::IsSupplementalImageShown() const
{
    const SupplementalFileManager* slides = m_core.GetSupplementalFileManager();
    return slides && !slides->GetDisplayImageName().empty();
}

void CoreTabletHost::SetTVDisplayState(int state)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetDisplayState(state);
}

void CoreTabletHost::ShowOnTV(const Raster& picture)
{
    if (RoomManager* room = m_core.GetRoom())
    {
        room->ClearFrameBuffer();
        room->DisplayRaster(picture);
    }
}
