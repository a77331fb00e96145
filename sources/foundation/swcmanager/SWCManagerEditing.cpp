#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/SWCRecords.h"

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

glm::vec3 SWCManager::ToSkeletonSpace(const glm::vec3& position) const
{
    return glm::vec3(glm::inverse(m_transform) * glm::vec4(position, 1.0f));
}

int64_t SWCManager::InsertPoint(glm::vec3& position, float radius, int32_t type)
{
    SWCP::Vertex vertex;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        position = ToSkeletonSpace(position);
        const int64_t id =
            m_vertexIndex.empty() ? 0 : static_cast<int64_t>(static_cast<uint64_t>(m_vertexIndex.rbegin()->first) + 1u);
        vertex = SWCP::Vertex(id, type, position.x, position.y, position.z, radius);
        vertex.visited = true;
        m_graph.vertices.push_back(vertex);
        m_vertexIndex[id] = static_cast<int32_t>(m_graph.vertices.size() - 1);
    }
    if (IsWriting())
        WriteVertex(vertex);
    return vertex.id;
}

void SWCManager::InsertEdge(int64_t childId, int64_t parentId)
{
    const SWCP::Edge edge(parentId, childId);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!ApplyEdgeRule(parentId, childId))
            return;
        m_graph.edges.push_back(edge);
        const auto parent = m_vertexIndex.find(parentId);
        const auto child = m_vertexIndex.find(childId);
        if (parent != m_vertexIndex.end() && child != m_vertexIndex.end())
        {
            m_edgeIndexPairs.emplace_back(parent->second, child->second);
            m_adjacency[childId].push_back(parentId);
            m_adjacency[parentId].push_back(childId);
        }
    }
    if (IsWriting())
        WriteEdge(edge);
}

void SWCManager::DeletePoint(int64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto index = m_vertexIndex.find(id);
    if (index == m_vertexIndex.end())
        return;
    const bool writing = IsWriting();

    const auto adjacency = m_adjacency.find(id);
    const std::vector<int64_t> neighbours =
        adjacency == m_adjacency.end() ? std::vector<int64_t>() : adjacency->second;

    std::vector<SWCP::Vertex>& vertices = m_graph.vertices;
    const size_t position = size_t(index->second);
    if (position + 1 != vertices.size())
        vertices[position] = vertices.back();
    vertices.pop_back();
    if (writing)
        DeleteKey(SWCRecords::VertexName(id));

    std::vector<SWCP::Edge>& edges = m_graph.edges;
    for (size_t i = 0; i < edges.size();)
    {
        if (edges[i].idChild != id && edges[i].idParent != id)
        {
            ++i;
            continue;
        }
        if (writing)
            DeleteKey(SWCRecords::EdgeName(edges[i].idParent, edges[i].idChild));
        edges[i] = edges.back();
        edges.pop_back();
    }

    // The component walks skip the deleted id wherever a neighbour lists it, and
    // the indexes are rebuilt from the graph afterwards. Only the deleted id's own
    // list is emptied first: a loop edge makes the id one of its own neighbours,
    // and a walk from there must find nothing.
    m_adjacency[id].clear();
    ApplyDeletionRule(id, neighbours);
    RebuildIndices();
    if (m_proofreadingMode)
        BuildContractedGraph();
}

void SWCManager::UpdatePosition(int64_t id, glm::vec3& position)
{
    SWCP::Vertex vertex;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto index = m_vertexIndex.find(id);
        if (index == m_vertexIndex.end())
            return;
        position = ToSkeletonSpace(position);
        SWCP::Vertex& stored = m_graph.vertices[size_t(index->second)];
        stored.x = position.x;
        stored.y = position.y;
        stored.z = position.z;
        vertex = stored;
    }
    if (IsWriting())
        WriteVertex(vertex);
}

void SWCManager::UpdateType(int64_t id, int32_t type)
{
    SWCP::Vertex vertex;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto index = m_vertexIndex.find(id);
        if (index == m_vertexIndex.end())
            return;
        SWCP::Vertex& stored = m_graph.vertices[size_t(index->second)];
        stored.type = type;
        vertex = stored;
    }
    if (IsWriting())
        WriteVertex(vertex);
}
