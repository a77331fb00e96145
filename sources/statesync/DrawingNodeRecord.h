#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstdint>

namespace StateSync
{
// One user's drawing point as the shared state carries it: 50 bytes with no gap
// between the u16 and the first i32.
struct DrawingNodeRecord
{
    float values[10] = {};
    uint16_t flags = 0;
    int32_t first = 0;
    int32_t second = 0;

    bool operator==(const DrawingNodeRecord&) const = default;
};
} // namespace StateSync

namespace TQSerialisation
{
inline void Transfer(Stream& stream, StateSync::DrawingNodeRecord& node)
{
    for (float& value : node.values)
        Transfer(stream, value);
    Transfer(stream, node.flags);
    Transfer(stream, node.first);
    Transfer(stream, node.second);
}
} // namespace TQSerialisation
