#pragma once

#include "foundation/swcmanager/SkeletonScene.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/voxels/autoannotation/autocounting/KdTree.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

namespace TQ
{
class Camera;
}

class CaptureManager;
class GeometryRenderer;
class ISkeletonPlacement;
struct HelperGraph;

// One point of an assisted trace: the helper node it stands for and that node's
// position in skeleton space.
struct TracePoint
{
    int64_t helperIndex = 0;
    glm::vec3 position{0.0f};
};

// A vertex as the tools see it: its radius and its model-space position.
struct VertexSphere
{
    float radius = 0.0f;
    glm::vec3 position{0.0f};
};

// The vertex (or helper node, or contracted node) nearest to a point.
struct NearestNode
{
    int64_t id = 0;
    float radius = 0.0f;
    glm::vec3 position{0.0f};
};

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
    // way); the transform is kept. A stored value too short for its
    // record is skipped with a log line.
    void InjectDB(ProjectIO::DBAccessor db);

    // Maps skeleton space into the project's model space.
    glm::mat4 GetTransform() const { return m_transform; }
    // Under the mutex, since the drawing task reads the transform.
    void SetTransform(const glm::mat4& transform);
    bool GetIsDirectLinkingEnabled() const { return m_isDirectLinkingEnabled.load(); }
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

    // The hovered helper node, the live preview and the temporary (assisted) trace.
    // The hovered node has a guard of its own: the frame sets it while a graph is
    // built or a path searched, without waiting for them.
    void SetHoveredNode(bool hovered, const glm::vec3& position);
    void ClearOnTheFlyTrace();
    void ClearTempTrace();
    bool IsTempTraceEmpty() const { return m_tempTrace.empty(); }
    // Removes the points the last step appended to the temporary trace.
    void UndoTempTrace();
    // Turns the temporary trace into vertices of the type joined parent to child,
    // hanging from a vertex that lies exactly at its start and ending on one that
    // lies exactly at its end; then empties it.
    void TempTracingToSWC(int32_t type);

    // Assisted tracing over a cloud of helper points in skeleton space, each joined
    // to every point within the radius.
    void SetHelperNodes(const pointVec& nodes);
    // Appends a node at a model-space position (which receives its skeleton-space
    // form) and returns the index of the first node at that place.
    int64_t InsertHelperNode(glm::vec3& position);
    // The first node equal to the point, or the node count.
    size_t GetHelperNodeIndex(const point_t& point) const;
    size_t GetHelperNodeCount() const { return m_helperNodes.size(); }
    // Rebuilds the graph over the nodes; returns the number of helper edges. The
    // nodes are copied and the result installed under the mutex; the graph itself is
    // built outside it, so that the frame goes on meanwhile. A result whose nodes
    // were replaced or cleared in the meantime is dropped.
    int64_t RecalculateHelperGraph();
    // Read by the frame thread while the graph is built on another.
    int64_t GetNumberOfNodesCalculated() const { return m_numberOfNodesCalculated.load(); }
    float GetHelperGraphRadius() const { return m_helperGraphRadius; }
    void SetHelperGraphRadius(float radius) { m_helperGraphRadius = radius; }
    bool GetVisualizeHelperGraph() const { return m_visualizeHelperGraph; }
    void SetVisualizeHelperGraph(bool on) { m_visualizeHelperGraph = on; }
    bool GetVisualizeAllHelperGraphEdges() const { return m_visualizeAllHelperGraphEdges; }
    void SetVisualizeAllHelperGraphEdges(bool on) { m_visualizeAllHelperGraphEdges = on; }
    // The shortest path between the last two node indices, into the live preview
    // (replacing it) or appended to the temporary trace as one step. False when the
    // two nodes were joined directly: no path, or direct linking is on. Fewer than
    // two indices, or indices past the graph, are refused with the traces untouched.
    // The search runs outside the mutex on the graph of its start; a result whose
    // graph was replaced or cleared meanwhile is dropped, and false is answered.
    bool ComputeShortestPath(const std::vector<int64_t>& indices, bool onTheFly);
    void ClearHelperGraph();
    // Called outside the mutex, on the thread that does the work: after each helper
    // node a graph build has joined (with the nodes done and their count), and when
    // a path search has taken its graph. Set before the work starts.
    void SetHelperGraphProgress(std::function<void(int64_t done, size_t total)> progress);
    void SetPathSearchStart(std::function<void()> started);

    // Sholl analysis: spheres every interval round the origin vertex, counting the
    // edges of its component that cross each.
    void SetShollOrigin(int64_t id);
    // The origin's record; radius 0 when the origin is no vertex.
    SWCP::Vertex GetShollOrigin() const;
    void SetShollRadius(float interval);
    float GetShollRadius() const { return m_shollRadius; }
    int32_t GetShollSphereCount() const { return m_shollSphereCount; }
    // Writes "sholl_<time>.csv" to the documents folder and asks the capture manager
    // for a 1024 x 1024 picture, saved beside it as "sholl_<time>.png".
    void ComputeShollAnalysis(const std::string& unit, CaptureManager* captureManager);

    // Draws the frame's skeleton, helper graph, traces and Sholl spheres into the
    // renderer; a frame in which an edit holds the store draws nothing.
    void Update(GeometryRenderer& renderer, ISkeletonScene& scene);
    bool GetShowSWC() const { return m_showSWC; }
    void SetShowSWC(bool show) { m_showSWC = show; }
    // The vertex (or helper node) nearest to a model-space position, which receives
    // its skeleton-space form.
    NearestNode GetNearestPoint(glm::vec3& position, bool fromSkeleton = true) const;
    // Radius and model-space position of a vertex, or the stored position of a
    // helper node.
    VertexSphere GetVertex(int64_t id, bool fromSkeleton = true) const;
    // Whether the id names a vertex (or a helper node); the nearest-point search of
    // an empty store answers one that does not.
    bool HasVertex(int64_t id, bool fromSkeleton = true) const;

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

    // Proofreading. The ends and branch points of each neuron form a contracted
    // graph; the chains of vertices between them are its segments. A node is ready
    // once its parent node is visited, and visiting it marks its whole segment.
    struct ContractedNode
    {
        // The vertex next to this node on the way to its parent node (the node's
        // own id for the start node of a neuron).
        int64_t parentVertex = 0;
        // The nearest node towards the start of the neuron; -1 for the start node.
        int64_t parentNode = 0;
        bool isVisited = false;
        bool isReady = false;
    };
    // The setting that builds the contracted graph at each load and vertex
    // deletion, keeps the stored visited marks and draws the proofreading colours.
    static constexpr const char* kProofreadingSetting = "skeletonProofreading";
    // Whether the setting was on when the skeletons were last loaded.
    bool IsProofreadingOn() const { return m_proofreadingMode; }

    // Visits a contracted node: marks the vertices of its segment up to its parent
    // node and makes its child nodes ready. Ids that are no node change nothing.
    void SetVisited(int64_t nodeId);
    // Undoes the latest visit and rewrites the project's proofreading file; false
    // when there is nothing to undo or the latest visit is of a start node.
    bool UndoLastVisit(const std::string& projectName);
    // True when the vertex has exactly one neighbour.
    bool IsLeaf(int64_t id);
    // False for ids that are no contracted node.
    bool IsReady(int64_t nodeId);
    int32_t GetVisitedCount() const { return m_visitedCount; }
    int32_t GetContractedNodeCount();
    // Writes the visited node ids to "<project>_proofread.json" in the local
    // application-data folder, replacing the previous file.
    void WriteJSON(const std::string& projectName);
    // Replays the visits the project's proofreading file holds. False, with nothing
    // changed, for a file that is missing, unreadable or not a proofreading record.
    bool ReadJSON(const std::string& projectName);
    // The file-name part of a project's proofreading file: the project name as one
    // safe file-name component, then "_proofread.json".
    static std::string ProofreadingFileName(const std::string& projectName);

    // The contracted node nearest to a model-space point, which receives its
    // skeleton-space form; id -1 when the graph is empty.
    NearestNode GetNearestNode(glm::vec3& point);
    // Turns and moves the project so that the latest branch point with an
    // unvisited segment sits a quarter unit in front of the target along the
    // camera's viewing direction, that segment pointing along the camera's up.
    void TeleportToNextNode(ISkeletonPlacement& placement, const TQ::Camera& camera, const glm::vec3& target);
    // The shortest rotation taking the direction of start onto that of
    // destination; a half turn for opposite directions, the identity when either
    // vector is zero.
    static glm::quat RotationBetweenVectors(glm::vec3 start, glm::vec3 destination);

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
    // Model-space position of a skeleton point.
    glm::vec3 ToModelSpace(const glm::vec3& position) const;
    // Appends the path walked from the goal back to the start (as the search gave it)
    // to the trace, start first, leaving out the nodes the trace holds already. The
    // caller holds m_mutex.
    void AppendWalk(const HelperGraph& graph, const std::vector<int64_t>& walk, std::vector<TracePoint>& target,
                    bool temporary);
    void WriteVertex(const SWCP::Vertex& vertex);
    void WriteEdge(const SWCP::Edge& edge);
    void DeleteKey(const std::string& name);
    // Removes the stored vertices and edges of the current experiment.
    void DeleteStoredSkeleton();
    // Model space into skeleton space.
    glm::vec3 ToSkeletonSpace(const glm::vec3& position) const;

    // Proofreading; the caller holds m_mutex.
    // Builds the contracted graph of every component anew from its first end.
    void BuildContractedGraph();
    // Contracts the tree behind start, reached from the vertex parent.
    void Contract(int64_t start, int64_t parent, std::map<int64_t, bool>& reached);
    SWCP::Vertex* FindVertex(int64_t id);
    bool IsVertexVisited(int64_t id);
    void SetVertexVisited(int64_t id, bool visited);
    const std::vector<int64_t>& NeighboursOf(int64_t id) const;
    // The latest branch point with an unvisited neighbour; spent ones are popped.
    std::optional<int64_t> NextOpenBranch();
    // Skeleton-space position of the branch point's first unvisited neighbour.
    std::optional<glm::vec3> FirstOpenNeighbour(int64_t branch);
    // The visited node ids in ascending order.
    std::vector<int64_t> VisitedNodeIds() const;
    void WriteProofreadingFile(const std::string& projectName, const std::vector<int64_t>& visited) const;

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
    // Replaced whole, under m_mutex, by each build and by ClearHelperGraph; never null.
    std::shared_ptr<const HelperGraph> m_helperGraph;
    // Counts the replacements of m_helperNodes by SetHelperNodes and ClearHelperGraph,
    // under m_mutex, so that a build over nodes since replaced is dropped.
    uint64_t m_helperNodesGeneration = 0;
    std::function<void(int64_t, size_t)> m_helperGraphProgress;
    std::function<void()> m_pathSearchStart;
    std::atomic<bool> m_visualizeHelperGraph{false};
    std::atomic<bool> m_visualizeAllHelperGraphEdges{true};
    std::atomic<float> m_helperGraphRadius{15.0f};
    std::atomic<bool> m_showSWC{true};
    bool m_loopControl = false;
    bool m_componentColoring = false;
    // Taken from the setting at construction and at every load, so that the
    // contracted graph, the kept marks and the colours always belong together.
    std::atomic<bool> m_proofreadingMode{false};
    int32_t m_visitedCount = 0;
    int64_t m_componentCount = 0;
    std::map<int64_t, int64_t> m_componentOf;
    std::map<int64_t, std::vector<int64_t>> m_componentMembers;
    std::map<int64_t, int32_t> m_sectionMapping;
    ProjectIO::DBAccessor m_db;
    // The contracted graph by node id, the branch points (and start nodes) that may
    // still have unvisited segments, and the visited nodes in order of their visits.
    std::map<int64_t, ContractedNode> m_contractedNodes;
    std::vector<int64_t> m_branchStack;
    std::vector<int64_t> m_visitHistory;
    // Set while a load has not completed: a store that holds only part of the
    // database must not write over the records it did not read.
    std::atomic<bool> m_loadIncomplete{false};
    mutable std::atomic<bool> m_loadIncompleteLogged{false};
    bool m_hasVoltageData = false;
    // Element t maps vertex numbers to their voltage at time step t.
    std::vector<std::map<int32_t, float>> m_voltageSeries;
    float m_voltageMin = 0.0f;
    float m_voltageMax = 0.0f;
    pointVec m_helperNodes;
    // (neighbour index, node index) of every edge added to the helper graph.
    std::vector<std::pair<int32_t, int32_t>> m_helperEdges;
    std::vector<TracePoint> m_onTheFlyTrace;
    std::vector<TracePoint> m_tempTrace;
    // The hovered node, set on the frame thread and read by the drawing task as a pair.
    mutable std::mutex m_hoverMutex;
    glm::vec3 m_hoveredPosition{0.0f};
    bool m_isHovered = false;
    // How many points each step appended to m_tempTrace.
    std::vector<int64_t> m_tempTraceSteps;
    // Ids may be negative, so "no origin" is a state of its own.
    int64_t m_shollOrigin = 0;
    bool m_hasShollOrigin = false;
    float m_shollRadius = 0.0f;
    int32_t m_shollSphereCount = 0;
    // Read by the path searches on their workers.
    std::atomic<bool> m_isDirectLinkingEnabled{false};
    std::atomic<int64_t> m_numberOfNodesCalculated{0};
};
