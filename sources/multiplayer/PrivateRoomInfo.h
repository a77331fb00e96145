#pragma once

#include <cstdint>
#include <string>

// One private room booked with the room service.
struct PrivateRoomInfo
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    // How long the room is booked, in the room service's unit.
    double duration = 0;
    std::string accessCode;
};
