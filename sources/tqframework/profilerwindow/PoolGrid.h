#pragma once

#include <cstddef>

// The tiles of one thread pool form a near-square grid.
namespace PoolGrid
{
// floor(sqrt(threadCount)).
size_t Columns(size_t threadCount);
// Whether the tile after the one at index goes on the same row.
bool NextOnSameRow(size_t index, size_t columns);
} // namespace PoolGrid
