#pragma once

#include "foundation/voxels/DataProvider.h"
#include "projectfileio/Project.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <vector>

class BaseProject;
class Core;
class VoxelProject;

// The current region box of the open project as an image source of its own, read
// at full resolution from the project's blocks, in voxels (its voxel dimensions
// are the interface's (1, 1, 1)). The included channels pick and order the
// channels it delivers, at most four; without a list every channel comes as
// stored.
//
// The project and its voxel size are taken when the reader is built; the region
// box is asked for on every read, so the project must outlive the reader. Built
// without a current volume project, or while the project holds no region, the
// reader has size (0, 0, 0) and reads empty rasters.
class ProjectExtractorReader : public IReader
{
public:
    explicit ProjectExtractorReader(Core* core);
    ~ProjectExtractorReader() override;
    ProjectExtractorReader(const ProjectExtractorReader&) = delete;
    ProjectExtractorReader& operator=(const ProjectExtractorReader&) = delete;

    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return true; }

    // Copies the source's colour switch and the sliders of its current render mode,
    // for the chosen channels in their order, into the region project's metadata
    // database under the shader preset's names.
    static void CopyColorsToROIProject(VoxelProject* source, ProjectIO::Project regionProject, int shaderPreset,
                                       const std::vector<int>& channels);

private:
    // The region's size and its first voxel in the project's octree; false (logged
    // once) when there is no region to read.
    bool GetRegion(glm::ivec3& size, glm::ivec3& start);
    void WarnOnce(const char* what);

    ProjectIO::Project m_project{nullptr};
    BaseProject* m_sourceProject = nullptr;
    int m_channelCount = 0;
    glm::vec3 m_voxelSize{0.0f};
    std::atomic<bool> m_warned{false};
};

// A handle on a new extractor over the Core's current project.
DataProvider GetProjectExtractorDataProvider(Core* core);
