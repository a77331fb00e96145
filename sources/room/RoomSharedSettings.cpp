#include "room/RoomSharedSettings.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <cstddef>
#include <cstring>

namespace
{
template <typename T>
T ReadField(const char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}
} // namespace

RoomSharedSettings RoomSharedSettings::Read(const StateSync::WorldState& state)
{
    RoomSharedSettings settings;
    const char* bytes = state.GetGlobalBytes();
    if (!bytes)
        return settings;
    using GS = StateSync::GlobalState;
    settings.roomOn = ReadField<uint8_t>(bytes, offsetof(GS, isRoomOn)) != 0;
    settings.skybox = ReadField<int32_t>(bytes, offsetof(GS, skyboxID));
    settings.brightness = ReadField<float>(bytes, offsetof(GS, roomBrightness));
    settings.autoBrightness = ReadField<uint8_t>(bytes, offsetof(GS, useAutoBrightness)) != 0;
    settings.tableMode = ReadField<uint8_t>(bytes, offsetof(GS, furnitureSettingID));
    settings.chairCount = ReadField<uint8_t>(bytes, offsetof(GS, chairCount));
    settings.mirrorMode = ReadField<uint8_t>(bytes, offsetof(GS, isMirrorModeEnabled)) != 0;
    return settings;
}
