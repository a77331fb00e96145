#pragma once

#include <cstdint>

// The classic case tables of marching cubes, as they were published: corners 0 to
// 7 and edges 0 to 11, edge 0 joining corners 0 and 1, 1: 1-2, 2: 2-3, 3: 3-0,
// 4: 4-5, 5: 5-6, 6: 6-7, 7: 7-4, 8: 0-4, 9: 1-5, 10: 2-6, 11: 3-7. Bit i of a
// cube index is set when corner i is inside.
namespace MarchingCubes
{
// The edges the surface crosses, one bit per edge, for each cube index.
extern const uint16_t EdgeTable[256];
// For each cube index up to five triangles as edge numbers in groups of three,
// ended by -1.
extern const int8_t TriangleTable[256][16];
} // namespace MarchingCubes
