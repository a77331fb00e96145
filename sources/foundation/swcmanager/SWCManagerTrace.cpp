#include "foundation/swcmanager/SWCManager.h"

#include <algorithm>
#include <optional>

void SWCManager::SetHoveredNode(bool hovered, const glm::vec3& position)
{
    // The drawing task reads both together; the store's mutex may be held by a graph
    // build or a path search, which the frame must not wait for.
    std::lock_guard<std::mutex> lock(m_hoverMutex);
    m_isHovered = hovered;
    m_hoveredPosition = position;
}

void SWCManager::ClearOnTheFlyTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onTheFlyTrace.clear();
}

void SWCManager::ClearTempTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tempTrace.clear();
    m_tempTraceSteps.clear();
}

void SWCManager::UndoTempTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tempTraceSteps.empty())
        return;
    int64_t count = m_tempTraceSteps.back();
    m_tempTraceSteps.pop_back();
    if (count < 0)
        count = 0;
    if (static_cast<uint64_t>(count) > m_tempTrace.size())
    {
        m_tempTraceSteps.clear();
        count = static_cast<int64_t>(m_tempTrace.size());
    }
    m_tempTrace.resize(m_tempTrace.size() - static_cast<size_t>(count));
}

void SWCManager::TempTracingToSWC(int32_t type)
{
    std::vector<glm::vec3> points;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const TracePoint& point : m_tempTrace)
            points.push_back(point.position);
    }

    if (points.size() >= 2)
    {
        // Trace positions are skeleton-space; InsertPoint takes model space.
        auto insert = [this, type](const glm::vec3& position) {
            glm::vec3 model = ToModelSpace(position);
            return InsertPoint(model, 1.0f, type);
        };
        auto matches = [](const SWCP::Vertex& vertex, const glm::vec3& point) {
            return float(vertex.x) == point.x && float(vertex.y) == point.y && float(vertex.z) == point.z;
        };
        auto findVertex = [this, &matches](const glm::vec3& point) -> std::optional<int64_t> {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const SWCP::Vertex& vertex : m_graph.vertices)
                if (matches(vertex, point))
                    return vertex.id;
            return std::nullopt;
        };

        std::optional<int64_t> first;
        std::optional<int64_t> second;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const SWCP::Vertex& vertex : m_graph.vertices)
            {
                if (!first && matches(vertex, points[0]))
                    first = vertex.id;
                if (!second && matches(vertex, points[1]))
                    second = vertex.id;
                if (first && second)
                    break;
            }
        }
        int64_t previous = first ? *first : insert(points[0]);
        int64_t current = second ? *second : insert(points[1]);
        InsertEdge(current, previous);

        const size_t last = points.size() - 1;
        for (size_t j = 1; j < last; ++j)
        {
            previous = current;
            const glm::vec3& next = points[j + 1];
            if (j + 1 == last)
            {
                const std::optional<int64_t> existing = findVertex(next);
                current = existing ? *existing : insert(next);
            }
            else
            {
                current = insert(next);
            }
            InsertEdge(current, previous);
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_tempTrace.clear();
    m_tempTraceSteps.clear();
}
