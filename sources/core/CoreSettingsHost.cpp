#include "core/CoreSettingsHost.h"

#include "core/Core.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "inworld/HUD.h"
#include "inworld/ScreenSaver.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/ObjectScene.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// A field of the live world state's fixed record; zero without a world state.
template <typename T>
T GlobalField(const StateSync::WorldState* state, size_t offset)
{
    T value{};
    if (state && state->GetGlobalBytes())
        std::memcpy(&value, state->GetGlobalBytes() + offset, sizeof(T));
    return value;
}

constexpr const char* kSceneKey = "Default";
} // namespace

int32_t CoreSettingsHost::GetSharedSkyboxID() const
{
    return GlobalField<int32_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, skyboxID));
}

bool CoreSettingsHost::GetSharedIsRoomOn() const
{
    return GlobalField<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, isRoomOn)) != 0;
}

float CoreSettingsHost::GetSharedRoomBrightness() const
{
    return GlobalField<float>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, roomBrightness));
}

bool CoreSettingsHost::GetSharedUseAutoBrightness() const
{
    return GlobalField<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, useAutoBrightness)) != 0;
}

uint8_t CoreSettingsHost::GetSharedFurnitureSettingID() const
{
    return GlobalField<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, furnitureSettingID));
}

uint8_t CoreSettingsHost::GetSharedChairCount() const
{
    return GlobalField<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, chairCount));
}

bool CoreSettingsHost::IsSharedMirrorModeEnabled() const
{
    return GlobalField<uint8_t>(m_core.GetWorldState(), offsetof(StateSync::GlobalState, isMirrorModeEnabled)) != 0;
}

void CoreSettingsHost::UpdateCutMeshes(bool cut)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateCutMeshes(cut);
}

void CoreSettingsHost::UpdateMeshCutDistance(float distance)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateMeshCutDistance(distance);
}

void CoreSettingsHost::UpdateIsRoomOn(bool on)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateIsRoomOn(on);
}

void CoreSettingsHost::UpdateSkyboxID(int32_t shared)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateSkyboxID(shared);
}

void CoreSettingsHost::UpdateAutoBrightness(bool automatic)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateAutoBrightness(automatic);
}

void CoreSettingsHost::UpdateRoomBrightnessValue(float brightness)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateRoomBrightnessValue(brightness);
}

void CoreSettingsHost::UpdateConferenceTableID(uint8_t mode)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateConferenceTableID(mode);
}

void CoreSettingsHost::UpdateChairCount(uint8_t count)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateChairCount(count);
}

uint8_t CoreSettingsHost::GetTableMode() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? room->GetTableMode() : 0;
}

void CoreSettingsHost::SetTableSeating(uint8_t mode)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetTableSeating(mode);
}

uint8_t CoreSettingsHost::GetChairCount() const
{
    const RoomManager* room = m_core.GetRoom();
    return room ? static_cast<uint8_t>(std::clamp(room->GetChairCount(), 0, 255)) : 0;
}

void CoreSettingsHost::SetChairCount(uint8_t count)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetChairCount(count);
}

bool CoreSettingsHost::GetKeepTVandFloor() const
{
    const RoomManager* room = m_core.GetRoom();
    return room && room->GetKeepTVandFloor();
}

void CoreSettingsHost::KeepFloorAndTV(bool keep)
{
    if (RoomManager* room = m_core.GetRoom())
        room->KeepFloorAndTV(keep);
}

bool CoreSettingsHost::GetRoomVisibilityState() const
{
    const RoomManager* room = m_core.GetRoom();
    return room && room->GetRoomVisibilityState();
}

void CoreSettingsHost::SetRoomVisibleState(bool visible)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetRoomVisibleState(visible);
}

void CoreSettingsHost::HideWindows(bool hidden)
{
    if (RoomManager* room = m_core.GetRoom())
        room->HideWindows(hidden);
}

void CoreSettingsHost::ShowScaleBar(bool shown)
{
    BaseProject* project = m_core.GetProject();
    ObjectScene* scene = m_core.GetObjectScene();
    std::shared_ptr<MeasuringToolManager> measuring = project ? project->GetMeasuringToolManager() : nullptr;
    if (!measuring || !scene)
        return;
    if (shown)
    {
        measuring->PlaceScaleBar();
        if (auto bar = measuring->GetScaleBarObject())
            scene->Add(bar, kSceneKey);
    }
    else if (auto bar = measuring->GetScaleBarObject())
        scene->Remove(bar, kSceneKey);
}

void CoreSettingsHost::ShowHudMessage(const std::string& text, int milliseconds, float scale)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowMessage(text, milliseconds, scale);
}

void CoreSettingsHost::ShowHudWarning(const std::string& text, int milliseconds)
{
    if (HUD* hud = m_core.GetHUD())
        hud->ShowWarning(text, milliseconds);
}

void CoreSettingsHost::StartExhibitMode()
{
    if (ScreenSaver* saver = m_core.GetScreenSaver())
        saver->SetIsExhibitMode(true);
}
