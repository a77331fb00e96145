#pragma once

#include "statesync/GlobalState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// What the room runs compare between the server and its clients: the head poses of
// the taken slots, hashed (FNV-1a over their bytes, slot by slot).
inline uint64_t RoomHeadsHash(const char* globalBytes, uint32_t slots)
{
    uint64_t hash = 1469598103934665603ull;
    for (int slot = 0; slot < 32; ++slot)
    {
        if ((slots & (1u << slot)) == 0)
            continue;
        const char* head = globalBytes + offsetof(StateSync::GlobalState, headTransforms) + slot * 16 * sizeof(float);
        for (size_t i = 0; i < 16 * sizeof(float); ++i)
        {
            hash ^= static_cast<uint8_t>(head[i]);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The head pose a room client sends in a frame: it moves every frame.
inline void RoomHeadPose(int slot, int frame, float (&pose)[16])
{
    for (int i = 0; i < 16; ++i)
        pose[i] = static_cast<float>(slot * 1000 + i) + static_cast<float>(frame) * 0.001f;
}
