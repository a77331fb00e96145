#pragma once

#include "projectfileio/BlockTree.h"
#include "projectfileio/Project.h"

#include <lz4.h>

#include <cstdint>

namespace ZvTest
{
constexpr int kFaultBlockSide = 16;

// The voxel that block `path` of time point `frame` holds: noisy enough that LZ4 keeps
// a block near its size, so the block file grows by whole kilobytes per block.
inline uint8_t FaultVoxel(int frame, int path, int x, int y, int z)
{
    uint32_t v = static_cast<uint32_t>(frame * 7919 + path * 104729 + x * 31 + y * 131 + z * 1031);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<uint8_t>(v);
}

inline Raster FaultBlock(int frame, int path)
{
    const glm::ivec3 size(kFaultBlockSide);
    Raster raster = Raster::ConstructEmpty(Raster::R8, size);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                raster.GetScanLinePtr(y, z, true)[x] = FaultVoxel(frame, path, x, y, z);
    return raster;
}

inline bool HoldsFaultBlock(const Raster& raster, int frame, int path)
{
    if (!raster.Valid() || raster.GetSize() != glm::ivec3(kFaultBlockSide))
        return false;
    for (int z = 0; z < kFaultBlockSide; ++z)
        for (int y = 0; y < kFaultBlockSide; ++y)
            for (int x = 0; x < kFaultBlockSide; ++x)
                if (raster.GetScanLinePtr(y, z, true)[x] != FaultVoxel(frame, path, x, y, z))
                    return false;
    return true;
}

inline void AddFaultBlock(ProjectIO::Project& project, int frame, int path)
{
    Raster block = FaultBlock(frame, path);
    const uint64_t bytes = block.GetDataSize() + LZ4_compressBound(static_cast<int>(block.GetDataSize())) + 8;
    MemoryReservation reservation = project.GetReserver().Reserve(bytes);
    project.AddBlock(block, frame, path, reservation, false);
}

// Every node of a time point, its root last, as the conversions write them.
inline void AddFaultTimepoint(ProjectIO::Project& project, int frame, int height)
{
    const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
    for (int path = nodes - 1; path > 0; --path)
        AddFaultBlock(project, frame, path);
    project.Wait();
    AddFaultBlock(project, frame, 0);
    project.Wait();
}
} // namespace ZvTest
