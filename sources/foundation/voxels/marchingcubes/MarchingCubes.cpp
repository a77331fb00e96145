#include "foundation/voxels/marchingcubes/MarchingCubes.h"

#include "foundation/voxels/marchingcubes/CubeTables.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqassert.h"

#include <cstring>
#include <utility>

namespace MarchingCubes
{
namespace
{
// Corner i of a cube sits at this voxel offset from the cube's position.
constexpr int s_cornerOffsets[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                       {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};

// Each edge as the offset of its lower end and its axis (0 x, 1 y, 2 z).
struct EdgeStart
{
    int offset[3];
    int axis;
};
constexpr EdgeStart s_edgeStarts[12] = {
    {{0, 0, 0}, 1}, {{0, 1, 0}, 0}, {{1, 0, 0}, 1}, {{0, 0, 0}, 0}, {{0, 0, 1}, 1}, {{0, 1, 1}, 0},
    {{1, 0, 1}, 1}, {{0, 0, 1}, 0}, {{0, 0, 0}, 2}, {{0, 1, 0}, 2}, {{1, 1, 0}, 2}, {{1, 0, 0}, 2},
};

// The edges a cube creates vertices on, by which far faces of the range it
// touches: bit 0 last along x, bit 1 last along y, bit 2 last along z.
constexpr uint16_t OwnedEdges(int lastFlags)
{
    uint16_t owned = (1u << 3) | (1u << 0) | (1u << 8);
    const bool x = lastFlags & 1, y = lastFlags & 2, z = lastFlags & 4;
    if (x)
        owned |= (1u << 2) | (1u << 11);
    if (y)
        owned |= (1u << 1) | (1u << 9);
    if (z)
        owned |= (1u << 4) | (1u << 7);
    if (x && y)
        owned |= 1u << 10;
    if (x && z)
        owned |= 1u << 6;
    if (y && z)
        owned |= 1u << 5;
    return owned;
}

// The cube range must read only voxels of the raster; an empty range reads none.
bool RangeReadable(const Raster& raster, const CubeRange& range, bool& empty)
{
    empty = range.lower.x >= range.upper.x || range.lower.y >= range.upper.y || range.lower.z >= range.upper.z;
    if (empty)
        return true;
    const glm::ivec3 size = raster.GetSize();
    const bool inside = raster.Valid() && range.lower.x >= 0 && range.lower.y >= 0 && range.lower.z >= 0 &&
                        range.upper.x <= size.x - 1 && range.upper.y <= size.y - 1 && range.upper.z <= size.z - 1;
    ZVASSERT(inside, "Cube range (%d, %d, %d) to (%d, %d, %d) outside the raster of (%d, %d, %d)", range.lower.x,
             range.lower.y, range.lower.z, range.upper.x, range.upper.y, range.upper.z, size.x, size.y, size.z);
    return inside;
}

// Marches the cube range; inside(voxel) decides from the voxel's first byte.
template <typename Inside>
void MarchRange(const Raster& raster, const CubeRange& range, const glm::ivec3& latticeOffset,
                const glm::ivec3& latticeSize, const uint8_t* base, Inside inside, VertexMap& vertices,
                TriangleList& triangles)
{
    const uint64_t bytesPerVoxel = raster.GetBytesPerVoxel();
    const uint64_t rowStride = raster.GetScanLineSizeAligned();
    const uint64_t sliceStride = rowStride * static_cast<uint64_t>(raster.GetSize().y);
    uint64_t cornerBytes[8];
    for (int c = 0; c < 8; ++c)
        cornerBytes[c] = static_cast<uint64_t>(s_cornerOffsets[c][0]) * bytesPerVoxel +
                         static_cast<uint64_t>(s_cornerOffsets[c][1]) * rowStride +
                         static_cast<uint64_t>(s_cornerOffsets[c][2]) * sliceStride;
    const glm::ivec3 rangeEnd = latticeOffset + range.upper;
    for (int z = range.lower.z; z < range.upper.z; ++z)
        for (int y = range.lower.y; y < range.upper.y; ++y)
        {
            const uint8_t* voxel = base + static_cast<uint64_t>(z) * sliceStride + static_cast<uint64_t>(y) * rowStride +
                                   static_cast<uint64_t>(range.lower.x) * bytesPerVoxel;
            for (int x = range.lower.x; x < range.upper.x; ++x, voxel += bytesPerVoxel)
            {
                int cubeIndex = 0;
                for (int c = 0; c < 8; ++c)
                    if (inside(voxel + cornerBytes[c]))
                        cubeIndex |= 1 << c;
                if (EdgeTable[cubeIndex] != 0)
                    PolygoniseCube(vertices, triangles, cubeIndex, latticeOffset + glm::ivec3(x, y, z), latticeSize,
                                   rangeEnd);
            }
        }
}
} // namespace

glm::vec3 EdgeVertex(const glm::ivec3& cube, int edge)
{
    if (edge < 0 || edge > 11)
        return glm::vec3(0.0f);
    const EdgeStart& start = s_edgeStarts[edge];
    glm::vec3 position(0.0f);
    for (int a = 0; a < 3; ++a)
        position[a] = static_cast<float>(cube[a] + start.offset[a]) + (a == start.axis ? 1.0f : 0.5f);
    return position;
}

VertexKey EdgeKey(const glm::ivec3& cube, int edge, int32_t nx, int32_t ny)
{
    if (edge < 0 || edge > 11)
        return ~VertexKey(0);
    const EdgeStart& start = s_edgeStarts[edge];
    const auto x = static_cast<uint64_t>(cube.x + start.offset[0]);
    const auto y = static_cast<uint64_t>(cube.y + start.offset[1]);
    const auto z = static_cast<uint64_t>(cube.z + start.offset[2]);
    return ((z * static_cast<uint64_t>(ny) + y) * static_cast<uint64_t>(nx) + x) * 3 +
           static_cast<uint64_t>(start.axis);
}

void PolygoniseCube(VertexMap& vertices, TriangleList& triangles, int cubeIndex, const glm::ivec3& cube,
                    const glm::ivec3& latticeSize, const glm::ivec3& rangeEnd)
{
    const uint16_t crossed = EdgeTable[cubeIndex & 0xff];
    if (crossed == 0)
        return;
    const int last = (cube.x + 1 == rangeEnd.x ? 1 : 0) | (cube.y + 1 == rangeEnd.y ? 2 : 0) |
                     (cube.z + 1 == rangeEnd.z ? 4 : 0);
    const uint16_t created = crossed & OwnedEdges(last);
    for (int edge = 0; edge < 12; ++edge)
        if (created & (1u << edge))
            vertices.emplace(EdgeKey(cube, edge, latticeSize.x, latticeSize.y), EdgeVertex(cube, edge));
    const int8_t* row = TriangleTable[cubeIndex & 0xff];
    for (int i = 0; row[i] != -1; i += 3)
        triangles.push_back({EdgeKey(cube, row[i], latticeSize.x, latticeSize.y),
                             EdgeKey(cube, row[i + 1], latticeSize.x, latticeSize.y),
                             EdgeKey(cube, row[i + 2], latticeSize.x, latticeSize.y)});
}

void PolygoniseRaster(const Raster& raster, const CubeRange& range, const glm::ivec3& latticeOffset,
                      const glm::ivec3& latticeSize, LabelResults& results, int32_t byteOffset)
{
    bool empty = false;
    if (!RangeReadable(raster, range, empty) || empty)
        return;
    const bool withinVoxel = byteOffset >= 0 && static_cast<uint64_t>(byteOffset) < raster.GetBytesPerVoxel();
    ZVASSERT(withinVoxel, "Byte offset %d outside a voxel of %d bytes", byteOffset,
             static_cast<int>(raster.GetBytesPerVoxel()));
    if (!withinVoxel)
        return;
    VertexMap vertices;
    TriangleList triangles;
    MarchRange(raster, range, latticeOffset, latticeSize, raster.GetData() + byteOffset,
               [](const uint8_t* voxel) { return *voxel != 0; }, vertices, triangles);
    if (!triangles.empty())
        DepositRasterResult(results, std::move(vertices), std::move(triangles), 1);
}

void PolygoniseRasterLabels(const Raster& raster, const CubeRange& range, const std::vector<uint16_t>& labels,
                            const glm::ivec3& latticeOffset, const glm::ivec3& latticeSize, LabelResults& results,
                            uint8_t bitLabels)
{
    bool empty = false;
    if (!RangeReadable(raster, range, empty) || empty)
        return;
    const bool wordVoxels = raster.GetBytesPerVoxel() >= 2;
    ZVASSERT(wordVoxels, "Labels are read from 16-bit voxels, not from voxels of %d bytes",
             static_cast<int>(raster.GetBytesPerVoxel()));
    if (!wordVoxels)
        return;
    for (const uint16_t label : labels)
    {
        const bool known = results.HasSlot(label);
        ZVASSERT(known, "No result slot for label %d", static_cast<int>(label));
        if (!known)
            continue;
        const auto value = [](const uint8_t* voxel)
        {
            uint16_t word;
            std::memcpy(&word, voxel, sizeof(word));
            return word;
        };
        VertexMap vertices;
        TriangleList triangles;
        if (bitLabels != 0)
        {
            // Only 16 bits exist: labels above 16 select nothing.
            const uint16_t bit = label <= 16 ? static_cast<uint16_t>(1u << (label - 1)) : 0;
            MarchRange(raster, range, latticeOffset, latticeSize, raster.GetData(),
                       [&](const uint8_t* voxel) { return (value(voxel) & bit) != 0; }, vertices, triangles);
        }
        else
        {
            MarchRange(raster, range, latticeOffset, latticeSize, raster.GetData(),
                       [&](const uint8_t* voxel) { return value(voxel) == label; }, vertices, triangles);
        }
        if (!triangles.empty())
            DepositRasterResult(results, std::move(vertices), std::move(triangles), label);
    }
}

void DepositRasterResult(LabelResults& results, VertexMap&& vertices, TriangleList&& triangles, int32_t label)
{
    results.Deposit(label, std::move(vertices), std::move(triangles));
}
} // namespace MarchingCubes
