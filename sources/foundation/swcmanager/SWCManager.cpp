#include "foundation/swcmanager/SWCManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/swcmanager/SkeletonUnits.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace
{
// The id written at the end of a vertex key; keys that do not end in a decimal
// number (never written by this program) sort by the id of their record.
int64_t SortId(const std::pair<std::string, SWCP::Vertex>& entry)
{
    const std::string& key = entry.first;
    const size_t colon = key.rfind(':');
    const std::string digits = colon == std::string::npos ? key : key.substr(colon + 1);
    if (digits.empty())
        return entry.second.id;
    char* end = nullptr;
    errno = 0;
    const long long id = std::strtoll(digits.c_str(), &end, 10);
    if (errno == ERANGE || end != digits.c_str() + digits.size() ||
        !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '-'))
        return entry.second.id;
    return static_cast<int64_t>(id);
}
} // namespace

SWCManager::SWCManager()
    : m_loopControl(ConfigManager::GetBoolVariable("loopControl")),
      m_componentColoring(ConfigManager::GetBoolVariable("componentColoring"))
{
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
    {
        // Emptied together with everything derived from it, so that a load that
        // stops on a bad record leaves a consistent, empty store.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices.clear();
        m_graph.edges.clear();
        m_sectionMapping.clear();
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
        SWCRecords::GetAllSWCVertices(m_db, legacyPrefix, legacy);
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
    if (m_db.MakeKey(SWCRecords::kVertexPrefix, prefix))
        SWCRecords::GetAllSWCVertices(m_db, prefix, vertices);
    if (m_db.MakeKey(SWCRecords::kEdgePrefix, prefix))
        SWCRecords::GetAllSWCEdges(m_db, prefix, edges);
    if (m_db.MakeKey(SWCRecords::kSectionMappingPrefix, prefix))
        SWCRecords::GetAllSectionMappings(m_db, prefix, mappings);

    // Keys come in byte order ("10" before "2"); the list follows the numeric ids.
    std::vector<std::pair<int64_t, size_t>> order;
    order.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        order.emplace_back(SortId(vertices[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices.reserve(vertices.size());
        for (const auto& [sortId, index] : order)
        {
            SWCP::Vertex vertex = SkeletonUnits::ToPhysicalUnits(vertices[index].second, voxelSize);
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
    return m_db.IsOpen() && !ConfigManager::GetBoolVariable("demoMode");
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
