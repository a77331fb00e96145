#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/marchingcubes/maskpass/MaskRasterPass.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

#include <cstring>
#include <functional>

namespace ZvTest
{
inline const MarchingCubes::Box s_unitBox{glm::vec3(0.0f), glm::vec3(1.0f)};

// The volume renderer's "Mask" program from the assets, set up the way a mesh
// creation leaves it (meshing mode, thresholds letting every non-zero voxel in),
// and an empty mask block.
class MaskProgramTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        UseAssetShaders(ZV_ASSETS_DIR);
        ConfigManager::SetBoolVariable("positiveMask", true);
        ConfigManager::SetBoolVariable("interpolateVoxels", false);
        const TQ::FileHandle file = TQ::FileSystem::OpenFile("shaders/Mask.cs", TQ::IFile::FILE_READ);
        ASSERT_TRUE(file.Valid());
        m_program.BuildCompute("", "Mask", file);
        ASSERT_TRUE(ProgramUniforms::Usable(&m_program));
        m_program.Use();
        ProgramUniforms::SetInt(&m_program, "u_cullPaint", 0);
        SetThreshold(0.0f, 1.0f);
        m_noMask.Create();
    }

    void SetThreshold(float low, float high)
    {
        m_program.Use();
        ProgramUniforms::SetVec2(&m_program, "u_nativeThreshold", glm::vec2(low, high));
    }

    TQ::Shader m_program;
    VoxelGrid m_noMask;
};

// A raster whose voxel (x, y, z) holds value(x, y, z, channel) in each channel.
inline Raster MakeRaster(Raster::DataType type, glm::ivec3 size,
                         const std::function<uint16_t(int, int, int, int)>& value)
{
    Raster r = Raster::ConstructEmpty(type, size);
    const int channels = type == Raster::RGBA8 ? 4 : type == Raster::RG16 ? 2 : 1;
    const uint64_t sampleBytes = r.GetBytesPerVoxel() / uint64_t(channels);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    uint8_t* at = r.GetScanLinePtr(y, z, true) + uint64_t(x) * r.GetBytesPerVoxel() +
                                  uint64_t(c) * sampleBytes;
                    const uint16_t v = value(x, y, z, c);
                    if (sampleBytes == 1)
                        *at = uint8_t(v);
                    else
                        std::memcpy(at, &v, 2);
                }
    return r;
}

inline uint8_t ByteAt(const Raster& r, int x, int y, int z, int byte)
{
    return r.GetScanLinePtr(y, z, true)[uint64_t(x) * r.GetBytesPerVoxel() + uint64_t(byte)];
}

inline uint16_t WordAt(const Raster& r, int x, int y, int z)
{
    uint16_t v = 0;
    std::memcpy(&v, r.GetScanLinePtr(y, z, true) + uint64_t(x) * 2, 2);
    return v;
}
} // namespace ZvTest
