#include "foundation/swcmanager/SWCManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/HelperGraph.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/swcmanager/SkeletonUnits.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <glm/vec4.hpp>

namespace
{
// The id written at the end of a vertex key, false when the key does not end in
// a decimal number (this program never writes one).
bool KeyId(const std::string& key, int64_t& id)
{
    const size_t colon = key.rfind(':');
    const std::string digits = colon == std::string::npos ? key : key.substr(colon + 1);
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '-'))
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (errno == ERANGE || end != digits.c_str() + digits.size())
        return false;
    id = static_cast<int64_t>(value);
    return true;
}

// Every non-empty record under the full prefix, in key order. A record that does
// not decode is logged and skipped; false when the database could not be read
// to the end.
template <typename Record>
bool ReadRecords(const ProjectIO::DBAccessor& db, const std::string& prefix,
                 std::vector<std::pair<std::string, Record>>& out)
{
    out.clear();
    return db.ForEachWithPrefix(prefix, [&out](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        Record record{};
        try
        {
            ProjectIO::DBValueCodec::Decode(value, size, record);
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "Skeleton record \"%s\" (%zu bytes) cannot be read and is skipped: %s", key.c_str(),
                       size, e.what());
            return;
        }
        out.emplace_back(key, std::move(record));
    });
}

// Flags a failed load until the scope ends with Complete.
class LoadGuard
{
public:
    explicit LoadGuard(std::atomic<bool>& incomplete) : m_incomplete(incomplete) { m_incomplete = true; }
    void Complete() { m_complete = true; }
    ~LoadGuard()
    {
        if (m_complete)
            m_incomplete = false;
    }

private:
    std::atomic<bool>& m_incomplete;
    bool m_complete = false;
};
} // namespace

SWCManager::SWCManager()
    : m_helperGraph(std::make_shared<HelperGraph>()),
      m_loopControl(ConfigManager::GetBoolVariable("loopControl")),
      m_componentColoring(ConfigManager::GetBoolVariable("componentColoring")),
      m_proofreadingMode(ConfigManager::GetBoolVariable(kProofreadingSetting))
{
}

void SWCManager::SetTransform(const glm::mat4& transform)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transform = transform;
}

SWCManager::~SWCManager() = default;

glm::vec3 SWCManager::ReadVoxelSize() const
{
    return m_db.Read("voxelSize", glm::vec3(1.0f));
}

SWCP::Vertex SWCManager::ToStored(const SWCP::Vertex& vertex) const
{
    return SkeletonUnits::ToVoxelUnits(vertex, ReadVoxelSize());
}

void SWCManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_proofreadingMode = ConfigManager::GetBoolVariable(kProofreadingSetting);
    LoadGuard guard(m_loadIncomplete);
    m_loadIncompleteLogged = false;
    {
        // Emptied together with everything derived from it, so that a load that
        // stops on a bad record leaves a consistent, empty store.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices.clear();
        m_graph.edges.clear();
        m_sectionMapping.clear();
        m_contractedNodes.clear();
        RebuildIndices();
        m_componentCount = 0;
        m_componentOf.clear();
        m_componentMembers.clear();
    }

    const glm::vec3 voxelSize = ReadVoxelSize();

    // Older projects kept vertices in physical units under "vertex::"; they are
    // brought into the current form once, whatever the demo mode.
    std::string legacyPrefix;
    if (m_db.MakeKey(SWCRecords::kLegacyVertexPrefix, legacyPrefix))
    {
        std::vector<std::pair<std::string, SWCP::Vertex>> legacy;
        if (!ReadRecords(m_db, legacyPrefix, legacy))
            throw std::runtime_error("the older skeleton records could not be read to the end");
        for (const auto& [key, vertex] : legacy)
        {
            std::string newKey;
            if (m_db.MakeKey(SWCRecords::VertexName(vertex.id), newKey))
                SWCRecords::PutSWCVertex(m_db, newKey, SkeletonUnits::ToVoxelUnits(vertex, voxelSize));
        }
        if (!legacy.empty())
            m_db.DeleteAll(SWCRecords::kLegacyVertexPrefix);
    }

    std::vector<std::pair<std::string, SWCP::Vertex>> vertices;
    std::vector<std::pair<std::string, SWCP::Edge>> edges;
    std::vector<std::pair<std::string, SWCRecords::SectionMapping>> mappings;
    std::string prefix;
    if (m_db.MakeKey(SWCRecords::kVertexPrefix, prefix) && !ReadRecords(m_db, prefix, vertices))
        throw std::runtime_error("the skeleton's vertices could not be read to the end");
    if (m_db.MakeKey(SWCRecords::kEdgePrefix, prefix) && !ReadRecords(m_db, prefix, edges))
        throw std::runtime_error("the skeleton's edges could not be read to the end");
    if (m_db.MakeKey(SWCRecords::kSectionMappingPrefix, prefix) && !ReadRecords(m_db, prefix, mappings))
        throw std::runtime_error("the skeleton's section numbers could not be read to the end");

    // Keys come in byte order ("10" before "2"); the list follows the numeric ids.
    std::vector<std::pair<int64_t, size_t>> order;
    order.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        int64_t id = 0;
        if (!KeyId(vertices[i].first, id))
        {
            LogMessage(2, "Skeleton record \"%s\" has no vertex number in its key and is skipped",
                       vertices[i].first.c_str());
            continue;
        }
        order.emplace_back(id, i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices.reserve(vertices.size());
        for (const auto& [sortId, index] : order)
        {
            SWCP::Vertex vertex = SkeletonUnits::ToPhysicalUnits(vertices[index].second, voxelSize);
            // Proofreading resumes from the stored marks.
            if (!m_proofreadingMode)
                vertex.visited = false;
            m_graph.vertices.push_back(vertex);
        }
        m_graph.edges.reserve(edges.size());
        for (const auto& entry : edges)
            m_graph.edges.push_back(entry.second);
        for (const auto& entry : mappings)
            m_sectionMapping[entry.second.first] = entry.second.second;
        RebuildIndices();
    }
    LabelComponents();
    if (m_proofreadingMode)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        BuildContractedGraph();
    }
    guard.Complete();
}

void SWCManager::RebuildIndices()
{
    m_vertexIndex.clear();
    m_edgeIndexPairs.clear();
    m_adjacency.clear();
    for (size_t i = 0; i < m_graph.vertices.size(); ++i)
        m_vertexIndex[m_graph.vertices[i].id] = static_cast<int32_t>(i);
    for (const SWCP::Edge& edge : m_graph.edges)
    {
        const auto parent = m_vertexIndex.find(edge.idParent);
        const auto child = m_vertexIndex.find(edge.idChild);
        if (parent == m_vertexIndex.end() || child == m_vertexIndex.end())
            continue;
        m_edgeIndexPairs.emplace_back(parent->second, child->second);
        m_adjacency[edge.idChild].push_back(edge.idParent);
        m_adjacency[edge.idParent].push_back(edge.idChild);
    }
}

void SWCManager::DfsCollect(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t ownId,
                            std::vector<SWCP::Vertex>& out, int64_t parentPosition,
                            std::map<int64_t, int64_t>& parentOf)
{
    // An explicit stack in place of recursion, so that long unbranched chains
    // cannot exhaust the call stack; the order is that of the recursive walk.
    struct Frame
    {
        int64_t id;
        int64_t ownId;
        int64_t position;
        size_t next;
    };
    static const std::vector<int64_t> kNoNeighbours;
    auto neighboursOf = [this](int64_t id) -> const std::vector<int64_t>& {
        const auto it = m_adjacency.find(id);
        return it == m_adjacency.end() ? kNoNeighbours : it->second;
    };

    std::vector<Frame> stack{{start.id, ownId, parentPosition, 0}};
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        const std::vector<int64_t>& neighbours = neighboursOf(frame.id);
        if (frame.next >= neighbours.size())
        {
            stack.pop_back();
            continue;
        }
        const int64_t n = neighbours[frame.next++];
        if (n == frame.ownId || visited[n])
            continue;
        const auto index = m_vertexIndex.find(n);
        if (index == m_vertexIndex.end())
            continue;
        visited[n] = true;
        out.push_back(m_graph.vertices[size_t(index->second)]);
        parentOf[n] = frame.position;
        stack.push_back({n, n, static_cast<int64_t>(out.size()), 0});
    }
}

bool SWCManager::IsWriting() const
{
    if (m_loadIncomplete)
    {
        if (!m_loadIncompleteLogged.exchange(true))
            LogMessage(2, "The skeleton was not loaded whole: edits change memory only until it loads");
        return false;
    }
    return m_db.IsOpen() && !ConfigManager::GetBoolVariable("demoMode");
}

glm::vec3 SWCManager::ToModelSpace(const glm::vec3& position) const
{
    return glm::vec3(m_transform * glm::vec4(position, 1.0f));
}

void SWCManager::WriteVertex(const SWCP::Vertex& vertex)
{
    SWCRecords::WriteVertex(m_db, ToStored(vertex));
}

void SWCManager::WriteEdge(const SWCP::Edge& edge)
{
    SWCRecords::WriteEdge(m_db, edge);
}

void SWCManager::DeleteKey(const std::string& name)
{
    m_db.Delete(name);
}

void SWCManager::DeleteStoredSkeleton()
{
    m_db.DeleteAll(SWCRecords::kEdgePrefix);
    m_db.DeleteAll(SWCRecords::kVertexPrefix);
}
