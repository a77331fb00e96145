#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace TQSerialisation
{
class Stream;
}

// One position per time frame, in ascending frame order.
using PointMap = std::map<uint32_t, glm::vec3>;

// One object followed through the time frames: the stored form of a point trace.
// The record is the name (int32 length, then its bytes), the int32 point count,
// then per point the uint32 frame and the x, y, z floats in ascending frame order.
struct PointTrace
{
    std::string name;
    PointMap pointMap;
};

namespace TQSerialisation
{
// Reading a record that repeats a frame keeps the first position of that frame.
void Transfer(Stream& stream, PointTrace& trace);
} // namespace TQSerialisation
