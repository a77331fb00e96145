#pragma once

#include "foundation/meshmanager/IMaskMeshingSource.h"
#include "foundation/meshmanager/IMeshSetSink.h"
#include "foundation/voxels/marchingcubes/LabelResults.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Everything one mesh creation from masks decided at its start, shared by its
// tasks: the settings are taken once so that a change of configuration in the
// middle cannot mix two modes within one set of meshes.
struct MaskGeneration
{
    using Box = std::pair<glm::vec3, glm::vec3>;

    std::weak_ptr<IMeshSetSink> set;
    std::shared_ptr<IMaskMeshingSource> source;
    std::vector<uint16_t> labels;
    int32_t timePoint = 0;
    std::string baseName;

    bool positiveMask = false;
    bool segmentation = false;
    bool connectedComponents = false;
    bool simplify = false;
    bool preview = false;
    uint8_t polygoniseOption = 0;
    int32_t channel = 0;
    int32_t smoothness = 0;
    Box region{glm::vec3(0.0f), glm::vec3(1.0f)};

    int32_t treeK = 8;
    int32_t pyramidHeight = 0;
    int32_t depth = 0;
    float rasterScale = 1.0f;
    glm::vec3 voxelSize{1.0f};
    ProjectIO::DataType dataType = ProjectIO::UINT8;

    std::shared_ptr<MarchingCubes::LabelResults> results;

    // The mode rules; all read the settings taken at the start.
    bool LabelMode() const { return (positiveMask || segmentation) && !connectedComponents; }
    bool ConvertsTo16Bit(Raster::DataType blockType) const
    {
        return !labels.empty() && LabelMode() && blockType != Raster::R16 && blockType != Raster::RHF;
    }
    bool LabelVoxels() const { return (positiveMask && !connectedComponents) || segmentation; }
    bool PerLabel() const { return LabelMode() && !labels.empty(); }
};

// One raster of a creation on its way from the block read to the polygonisation.
struct MaskRasterJob
{
    int32_t node = 0;
    MaskGeneration::Box rasterBox;
    // Region within the raster (0..1 of the raster) and the faces closed there.
    MaskGeneration::Box regionInRaster;
    glm::ivec3 closeMin{0};
    glm::ivec3 closeMax{0};

    // Filled by the load.
    Raster raster;
    glm::ivec3 regionLower{0};
    glm::ivec3 regionUpper{0};
    glm::ivec3 offset{0};
    glm::ivec3 levelSize{0};
    int32_t channel = 0;
    int32_t byteOffset = 0;
};
