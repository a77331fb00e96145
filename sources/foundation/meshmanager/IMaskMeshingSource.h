#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <utility>

// The GPU mask pass of one raster, as the mesh creation asks for it.
struct MaskPassRequest
{
    // Octree node of the raster, for the mask block that belongs to it.
    int32_t node = 0;
    // Bounds of the cubes to march in raster voxels, -1 on a side left open.
    glm::ivec3 closeMin{-1};
    glm::ivec3 closeMax{-1};
    // The region and the raster's box (grown by its seam layer), unit cube of the volume.
    std::pair<glm::vec3, glm::vec3> region{glm::vec3(0.0f), glm::vec3(1.0f)};
    std::pair<glm::vec3, glm::vec3> rasterBox{glm::vec3(0.0f), glm::vec3(1.0f)};
    int32_t channel = 0;
    int32_t bytesPerChannel = 1;
    // Each voxel becomes its 16-bit label (or 0) instead of a byte flag.
    bool labelVoxels = false;
    // Segmentation: the mask only culls, voxels keep their values as labels.
    bool cullOnly = false;
    // The mask preview is on: the node's mask block decides membership.
    bool preview = false;
};

// What a mesh creation from masks reads from the project it meshes: the shape of
// its octree, its blocks, and the GPU pass that turns a loaded raster into the
// mask that marching cubes reads. Shape and block reads come from the store's
// workers; IsMaskPreviewOn, GetFixedLevel and PrepareMaskRaster from the frame
// thread with the GL context current.
class IMaskMeshingSource
{
public:
    virtual ~IMaskMeshingSource() = default;

    virtual std::string GetProjectName() = 0;
    virtual int GetTreeK() = 0;
    virtual int GetPyramidHeight() = 0;
    virtual glm::vec3 GetVoxelSize() = 0;
    virtual ProjectIO::DataType GetDataType() = 0;
    virtual int GetChannelCount() = 0;

    virtual bool IsMaskPreviewOn() = 0;
    // True, with the level, when the octree's level is fixed.
    virtual bool GetFixedLevel(int& level) = 0;

    // One read of the node's block at the time point; an invalid raster while the
    // block is not ready. request asks for it to be loaded. failed is set when the
    // block will never become ready (absent or unreadable).
    virtual Raster ReadBlock(int timePoint, int node, bool request, bool& failed) = 0;

    virtual void PrepareMaskRaster(Raster& raster, const MaskPassRequest& request) = 0;
};
