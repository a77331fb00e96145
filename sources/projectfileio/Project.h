#pragma once

#include "projectfileio/ProjectImplInterface.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ProjectIO
{
// The value handle through which the whole system reaches a project. Copies share
// one implementation, which lives until the last copy (or background task holding
// a strong reference) lets go. Any other call on an empty (closed) handle is the
// caller's error: it fails the assertion that names the call and returns the
// call's empty value (PS_INVALID, 0, "", an empty raster).
class Project
{
public:
    // A new, empty native project (status PS_INVALID until it is opened or Init runs).
    Project();
    explicit Project(ProjectImplInterfacePtr implementation);
    // Handles on new, empty implementations for an Imaris file and a MouseLight tree.
    static Project CreateImaris();
    static Project CreateMouselight();
    // A default-constructed handle, for the host's tests.
    static Project CreateTestProject();
    Project(const Project&) = default;
    Project& operator=(const Project&) = default;
    Project(Project&& other) noexcept = default;
    Project& operator=(Project&& other) noexcept = default;
    // Releases this handle's reference only: it neither terminates nor closes.
    // Virtual because the live-acquisition operations are.
    virtual ~Project() = default;

    // Terminates the implementation's background work and empties this handle.
    void Close();
    bool IsEmpty() const { return m_implementation == nullptr; }
    const ProjectImplInterfacePtr& GetImplementation() const { return m_implementation; }

    void Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount, int pyramidHeight);
    void Wait();
    bool AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache);
    Raster GetBlock(int frame, int path, bool request);
    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted);
    Raster GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                            std::function<bool()> stillWanted);
    // Where the block file holds the block's bytes as they are (0 when it does not),
    // and a read of count of them from there, for a reader that takes them in parts.
    uint64_t StoredBlockBytesAt(int frame, int path);
    bool ReadBlockFileBytes(uint64_t position, uint64_t count, uint8_t* into);
    // The block cache lets go of a loaded block, for a reader that keeps the raster
    // it got and needs no second copy.
    void ReleaseCachedBlock(int frame, int path);
    Raster GetMaskBlockRaster(int path);
    void DeleteAllMaskBlocks();
    Raster GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache);
    bool DoesBlockExist(int frame, int path);
    void FinilizeConversion();
    ProjectStatus GetStatus() const;
    // A block could not be written for lack of space: the conversion cannot finish.
    bool RanOutOfSpace() const;
    MemoryReserver GetReserver();
    int GetFrameCount() const;
    int GetPyramidHeight() const;
    int GetTreeK() const;
    glm::ivec3 GetBlockSize();
    std::string GetProjectHash() const;
    Channels GetChannelCount() const;
    DataType GetDataType() const;
    boost::filesystem::path GetPathToZvgFile();
    boost::filesystem::path GetPathToZvkFile() const;
    uint64_t GetCacheSize();
    void SetMinCacheSize(uint64_t size);
    void SetMaxCacheSize(uint64_t size);
    uint64_t GetMaxCacheSize();
    glm::mat4 GetSWCTransform();
    glm::vec3 GetVoxelSize();

    void AddExperiment(const std::string& experiment);
    bool DeleteExperiment(const std::string& experiment);
    void SetExperiment(const std::string& experiment);
    std::string GetCurrentExperiment();
    bool CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to);
    bool CopyExperiment(const std::string& from, const std::string& to);
    void SetCoordinateFrame(const CoordinateFrame& frame);
    std::string GetProjectName();
    std::string GetBlockHash();

    // Mesh files and the progress of the mesh I/O job (see ProjectMeta).
    bool ImportMeshOBJs(const std::string& experiment, const std::string& paths);
    bool ImportMeshOBJsSync(const std::string& experiment, const std::vector<boost::filesystem::path>& paths);
    bool ExportMeshOBJs(const std::string& experiment, const std::string& names, const std::string& paths);
    void CancelMeshIO();
    float GetMeshIOPercentage();
    std::string GetMeshIOName();
    std::pair<int, int> GetMeshIOItemizedProgress();
    std::map<std::string, std::pair<int, int>> GetMeshNamesAndSizes(const std::string& experiment);
    std::map<std::string, int> GetMeshColors(const std::string& experiment);
    bool SetMeshColor(const std::string& experiment, const std::string& mesh, const int& color);
    bool RandomizeMeshColors(const std::string& experiment);
    void DeleteMeshByName(const std::string& experiment, const std::string& mesh);
    void DeleteAllMeshes(const std::string& experiment);
    void RenameMesh(const std::string& experiment, const std::string& from, const std::string& to);
    std::vector<std::string> GetTags(const std::string& experiment);
    bool CreateTag(const std::string& experiment, const std::string& tag);
    bool DeleteTag(const std::string& experiment, const std::string& tag);
    bool AddTagToMesh(const std::string& experiment, const std::string& tag, const std::string& mesh);
    bool RemoveTagFromMesh(const std::string& experiment, const std::string& tag, const std::string& mesh);
    std::vector<std::string> GetMeshTags(const std::string& experiment, const std::string& mesh);
    void SetTagOpacity(const std::string& experiment, const std::string& tag, float opacity);
    int GetNumberOfSkeletonNodes(const std::string& experiment);
    void DeleteSkeletons(const std::string& experiment);
    bool ExportSkeletonHOC(const std::string& experiment, const std::string& path);
    bool ExportSkeletonSWC(const std::string& experiment, const std::string& path);
    bool ExportSkeletonCSV(const std::string& experiment, const std::string& path);
    bool ExportAdjacencyListCSV(const std::string& experiment, const std::string& path);
    bool ImportSkeletonSWC(const std::string& experiment, const std::vector<std::string>& paths);
    bool ImportSkeletonSWCFromVaa3D(const std::string& experiment, const std::string& path, glm::vec3 dimensions);
    bool ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths);
    bool ImportSWCGraph(SWCP::Graph& graph);
    glm::vec3 GetMinROIPoint(const std::string& experiment, int regionId);
    glm::vec3 GetMaxROIPoint(const std::string& experiment, int regionId);
    // Stores the region's mask resized to the project's block size.
    bool SetMaskRaster(Raster raster, int regionId, const std::string& experiment);
    // The ids of the saved regions of the current experiment, ascending.
    std::vector<int> GetRoiIDList();
    bool SetPDB(const std::string& experiment, const std::string& id, const glm::mat4& placement);
    std::vector<std::string> GetPDBs(const std::string& experiment);
    bool DeletePDB(const std::string& experiment, const std::string& id);
    void EmbedPDBs(const std::string& experiment);
    int GetNumberOfMVDPoints(const std::string& experiment);
    bool ImportMultivariateDataCSV(const std::string& experiment, const std::string& path);
    void DeleteMultivariateData(const std::string& experiment);

    // Annotation records (see ProjectMeta).
    int GetNumberOfCounts(const std::string& experiment);
    void DeleteCounts(const std::string& experiment);
    bool ImportCountLists(const std::vector<std::vector<glm::vec3>>& lists);
    bool ExportCountJSON(const std::string& experiment, const std::string& path);
    bool ExportCountCSV(const std::string& experiment, const std::string& path);
    bool ImportCountJSON(const std::string& experiment, const std::string& path);
    bool ImportCountCSV(const std::string& experiment, const std::string& path);
    // The markers are placed in the project's own extent in voxels; the third
    // argument is not used.
    bool ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path, glm::vec3 ignored);
    int GetNumberOfMeasurements(const std::string& experiment);
    void DeleteMeasurements(const std::string& experiment);
    bool ExportMeasurementJSON(const std::string& experiment, const std::string& path);
    bool ExportMeasurementCSV(const std::string& experiment, const std::string& path);
    bool ImportMeasurementJSON(const std::string& experiment, const std::string& path);
    bool ImportMeasurementCSV(const std::string& experiment, const std::string& path);
    int GetNumberOfTraces(const std::string& experiment);
    bool DeleteTraces(const std::string& experiment);
    bool ExportTraceJSON(const std::string& experiment, const std::string& path);
    bool ExportTraceCSV(const std::string& experiment, const std::string& path);
    bool ImportTraceJSON(const std::string& experiment, const std::string& path);
    bool ImportTraceCSV(const std::string& experiment, const std::string& path);
    int GetNumberOfOnionSeries(const std::string& experiment);
    bool DeleteOnionSeries(const std::string& experiment);
    bool ExportOnionSeriesCSV(const std::string& experiment, const std::string& path);
    bool ImportOnionSeriesCSV(const std::string& experiment, const std::string& path);
    bool CreateLabel(const std::string& experiment, const std::string& text);
    bool DeleteLabel(const std::string& experiment, const std::string& label);
    std::vector<std::string> GetLabels(const std::string& experiment);
    bool ExportMeshReviewJSON(const std::string& experiment, const std::string& path);
    bool ImportMeshReviewJSON(const std::string& experiment, const std::string& path);
    std::vector<glm::vec4> GetCutplanes(const std::string& experiment);

    // Settings (see ProjectMeta).
    void SetAcquisitionCoordinate(const glm::vec3& coordinate);
    glm::vec3 GetAcquisitionCoordinate();
    void SetCitation(const std::string& citation);
    std::string GetCitation();
    virtual void SetLiveAcquisitionDirectory(const std::string& directory);
    virtual std::string GetLiveAcquisitionDirectory();
    virtual void SetLiveFilesPerImage(int count);
    virtual int GetLiveFilesPerImage();
    bool SetDVIDFields(const std::string& experiment, const std::string& server, const std::string& uuid,
                       const std::string& dataTypeName);
    std::string GetDVIDServer(const std::string& experiment);
    std::string GetDVIDUUID(const std::string& experiment);
    std::string GetDVIDDataTypeName(const std::string& experiment);
    float GetGrayLevelDensityRatio();
    void SetGrayLevelDensityRatio(float ratio);
    uint16_t GetMedianFilterSize();
    void SetMedianFilterSize(uint16_t size);
    float GetSampleWeight();
    void SetSampleWeight(float weight);
    bool GetUseDensityRatio();
    void SetUseDensityRatio(bool use);
    uint64_t GetTotalGrayLevelEstimate(int channel);
    void SetTotalGrayLevelEstimate(int channel, uint64_t sum);
    bool HasTotalGrayLevelEstimate() const;
    glm::ivec3 GetUnpaddedImageDimensions();
    void SetUnpaddedImageDimensions(const glm::ivec3& dimensions);


    DBAccessor GetDBAccessor();
    // The physical extent: the implementation's extent scaled by its voxel size.
    glm::vec3 GetProjectDimensions();
    // The extent at unit voxel size, each component truncated.
    glm::ivec3 GetProjectDimensionsInUnitVoxels();
    // "creationTimestamp"; empty when no database is open.
    std::string GetProjectCreationTime();
    // Stores the current UTC time as "2024-07-25T14:03:09Z".
    void SetProjectCreationTime();
    // "voxelUnit", "??" when absent; the Latin-1 micro sign reads as UTF-8 "μm".
    std::string GetVoxelUnit();
    void SetVoxelUnit(const std::string& unit);
    void SetVoxelSize(glm::vec3 voxelSize);
    // Each channel's smallest and largest sample as the conversion of a project of
    // 32-bit samples recorded them (the zeros that pad the edge bricks included), as
    // (low, high); empty when none are recorded.
    std::vector<glm::dvec2> GetSampleRanges();
    // Copies the active render mode, the palette and the render settings of the
    // other project's current experiment into this one.
    void CopyShaderSettingsFromProject(Project& source);
    // The root block of time point 0 once it has arrived; an invalid raster when the
    // project has no blocks, cannot serve it (its record is damaged, the project is
    // not open) or wait has passed.
    Raster WaitForRootBlock(std::chrono::milliseconds wait);
    // Stores the SHA-256 of the root block's bytes as the block hash.
    void CreateBlockHash();

    // Render defaults written into the experiment "default" (which becomes current).
    void ApplyWindowDefaults(const std::string& values);
    void ApplyContrastDefaults(const std::string& values);
    void ApplyAbsorptionModel();
    void ApplyMIPModel();
    // The stored thresholds of a view as sample values of this project's type, one
    // (low, high) pair per channel.
    std::vector<glm::ivec2> GetThresholds(const std::string& experiment, int view);

private:
    // The implementation for one call of the named operation; null, after the
    // assertion naming the call, when the handle is empty.
    ProjectImplInterface* Open(const char* call) const;

    ProjectImplInterfacePtr m_implementation;
};
} // namespace ProjectIO
