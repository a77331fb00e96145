#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace ProjectIO
{
// A counting point as stored: its position in voxels from the volume's centre,
// its colour index (0 to 6) and its id. 20 bytes: x, y, z, colour, id.
struct ColorPoint
{
    glm::vec3 position{0.0f};
    int32_t colorIndex = 0;
    int32_t id = 0;
};
} // namespace ProjectIO

namespace TQSerialisation
{
inline void Transfer(Stream& stream, ProjectIO::ColorPoint& point)
{
    Transfer(stream, point.position);
    Transfer(stream, point.colorIndex);
    Transfer(stream, point.id);
}
} // namespace TQSerialisation
