#include "foundation/roimanager/ROIManager.h"

namespace TQSerialisation
{
void Transfer(Stream& stream, ROIManager::RoiMeta& value)
{
    Transfer(stream, value.id);
    for (glm::vec3* corner : {&value.bb.first, &value.bb.second})
        for (int axis = 0; axis < 3; ++axis)
            Transfer(stream, (*corner)[axis]);
}
} // namespace TQSerialisation
