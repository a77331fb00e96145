#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/SkeletonPalette.h"

#include <algorithm>

void SWCManager::MoveToComponent(int64_t id, int64_t component)
{
    std::vector<int64_t>& old = m_componentMembers[m_componentOf[id]];
    const auto it = std::find(old.begin(), old.end(), id);
    if (it != old.end())
        old.erase(it);
    m_componentMembers[component].push_back(id);
    m_componentOf[id] = component;
}

void SWCManager::Traverse(int64_t startId, std::map<int64_t, bool>& visited, int64_t excludedId, bool paint,
                          int64_t component)
{
    // Depth first over the neighbour lists with a stack of its own: everything
    // behind one neighbour is handled before the next neighbour is looked at.
    std::vector<std::pair<int64_t, size_t>> stack{{startId, 0}};
    while (!stack.empty())
    {
        auto& [id, next] = stack.back();
        const std::vector<int64_t>& neighbours = m_adjacency[id];
        if (next >= neighbours.size())
        {
            stack.pop_back();
            continue;
        }
        const int64_t n = neighbours[next++];
        if (n == excludedId || visited[n])
            continue;
        visited[n] = true;
        if (paint)
            MoveToComponent(n, component);
        stack.emplace_back(n, 0);
    }
}

void SWCManager::Dfs(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t excludedId)
{
    Traverse(start.id, visited, excludedId, false, 0);
}

void SWCManager::DfsComponentPainter(const SWCP::Vertex& start, std::map<int64_t, bool>& visited, int64_t component,
                                     int64_t excludedId)
{
    Traverse(start.id, visited, excludedId, true, component);
}

void SWCManager::LabelComponents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_componentCount = 0;
    m_componentOf.clear();
    m_componentMembers.clear();
    std::map<int64_t, bool> visited;
    for (const SWCP::Vertex& vertex : m_graph.vertices)
    {
        if (visited[vertex.id])
            continue;
        visited[vertex.id] = true;
        const int64_t component = ++m_componentCount;
        MoveToComponent(vertex.id, component);
        DfsComponentPainter(vertex, visited, component, vertex.id);
    }
}

glm::ivec3 SWCManager::GetColorByComponent(int64_t id)
{
    // Looked up without inserting: the host and the drawing task may read the map
    // at the same time. An unknown id counts as component 0.
    const auto it = m_componentOf.find(id);
    const int64_t component = it == m_componentOf.end() ? 0 : it->second;
    return SkeletonPalette::GetColor(static_cast<uint64_t>(component % 255));
}

bool SWCManager::ApplyEdgeRule(int64_t parentId, int64_t childId)
{
    const int64_t childComponent = m_componentOf[childId];
    const int64_t parentComponent = m_componentOf[parentId];
    if (childComponent != 0 && parentComponent == 0)
    {
        m_componentOf[parentId] = childComponent;
        m_componentMembers[childComponent].push_back(parentId);
    }
    else if (childComponent != 0 && parentComponent != 0 && childComponent != parentComponent)
    {
        // The longer list absorbs the shorter; on a tie the parent's side wins.
        const bool childAbsorbs =
            m_componentMembers[parentComponent].size() < m_componentMembers[childComponent].size();
        const int64_t into = childAbsorbs ? childComponent : parentComponent;
        const int64_t from = childAbsorbs ? parentComponent : childComponent;
        std::vector<int64_t> moved;
        moved.swap(m_componentMembers[from]);
        std::vector<int64_t>& target = m_componentMembers[into];
        for (int64_t id : moved)
        {
            m_componentOf[id] = into;
            target.push_back(id);
        }
    }
    else if (childComponent != 0 && childComponent == parentComponent)
    {
        if (m_loopControl)
            return false;
    }
    else if (childComponent == 0 && parentComponent != 0)
    {
        m_componentOf[childId] = parentComponent;
        m_componentMembers[parentComponent].push_back(childId);
    }
    else
    {
        const int64_t component = ++m_componentCount;
        m_componentOf[parentId] = component;
        m_componentOf[childId] = component;
        m_componentMembers[component].push_back(parentId);
        m_componentMembers[component].push_back(childId);
    }
    return true;
}

void SWCManager::ApplyDeletionRule(int64_t id, const std::vector<int64_t>& neighbours)
{
    std::vector<int64_t>& members = m_componentMembers[m_componentOf[id]];
    const auto it = std::find(members.begin(), members.end(), id);
    if (it != members.end())
        members.erase(it);
    m_componentOf[id] = 0;
    if (neighbours.size() < 2)
        return;
    // Every part but the last neighbour's starts a component of its own; the last
    // keeps the old number with whatever is left of its list.
    for (size_t i = 0; i + 1 < neighbours.size(); ++i)
    {
        std::map<int64_t, bool> visited{{id, true}};
        const int64_t component = ++m_componentCount;
        MoveToComponent(neighbours[i], component);
        Traverse(neighbours[i], visited, id, true, component);
    }
}
