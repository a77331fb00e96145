#include "foundation/voxels/marchingcubes/maskpass/MaskRasterPass.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <climits>
#include <cstring>

namespace MarchingCubes
{
namespace
{
constexpr int s_maskUnit = 6;
constexpr int s_voxelUnit = 7;
constexpr int s_colormapUnit = 5;
constexpr GLuint s_byteImageUnit = 1;
constexpr GLuint s_labelImageUnit = 2;

void ClearRaster(Raster& raster)
{
    if (raster.GetData() != nullptr)
        std::memset(raster.GetData(), 0, raster.GetDataSize());
}

// Why the pass cannot serve this raster and request; empty when it can.
const char* Refusal(const Raster& raster, const TQ::Shader& program, int32_t channel, int32_t bytesPerChannel,
                    bool splitByLabel)
{
    const glm::ivec3 size = raster.GetSize();
    if (!raster.Valid() || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return "the raster holds no voxels";
    if (raster.GetDataSize() > static_cast<uint64_t>(INT32_MAX))
        return "the raster is larger than one read-back";
    if (!ProgramUniforms::Usable(&program))
        return "the mask program is not built";
    const Raster::DataType type = raster.GetDataType();
    // Integer samples of 32 bits go to integer textures, which the program's
    // floating-point sampler does not read.
    if (RasterTypes::SampleType(type) == ProjectIO::UINT32)
        return "32-bit integer voxels are not supported";
    const int64_t bytesPerVoxel = static_cast<int64_t>(raster.GetBytesPerVoxel());
    if (bytesPerChannel <= 0)
        return "the channel lies outside the voxel";
    if (splitByLabel)
    {
        if (type != Raster::R16 && type != Raster::RHF)
            return "labels need a single 16-bit channel";
    }
    else if (channel < 0 || (int64_t{channel} + 1) * bytesPerChannel > bytesPerVoxel)
        return "the channel lies outside the voxel";
    // Bytes are written as texels of their own.
    const int64_t outputWidth = splitByLabel ? size.x : size.x * bytesPerVoxel;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    if (outputWidth > largest || size.y > largest || size.z > largest)
        return "the raster is larger than a 3-D texture";
    return nullptr;
}

// Maps unit coordinates of the volume into the region's own 0..1 cube.
glm::mat4 RegionInverseTransform(const Box& region)
{
    const glm::mat4 toRegion =
        glm::translate(glm::mat4(1.0f), region.first) * glm::scale(glm::mat4(1.0f), region.second - region.first);
    return glm::inverse(toRegion);
}

void SetIvec3(const TQ::Shader& program, const char* name, const glm::ivec3& v)
{
    const int at = ProgramUniforms::Location(&program, name);
    if (at >= 0)
        glUniform3iv(at, 1, &v.x);
}
} // namespace

void PrepareMaskRaster(Raster& raster, TQ::Shader& maskProgram, VoxelGrid& maskBlock, const ClosingRange& range,
                       const Box& region, const Box& leaf, int32_t channel, int32_t bytesPerChannel,
                       uint8_t splitByLabel, uint8_t cullOnly, uint8_t applyMask)
{
    if (const char* why = Refusal(raster, maskProgram, channel, bytesPerChannel, splitByLabel != 0))
    {
        LogMessage(LogError, "The mask of a raster cannot be prepared: %s; the raster is left empty.", why);
        ClearRaster(raster);
        return;
    }
    // A region without volume holds no voxel, and has no inverse transform.
    const glm::vec3 extent = region.second - region.first;
    if (!(extent.x > 0.0f && extent.y > 0.0f && extent.z > 0.0f))
    {
        ClearRaster(raster);
        return;
    }
    const glm::ivec3 size = raster.GetSize();
    const int bytesPerVoxel = static_cast<int>(raster.GetBytesPerVoxel());

    maskBlock.Bind(s_maskUnit);

    // The output starts as a copy of the raster; every voxel of it is written.
    VoxelGrid output;
    output.Create();
    if (splitByLabel)
    {
        Raster labels = raster;
        labels.SetDataType(Raster::R16);
        output.Upload(labels);
        glBindImageTexture(s_labelImageUnit, output.GetTextureID(), 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R16);
    }
    else
    {
        output.UploadAsBytes(raster);
        glBindImageTexture(s_byteImageUnit, output.GetTextureID(), 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R8);
    }

    VoxelGrid voxels;
    voxels.Create();
    voxels.Upload(raster);
    voxels.Bind(s_voxelUnit);

    maskProgram.Use();
    using namespace ProgramUniforms;
    SetMat4(&maskProgram, "u_roiITransform", RegionInverseTransform(region));
    SetIvec3(maskProgram, "u_rasterSize", size);
    SetInt(&maskProgram, "u_channelCount", bytesPerVoxel / bytesPerChannel);
    SetVec3(&maskProgram, "u_bbMin", leaf.first);
    SetVec3(&maskProgram, "u_bbMax", leaf.second);
    SetIvec3(maskProgram, "u_rangeMin", range.min);
    SetIvec3(maskProgram, "u_rangeMax", range.max);
    SetInt(&maskProgram, "u_colormap", s_colormapUnit);
    SetInt(&maskProgram, "u_mask", s_maskUnit);
    SetInt(&maskProgram, "u_voxels", s_voxelUnit);
    SetFloat(&maskProgram, "u_positiveMask", ConfigManager::GetBoolVariable("positiveMask") ? 1.0f : 0.0f);
    SetInt(&maskProgram, "u_channel", channel);
    SetInt(&maskProgram, "u_bpChn", bytesPerChannel);
    SetInt(&maskProgram, "u_splitByID", splitByLabel ? 1 : 0);
    SetInt(&maskProgram, "u_cullOnly", cullOnly ? 1 : 0);
    SetFloat(&maskProgram, "u_maskType", applyMask ? 1.0f : 0.0f);

    glDispatchCompute(static_cast<GLuint>((size.x + 3) / 4), static_cast<GLuint>((size.y + 3) / 4),
                      static_cast<GLuint>((size.z + 3) / 4));
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);

    maskBlock.Unbind();
    voxels.Unbind();

    if (splitByLabel && raster.GetDataType() == Raster::RHF)
        raster.SetDataType(Raster::R16);
    GLint savedAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
    // Raster rows are padded to 4 bytes, as the texture's rows were uploaded.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureImage(output.GetTextureID(), 0, GL_RED, splitByLabel ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(raster.GetDataSize()), raster.GetData());
    glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
}
} // namespace MarchingCubes
