#include "projectfileio/FillTable.h"

#include <cstdint>

void FillTable(int childCount, std::map<int, glm::ivec4>& table, int index, int depth, glm::ivec3 position, int limit)
{
    table[index] = glm::ivec4(position, depth);
    // 64-bit, so that a last level near the int range does not wrap into a loop.
    const int64_t firstChild = static_cast<int64_t>(childCount) * index + 1;
    if (childCount <= 0 || firstChild >= limit)
        return;
    for (int i = 0; i < childCount; ++i)
    {
        const glm::ivec3 offset = i < 8 ? glm::ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1) : glm::ivec3(-1000);
        FillTable(childCount, table, static_cast<int>(firstChild + i), depth + 1, 2 * position + offset, limit);
    }
}
