#pragma once

#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"

#include <glm/geometric.hpp>

#include <functional>
#include <memory>

namespace ZvTest
{
// The counting programs from the source tree's assets.
class CountingGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        UseAssetShaders(ZV_ASSETS_DIR);
    }
};

// An R8 raster whose voxel (x, y, z) holds value(x, y, z).
inline Raster ByteRaster(glm::ivec3 size, const std::function<uint8_t(int, int, int)>& value)
{
    Raster r = Raster::ConstructEmpty(Raster::R8, size);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            uint8_t* row = r.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
                row[x] = value(x, y, z);
        }
    return r;
}

inline uint8_t At(const Raster& r, int x, int y, int z)
{
    return r.GetScanLinePtr(y, z, true)[x];
}

inline std::shared_ptr<VoxelGrid> GridOf(const Raster& raster)
{
    auto grid = std::make_shared<VoxelGrid>();
    grid->Create();
    grid->Upload(raster);
    return grid;
}

// Bright balls of the radius on a dark ground.
inline Raster Balls(glm::ivec3 size, const std::vector<glm::vec3>& centres, float radius, uint8_t bright)
{
    return ByteRaster(size, [&](int x, int y, int z) -> uint8_t {
        for (const glm::vec3& c : centres)
            if (glm::distance(glm::vec3(x, y, z), c) <= radius)
                return bright;
        return 10;
    });
}
} // namespace ZvTest
