#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <utility>

// The regions of interest of a project. For now only the saved-region record that
// the project's metadata database holds under "roiMeta::" + id.
class ROIManager
{
public:
    // A box: first the minimum corner, second the maximum corner.
    using aabbf = std::pair<glm::vec3, glm::vec3>;

    // One saved region. Positive ids are ordinary regions, negative ones overlap-mask
    // regions. In the database the corners are in voxel units.
    struct RoiMeta
    {
        int32_t id = 0;
        aabbf bb{glm::vec3(0.0f), glm::vec3(0.0f)};

        // Bytes of the stored form: the id, then min x, y, z and max x, y, z.
        static constexpr int kStoredSize = 28;
        int size() const { return kStoredSize; }
    };
};

namespace TQSerialisation
{
// The 28-byte stored form of a saved region.
void Transfer(Stream& stream, ROIManager::RoiMeta& value);
} // namespace TQSerialisation
