#include "foundation/voxels/conversion/BrickTable.h"

void FillTable(int k, BrickTable& table, int path, int depth, glm::ivec3 offset, int blockCountPerFrame, int scale)
{
    const int step = scale / (1 << (depth + 1));
    const long long firstChild = static_cast<long long>(k) * path + 1;
    if (firstChild < blockCountPerFrame)
    {
        for (int i = 0; i < k; ++i)
            FillTable(k, table, static_cast<int>(firstChild) + i, depth + 1,
                      offset + step * glm::ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1), blockCountPerFrame, scale);
        return;
    }
    table[offset] = path;
}
