#pragma once

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace boost::filesystem
{
class path;
}

namespace ProjectIO
{
class CoordinateFrame;
}

// The neuron skeletons of one project: vertices joined by parent-to-child edges
// into trees (loops may exist while loop control is off), kept whole in memory in
// skeleton space (physical units from the volume's centre) and mirrored into the
// project database in voxel units. Every vertex belongs to one numbered connected
// component. Edits run on the frame thread; m_mutex guards the graph, its indexes
// and the components against the per-frame drawing, and the database is written
// after the in-memory change, outside the lock.
class SWCManager
{
public:
    SWCManager();
    ~SWCManager();

    // Replaces the skeleton, its indexes, its components and the section mapping
    // with what the database holds (older "vertex::" records are converted on the
    // way); the transform is kept. A stored value too short for its record throws.
    void InjectDB(ProjectIO::DBAccessor db);

    // Maps skeleton space into the project's model space.
    glm::mat4 GetTransform() const { return m_transform; }
    void SetTransform(const glm::mat4& transform) { m_transform = transform; }
    bool GetIsDirectLinkingEnabled() const { return m_isDirectLinkingEnabled; }
    void SetIsDirectLinkingEnabled(bool enabled) { m_isDirectLinkingEnabled = enabled; }

    // Rebuilds the id index, the drawable edge pairs and the neighbour lists from
    // the graph. The caller holds m_mutex.
    void RebuildIndices();
    // Numbers every connected component anew, 1, 2, ... in vertex-list order.
    void LabelComponents();
    // Depth-first listing from start for the exports: appends each vertex first
    // reached to out and maps its id to the 1-based position of the vertex it was
    // reached from. The caller lists and marks start itself.
    void DfsCollect(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t ownId,
                    std::vector<SWCP::Vertex>& out, int64_t parentPosition, std::map<int64_t, int64_t>& parentOf);

    // Marks every vertex reachable from start without entering the excluded id.
    void Dfs(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t excludedId);
    // The same traversal, moving every vertex it marks into the component.
    void DfsComponentPainter(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t component,
                             int64_t excludedId);
    // The palette colour of the vertex's component.
    glm::ivec3 GetColorByComponent(int64_t id);
    bool GetLoopControl() const { return m_loopControl; }

    // Edits. Positions are given in model space and receive their skeleton-space
    // form; unless "demoMode" is on, each change is written to the database.
    int64_t InsertPoint(glm::vec3& position, float radius, int32_t type);
    // Adds the edge parent -> child unless loop control refuses it.
    void InsertEdge(int64_t childId, int64_t parentId);
    // Removes the vertex with every edge that touches it. Unknown ids change nothing.
    void DeletePoint(int64_t id);
    void UpdatePosition(int64_t id, glm::vec3& position);
    void UpdateType(int64_t id, int32_t type);

    // Imports write the database only; memory shows them after the next InjectDB.
    // Replaces the stored skeleton by the files' records, given in the user frame;
    // each file's ids are raised by the record count of the files before it.
    bool IngestSWCs(const std::vector<boost::filesystem::path>& files, const std::string& projectName,
                    const ProjectIO::CoordinateFrame& frame);
    // Replaces the stored skeleton by one file in Vaa3D's convention (voxel
    // positions from the corner, y reversed); dimensions are the volume's in voxels.
    bool IngestSWCFromVaa3D(const boost::filesystem::path& file, const glm::vec3& dimensions,
                            const std::string& projectName);
    // Adds or replaces the graph's records, given in the user frame.
    bool IngestSWCGraph(const SWCP::Graph& graph, const ProjectIO::CoordinateFrame& frame);

    // Exports in the user frame. DumpSWC and DumpCSV write one file per connected
    // component, renumbered 1, 2, ... in depth-first order; false when a file
    // cannot be opened (earlier files stay).
    bool DumpSWC(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame,
                 const std::string& projectName);
    bool DumpCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool DumpPositionsCSV(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame);
    bool DumpAdjListCSV(const boost::filesystem::path& path);

    // NEURON hoc files. The import reads the files in order and replaces the
    // skeleton and its section numbers, in memory (as read) and in the database
    // (converted from the user frame). False, with nothing changed,
    // when a file cannot be read or holds a number that does not convert.
    bool IngestHOCs(const std::vector<std::string>& files, const std::string& projectName,
                    const ProjectIO::CoordinateFrame& frame);
    // Writes the skeleton, cut into sections, in the user frame; false when the
    // file cannot be written.
    bool DumpHOC(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame,
                 const std::string& projectName);

    // Replaces the skeleton on show (not the stored one) with the neurons of a
    // MouseLight JSON file. False, with the skeleton unchanged, when the file
    // cannot be read or parsed; samples of the wrong form are skipped.
    bool ImportDragAndDroppedMouseLightJSON(const std::string& path);
    // Merges the per-vertex voltage series of the folder the setting names: one
    // file per vertex, named by its number, one voltage per time step and line.
    void ImportVoltageData();
    static constexpr const char* kVoltageFolderSetting = "voltageFolder";

private:
    friend struct SWCManagerTestAccess;

    // One connected component in depth-first order, with each listed vertex's
    // parent number (-1 for the first).
    struct ComponentListing
    {
        std::vector<SWCP::Vertex> vertices;
        std::vector<int64_t> parents;
    };
    std::vector<ComponentListing> ListComponents();

    glm::vec3 ReadVoxelSize() const;
    // The database form of a vertex: voxel units at the current voxel size.
    SWCP::Vertex ToStored(const SWCP::Vertex& vertex) const;
    bool IsWriting() const;
    void WriteVertex(const SWCP::Vertex& vertex);
    void WriteEdge(const SWCP::Edge& edge);
    void DeleteKey(const std::string& name);
    // Removes the stored vertices and edges of the current experiment.
    void DeleteStoredSkeleton();
    // Model space into skeleton space.
    glm::vec3 ToSkeletonSpace(const glm::vec3& position) const;

    // Component bookkeeping; the caller holds m_mutex.
    void MoveToComponent(int64_t id, int64_t component);
    // False when the edge would close a loop while loop control is on.
    bool ApplyEdgeRule(int64_t parentId, int64_t childId);
    void ApplyDeletionRule(int64_t id, const std::vector<int64_t>& neighbours);
    // The shared depth-first walk of Dfs and DfsComponentPainter; component 0
    // only marks.
    void Traverse(int64_t startId, std::map<int64_t, bool>& visited, int64_t excludedId, bool paint,
                  int64_t component);

    glm::mat4 m_transform{1.0f};
    SWCP::Graph m_graph;
    std::map<int64_t, std::vector<int64_t>> m_adjacency;
    std::map<int64_t, int32_t> m_vertexIndex;
    std::vector<std::pair<int64_t, int64_t>> m_edgeIndexPairs;
    std::mutex m_mutex;
    bool m_showSWC = true;
    bool m_loopControl = false;
    bool m_componentColoring = false;
    // The proofreading switch is fixed off in this build.
    static constexpr bool m_proofreadingMode = false;
    int32_t m_visitedCount = 0;
    int64_t m_componentCount = 0;
    std::map<int64_t, int64_t> m_componentOf;
    std::map<int64_t, std::vector<int64_t>> m_componentMembers;
    std::map<int64_t, int32_t> m_sectionMapping;
    ProjectIO::DBAccessor m_db;
    bool m_hasVoltageData = false;
    // Element t maps vertex numbers to their voltage at time step t.
    std::vector<std::map<int32_t, float>> m_voltageSeries;
    float m_voltageMin = 0.0f;
    float m_voltageMax = 0.0f;
    bool m_isDirectLinkingEnabled = false;
    int64_t m_numberOfNodesCalculated = 0;
};
