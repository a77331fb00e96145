#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SWCP
{
struct Graph;
}
class MeshManager;

// The base of every project implementation: the project's metadata database and
// the records kept in it. Almost every record lives under the current experiment
// ("experiment::record"); operations that name an experiment select it first,
// which also makes it the project's current experiment.
class ProjectMeta
{
public:
    ProjectMeta() = default;

    // Removes the experiment's list entry and every one of its records. Global
    // keys and other experiments stay; the current experiment is not changed.
    virtual bool DeleteExperiment(const std::string& experiment);
    // Lists the experiment (an existing entry is rewritten).
    virtual void AddExperiment(const std::string& experiment);
    // Makes a listed experiment current, in memory and in the database.
    virtual void SetExperiment(const std::string& experiment);
    // Replaces the family of records under the key prefix in one experiment by a
    // byte-for-byte copy of those of another.
    virtual bool CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to);
    // Replaces every record of one experiment by a copy of another's. The target is
    // not listed by this; AddExperiment makes it selectable.
    virtual bool CopyExperiment(const std::string& from, const std::string& to);
    // The stored current experiment, "default" when none is stored.
    virtual std::string GetCurrentExperiment();
    // The volume's cut planes as the experiment stores them.
    virtual std::vector<glm::vec4> GetCutplanes(const std::string& experiment);
    // Replaces the in-memory frame that annotation imports and exports convert with;
    // until then they use the project's own frame (ProjectFrame).
    virtual void SetCoordinateFrame(const ProjectIO::CoordinateFrame& frame);

    // Counting points of the experiment.
    virtual int GetNumberOfCounts(const std::string& experiment);
    // Removes the experiment's counting points and restarts their ids at 0.
    virtual void DeleteCounts(const std::string& experiment);
    // Counting-point files in the coordinate frame: the exports write the
    // experiment's points (after the statistics of its last proofreading); the
    // imports replace them by the file's. False, and nothing changed, for an
    // unknown experiment or a file that cannot be read or is malformed.
    virtual bool ExportCountJSON(const std::string& experiment, const std::string& path);
    virtual bool ExportCountCSV(const std::string& experiment, const std::string& path);
    virtual bool ImportCountJSON(const std::string& experiment, const std::string& path);
    virtual bool ImportCountCSV(const std::string& experiment, const std::string& path);
    // Vaa3D markers, in voxels from the corner of a volume of volumeSize voxels.
    virtual bool ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path,
                                         glm::vec3 volumeSize);
    // Stores each list as one colour of counting points (list i gets colour i, at
    // most seven colours) in the current experiment, positions given in the
    // coordinate frame. Ids restart at 0, replacing points stored under them.
    // False for an empty list of lists.
    virtual bool ImportCountLists(const std::vector<std::vector<glm::vec3>>& lists);

    // Tracking series of the experiment.
    virtual int GetNumberOfOnionSeries(const std::string& experiment);
    virtual bool DeleteOnionSeries(const std::string& experiment);
    // Series files in the coordinate frame: the export writes the experiment's
    // series; the import replaces them by the file's (false, and nothing changed,
    // when the file cannot be read or holds a line of the wrong length).
    virtual bool ExportOnionSeriesCSV(const std::string& experiment, const std::string& path);
    virtual bool ImportOnionSeriesCSV(const std::string& experiment, const std::string& path);
    // Points over all traces of the experiment (not the number of traces).
    virtual int GetNumberOfTraces(const std::string& experiment);
    virtual bool DeleteTraces(const std::string& experiment);
    // Trace files in the coordinate frame: the exports write the experiment's
    // traces; the imports replace them by the file's (false, and nothing changed,
    // when the file cannot be read or is malformed).
    virtual bool ExportTraceJSON(const std::string& experiment, const std::string& path);
    virtual bool ExportTraceCSV(const std::string& experiment, const std::string& path);
    virtual bool ImportTraceJSON(const std::string& experiment, const std::string& path);
    virtual bool ImportTraceCSV(const std::string& experiment, const std::string& path);
    // Distance and angle measurements of the experiment.
    virtual int GetNumberOfMeasurements(const std::string& experiment);
    virtual void DeleteMeasurements(const std::string& experiment);
    // Measurement files in the coordinate frame: the exports write the experiment's
    // measurements (the CSV only the distances); the CSV import replaces the stored
    // distances by the file's lines, taken as project-local coordinates, and the
    // JSON import replaces distances and angles (false, and nothing changed, when
    // the file cannot be read or is malformed).
    virtual bool ExportMeasurementJSON(const std::string& experiment, const std::string& path);
    virtual bool ExportMeasurementCSV(const std::string& experiment, const std::string& path);
    virtual bool ImportMeasurementJSON(const std::string& experiment, const std::string& path);
    virtual bool ImportMeasurementCSV(const std::string& experiment, const std::string& path);

    // Skeletons: the number of stored vertices, and removal of vertices, edges and
    // section bookkeeping.
    virtual int GetNumberOfSkeletonNodes(const std::string& experiment);
    virtual bool DeleteSkeletons(const std::string& experiment);
    // NEURON hoc files in the coordinate frame: the export writes the experiment's
    // skeleton; the import replaces it by the files' (false, and nothing changed,
    // when a file cannot be read or is malformed).
    virtual bool ExportSkeletonHOC(const std::string& experiment, const std::string& path);
    // Skeleton files in the coordinate frame. The exports write one SWC or CSV file
    // per connected component (numbered after the given name), or the adjacency and
    // position lists beside the given name; the imports replace the experiment's
    // skeleton by the files' (several SWC files join into one), and a graph adds to
    // the current experiment's.
    virtual bool ExportSkeletonSWC(const std::string& experiment, const std::string& path);
    virtual bool ExportSkeletonCSV(const std::string& experiment, const std::string& path);
    virtual bool ExportAdjacencyListCSV(const std::string& experiment, const std::string& path);
    virtual bool ImportSkeletonSWC(const std::string& experiment, const std::vector<std::string>& paths);
    // Positions in Vaa3D's convention; dimensions are the volume's in voxels.
    virtual bool ImportSkeletonSWCFromVaa3D(const std::string& experiment, const std::string& path,
                                            glm::vec3 dimensions);
    virtual bool ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths);
    virtual bool ImportSWCGraph(SWCP::Graph& graph);

    // Mesh files. The imports and the export run on the mesh I/O job's thread and
    // return at once (false, and nothing started, for an unknown experiment); the
    // texts hold one path or name per line, each line ending at CR LF, CR or LF, and
    // blank lines name nothing. Each file becomes a mesh named after its file name;
    // mesh i is written to path i as OBJ text. The synchronous import returns the
    // store's result.
    virtual bool ImportMeshOBJs(const std::string& experiment, const std::string& paths);
    virtual bool ImportMeshOBJsSync(const std::string& experiment, const std::vector<boost::filesystem::path>& paths);
    virtual bool ExportMeshOBJs(const std::string& experiment, const std::string& names, const std::string& paths);
    // The job's progress: cancel, percentage (0 without a job; the first answer of
    // 100 or more ends the job), the file in hand and (item in hand, items). The
    // name and the counts of an ended job stay readable until the next job starts.
    virtual void CancelMeshIO();
    virtual float GetMeshIOPercentage();
    virtual std::string GetMeshIOName();
    virtual std::pair<int, int> GetMeshIOItemizedProgress();

    // Meshes. A mesh exists while its "meshMeta::" record does; its name is the text
    // after the last ':' of its keys. Colours cross as 0xAARRGGBB, alpha 255 when read.
    virtual std::map<std::string, std::pair<int, int>> GetMeshNamesAndSizes(const std::string& experiment);
    virtual void DeleteMeshByName(const std::string& experiment, const std::string& mesh);
    // Copies every record of the mesh to the new name, then deletes the old one. A
    // black colour is not copied. Renaming a mesh to its own name changes nothing.
    virtual void RenameMesh(const std::string& experiment, const std::string& from, const std::string& to);
    // Every mesh record but the placements ("meshTransform::"), which a mesh later
    // stored under the same name picks up; tags stay too.
    virtual bool DeleteAllMeshes(const std::string& experiment);
    // Stores red, green and blue of the colour (the alpha byte is dropped); the mesh
    // need not exist.
    virtual bool SetMeshColor(const std::string& experiment, const std::string& mesh, const int& color);
    // Gives the meshes, in key order, consecutive entries of the indexed colour cycle
    // from a random start.
    virtual bool RandomizeMeshColors(const std::string& experiment);
    virtual std::map<std::string, int> GetMeshColors(const std::string& experiment);

    // Molecular structures placed in the project, by structure id.
    virtual bool SetPDB(const std::string& experiment, const std::string& id, const glm::mat4& placement);
    virtual std::vector<std::string> GetPDBs(const std::string& experiment);
    // Removes the placement; the embedded copy stays.
    virtual bool DeletePDB(const std::string& experiment, const std::string& id);
    // Copies each placed structure's cache file from the program-data folder into the
    // project, so that it opens where the cache is missing. Structures without a
    // cache file are skipped.
    virtual void EmbedPDBs(const std::string& experiment);

    // Mesh tags: the experiment's list "meshTags" and each mesh's own list.
    virtual std::vector<std::string> GetTags(const std::string& experiment);
    // False when the tag is already defined.
    virtual bool CreateTag(const std::string& experiment, const std::string& tag);
    // Removes the definition and its opacity; meshes keep carrying the tag.
    virtual bool DeleteTag(const std::string& experiment, const std::string& tag);
    // False when the tag is not defined; the mesh need not exist.
    virtual bool AddTagToMesh(const std::string& experiment, const std::string& tag, const std::string& mesh);
    virtual bool RemoveTagFromMesh(const std::string& experiment, const std::string& tag, const std::string& mesh);
    virtual std::vector<std::string> GetMeshTags(const std::string& experiment, const std::string& mesh);
    virtual void SetTagOpacity(const std::string& experiment, const std::string& tag, float opacity);

    // The record of an experiment's mesh review, and the member of its document that
    // holds the review.
    static constexpr const char* kMeshReviewName = "meshReview";
    // Meshes graded "Good" or "Bad" in the experiment's mesh review.
    virtual int GetNumberOfReviewedMeshes(const std::string& experiment);
    virtual bool DeleteMeshReview(const std::string& experiment);
    // Writes the experiment's mesh review document to the file; false when there is
    // no review or the file cannot be written.
    virtual bool ExportMeshReviewJSON(const std::string& experiment, const std::string& path);
    // Replaces the experiment's mesh review by the file's document when it holds a
    // review; false when the file cannot be read or parsed.
    virtual bool ImportMeshReviewJSON(const std::string& experiment, const std::string& path);

    // The remote volume that the experiment mirrors.
    virtual bool SetDVIDFields(const std::string& experiment, const std::string& server, const std::string& uuid,
                               const std::string& dataTypeName);
    virtual std::string GetDVIDServer(const std::string& experiment);
    virtual std::string GetDVIDUUID(const std::string& experiment);
    virtual std::string GetDVIDDataTypeName(const std::string& experiment);

    // Text labels, kept under their creation time (UTC, to the second). Creating a
    // label replaces one with the same text.
    virtual bool CreateLabel(const std::string& experiment, const std::string& text);
    // Deletes the label with this time stamp or, failing that, the oldest label with
    // this text. False when no label matches.
    virtual bool DeleteLabel(const std::string& experiment, const std::string& label);
    // Label texts, oldest first.
    virtual std::vector<std::string> GetLabels(const std::string& experiment);

    // Global settings; each getter answers its default for a setting never stored.
    virtual void SetCitation(const std::string& citation);
    virtual std::string GetCitation();

    // The imported multivariate table: its point count, its import from a CSV file
    // with a header line, and its removal. The import makes the file's table the one
    // the project shows; false when the file was not imported.
    virtual int GetNumberOfMVDPoints(const std::string& experiment);
    virtual bool ImportMultivariateDataCSV(const std::string& experiment, const std::string& path);
    virtual bool DeleteMultivariateData(const std::string& experiment);

    // Corners of a saved region's box, in voxel units; (0, 0, 0) for an unknown region.
    virtual glm::vec3 GetMinROIPoint(const std::string& experiment, int regionId);
    virtual glm::vec3 GetMaxROIPoint(const std::string& experiment, int regionId);

    // Where in the specimen the volume was acquired.
    virtual void SetAcquisitionCoordinate(const glm::vec3& coordinate);
    virtual glm::vec3 GetAcquisitionCoordinate();
    virtual std::string GetProjectName() = 0;
    // The folder that an acquisition writes new time points into, and how many files
    // (one per channel) make one image there.
    virtual void SetLiveAcquisitionDirectory(const std::string& directory);
    virtual std::string GetLiveAcquisitionDirectory();
    virtual void SetLiveFilesPerImage(int count);
    virtual int GetLiveFilesPerImage();
    // The SHA-256 text of the root block, a global record.
    virtual std::string GetBlockHash();
    virtual void SetBlockHash(const std::string& hash);

    // Render defaults: each selects the experiment "default" (making it current) and
    // writes stored uniforms of its volume render "MultipurposeShader", view 0.
    // Thresholds and windows are in log space: -4 the darkest sample, 0 the brightest.
    // Text of space-separated numbers: one or two give the common threshold and
    // window, more give per-channel (low, high) pairs.
    virtual void ApplyWindowDefaults(const std::string& values);
    // One number is the common contrast, more are per-channel contrasts.
    virtual void ApplyContrastDefaults(const std::string& values);
    // Emission and absorption with opacity ln 2.
    virtual void ApplyAbsorptionModel();
    // Maximum intensity projection.
    virtual void ApplyMIPModel();

    // Not virtual: every implementation shares these.
    // Analysis parameters.
    float GetGrayLevelDensityRatio();
    void SetGrayLevelDensityRatio(float ratio);
    uint16_t GetMedianFilterSize();
    void SetMedianFilterSize(uint16_t size);
    float GetSampleWeight();
    void SetSampleWeight(float weight);
    bool GetUseDensityRatio();
    void SetUseDensityRatio(bool use);
    // The estimated sum of the samples of a channel (counted from 0).
    uint64_t GetTotalGrayLevelEstimate(int channel);
    void SetTotalGrayLevelEstimate(int channel, uint64_t sum);
    // Whether the estimate was ever stored (the key of the first channel exists).
    bool HasTotalGrayLevelEstimate() const;
    // The image size before padding to whole blocks.
    glm::ivec3 GetUnpaddedImageDimensions();
    void SetUnpaddedImageDimensions(const glm::ivec3& dimensions);

    // The stored thresholds of the experiment's active render mode in view (preset)
    // view, as (low, high) sample values per channel for the sample type code
    // (0 for 8-bit, 1 for 16-bit, ...). n entries (0, 0) when the experiment does not
    // exist; (0, largest sample) for a channel without stored thresholds.
    std::vector<glm::ivec2> GetThresholds(const std::string& experiment, int view, int dataType, int channelCount);
    // Stores the region's mask resized to the block size.
    bool SetMaskRaster(Raster raster, int regionId, const std::string& experiment, const glm::ivec3& blockSize);

    // The frame that imports and exports convert with: the one set last, else the
    // project's own, which follows the stored voxel size and the extent.
    ProjectIO::CoordinateFrame GetCoordinateFrame();
    // A new voxel size: a frame that was set takes it, keeping its origin, units
    // and extent, so that files keep converting with the size the records use.
    void FollowVoxelSize(const glm::vec3& voxelSize);

protected:
    // Destroyed through the implementation interface, which adds the virtual destructor.
    ~ProjectMeta() = default;

    // Selects a listed experiment, or reports the unknown name and returns false;
    // callers then return their empty result without touching the database.
    bool SelectExperiment(const std::string& experiment);
    // Waits for a running mesh import or export and drops the job, then closes the
    // database, which must not close under the job.
    void CloseDatabase();
    // Replaces the mesh job by a new one on the experiment; false, and the running
    // job left alone, when the experiment is not listed.
    bool StartMeshJob(const std::string& experiment);
    // The frame of a project that was given none: the default frame here; projects
    // with a voxel size and an extent build theirs from them.
    virtual ProjectIO::CoordinateFrame ProjectFrame();

    ProjectIO::DBAccessor m_dbAccessor;
    // The frame given by SetCoordinateFrame; empty until one is given.
    std::optional<ProjectIO::CoordinateFrame> m_coordinateFrame;
    // The store that runs the last started mesh import or export; null when none.
    std::shared_ptr<MeshManager> m_meshIOJob;
    // How the last job ended, kept once the job itself is released.
    struct EndedMeshIO
    {
        std::string name;
        std::pair<int, int> items{0, 0};
    };
    EndedMeshIO m_lastMeshIO;
};
