#include "tqframework/profilerwindow/PoolGrid.h"

namespace PoolGrid
{
size_t Columns(size_t threadCount)
{
    // Integer square root: no rounding surprises from floating point.
    size_t columns = 0;
    while ((columns + 1) * (columns + 1) <= threadCount)
        ++columns;
    return columns;
}

bool NextOnSameRow(size_t index, size_t columns)
{
    return columns > 0 && (index + 1) % columns != 0;
}
} // namespace PoolGrid
