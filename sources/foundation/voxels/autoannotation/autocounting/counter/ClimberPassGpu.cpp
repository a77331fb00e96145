#include "foundation/voxels/autoannotation/autocounting/counter/ClimberPass.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/imageprocessing/filters/ComputePass.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"

#include <epoxy/gl.h>

#include <cstring>

// The GPU climb: one invocation per seed, each seed where a whole stride fits.

std::vector<glm::vec3> ClimberPass::ClimbOnGpu()
{
    std::vector<glm::vec3> candidates;
    if (m_grid == nullptr || m_raster == nullptr || !m_raster->Valid())
        return candidates;
    const glm::ivec3 rs = m_raster->GetSize();
    const glm::ivec3 w = Window(m_scale);
    const glm::ivec3 c = rs / w;
    if (c.x <= 0 || c.y <= 0 || c.z <= 0)
        return candidates;

    using namespace ComputePass;
    Raster result = Raster::ConstructEmpty(Raster::RGBA16, c);
    VoxelGrid seeds;
    seeds.Create();
    seeds.Upload(result);
    m_grid->Bind(kVoxelUnit);
    BindImage(1, seeds, GL_WRITE_ONLY, GL_RGBA16);

    TQ::Shader* program = UseProgram("Climber.cs");
    SetInt(program, "u_voxels", kVoxelUnit);
    SetIvec3(program, "u_resultSize", c);
    SetIvec3(program, "u_climberSpacingStride", w);
    SetIvec3(program, "u_kernelSize", glm::ivec3(10));
    SetIvec3(program, "inRasterSize", rs);
    SetInt(program, "u_channel", ConfigManager::GetIntVariable("autoCountChn"));
    Dispatch(c + 1);
    m_grid->Unbind();
    ReadBack(seeds, GL_RGBA, GL_UNSIGNED_SHORT, result);

    const glm::ivec3 h = rs / 2;
    for (int z = 0; z < c.z; ++z)
        for (int y = 0; y < c.y; ++y)
        {
            const uint8_t* row = result.GetScanLinePtr(y, z, true);
            for (int x = 0; x < c.x; ++x)
            {
                uint16_t texel[4];
                std::memcpy(texel, row + size_t(x) * sizeof(texel), sizeof(texel));
                if (texel[3] == 0)
                    continue;
                const glm::vec3 voxel = glm::vec3(texel[0], texel[1], texel[2]) - glm::vec3(h);
                candidates.push_back(voxel * m_scale * m_voxelSize + m_centre);
            }
        }
    return candidates;
}
