#pragma once

#include <cstdint>

namespace StateSync
{
class WorldState;
}

// The room's settings as the shared state holds them.
struct RoomSharedSettings
{
    bool roomOn = true;
    // The whole shared number: the skybox with the keep-TV-and-floor flag folded in.
    int32_t skybox = 0;
    float brightness = 1.0f;
    bool autoBrightness = true;
    uint8_t tableMode = 0;
    uint8_t chairCount = 0;
    bool mirrorMode = false;

    // Reads the fixed record; a state without one gives the defaults.
    static RoomSharedSettings Read(const StateSync::WorldState& state);
};

// The shared skybox number carries the keep-TV-and-floor flag: the number is the
// skybox XOR 8 when the flag is set.
namespace RoomSkybox
{
// The flag: the number divided by 8 (truncating towards zero) is not 0.
inline bool KeepFlag(int32_t shared)
{
    return shared / 8 != 0;
}
// The skybox: the number modulo 8, the remainder taking the number's sign.
inline int32_t Skybox(int32_t shared)
{
    return shared % 8;
}
inline int32_t Fold(int32_t skybox, bool keep)
{
    return keep ? (skybox ^ 8) : skybox;
}
} // namespace RoomSkybox
