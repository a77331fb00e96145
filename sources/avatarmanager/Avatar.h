#pragma once

#include <cstdint>

namespace Avatar
{
// The face an avatar shows; shared per user as one byte. Inactive is never chosen by
// a user: the application passes it for users marked inactive (eyes closed).
enum Emotion : uint8_t
{
    Neutral = 0,
    Happy = 1,
    Sad = 2,
    Angry = 3,
    Party = 4,
    Inactive = 5,
};
} // namespace Avatar
