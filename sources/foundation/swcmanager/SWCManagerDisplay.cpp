#include "foundation/swcmanager/SWCManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SkeletonPalette.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const glm::ivec3 kHelperEdgeColour{250, 50, 50};
const glm::ivec3 kOnTheFlyColour{219, 181, 86};
const glm::ivec4 kOnTheFlyPointColour{9, 200, 0, 200};
const glm::ivec3 kTempTraceColour{86, 181, 219};
const glm::ivec3 kHelperNodeColour{200, 200, 200};
constexpr int kShollAlpha = 25;
// Proofreading: what is checked is grey, what is not yet checked brown, and the
// nodes that may be visited next violet.
const glm::ivec3 kVisitedColour{90, 90, 90};
const glm::ivec3 kUnvisitedColour{160, 93, 27};
const glm::ivec4 kVisitedNodeColour{90, 90, 90, 255};
const glm::ivec4 kReadyNodeColour{90, 20, 255, 255};

glm::vec3 HelperPoint(const point_t& point)
{
    glm::vec3 v(0.0f);
    for (size_t i = 0; i < 3 && i < point.size(); ++i)
        v[int(i)] = float(point[i]);
    return v;
}

glm::vec3 DrawnPosition(const SWCP::Vertex& vertex)
{
    return glm::vec3(float(vertex.x), float(vertex.y), float(vertex.z));
}
} // namespace

void SWCManager::Update(GeometryRenderer& renderer, ISkeletonScene& scene)
{
    if (!m_showSWC)
        return;
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;

    m_loopControl = ConfigManager::GetBoolVariable("loopControl");
    m_componentColoring = ConfigManager::GetBoolVariable("componentColoring");
    if (ConfigManager::GetBoolVariable("cutSWC"))
    {
        std::vector<glm::vec4> planes;
        const int count = scene.GetCutPlanes(planes);
        renderer.SetClipPlanes(planes, count);
    }
    else
    {
        renderer.ClearClipPlanes();
    }

    // The frame's scale: the project's, times the transform's scale along the diagonal.
    const glm::vec3 rows(m_transform[0][0] + m_transform[1][0] + m_transform[2][0],
                         m_transform[0][1] + m_transform[1][1] + m_transform[2][1],
                         m_transform[0][2] + m_transform[1][2] + m_transform[2][2]);
    const float projectScale = scene.GetScale();
    const float e = projectScale * std::sqrt(glm::dot(rows, rows) * 0.33333334f);

    if (m_graph.vertices.empty() && m_helperNodes.empty())
        return;

    auto model = [this](const glm::vec3& p) { return ToModelSpace(p); };
    const bool proofreading = m_proofreadingMode;
    auto colourOf = [this, proofreading](const SWCP::Vertex& vertex) {
        if (proofreading)
            return vertex.visited ? kVisitedColour : kUnvisitedColour;
        return m_componentColoring ? GetColorByComponent(vertex.id)
                                   : SkeletonPalette::GetColor(static_cast<uint64_t>(int64_t(vertex.type)));
    };

    const std::vector<SWCP::Vertex>& vertices = m_graph.vertices;
    for (const auto& [parent, child] : m_edgeIndexPairs)
    {
        for (const SWCP::Vertex* end : {&vertices[size_t(parent)], &vertices[size_t(child)]})
            renderer.AddOpaqueVertex(model(DrawnPosition(*end)), end->radius * e, colourOf(*end));
        renderer.CommitSWCCylinders();
    }

    if (m_visualizeHelperGraph)
    {
        bool hovered = false;
        glm::vec3 hoveredAt(0.0f);
        {
            std::lock_guard<std::mutex> hover(m_hoverMutex);
            hovered = m_isHovered;
            hoveredAt = m_hoveredPosition;
        }
        const bool all = m_visualizeAllHelperGraphEdges;
        const float edgeSize =
            all ? std::max(std::min(float(double(e) * 0.15), 0.00026f), 0.0002f) : e * 0.25f;
        for (const auto& [a, b] : m_helperEdges)
        {
            if (a < 0 || b < 0 || size_t(a) >= m_helperNodes.size() || size_t(b) >= m_helperNodes.size())
                continue;
            const glm::vec3 pa = HelperPoint(m_helperNodes[size_t(a)]);
            const glm::vec3 pb = HelperPoint(m_helperNodes[size_t(b)]);
            const bool shown =
                all || (hovered && (pa == hoveredAt || pb == hoveredAt)) ||
                std::any_of(m_onTheFlyTrace.begin(), m_onTheFlyTrace.end(),
                            [&](const TracePoint& p) { return p.position == pa || p.position == pb; });
            if (!shown)
                continue;
            renderer.AddOpaqueVertex(model(pa), edgeSize, kHelperEdgeColour);
            renderer.AddOpaqueVertex(model(pb), edgeSize, kHelperEdgeColour);
            renderer.CommitSWCCylinders();
        }

        const float traceSize = float(double(e) * 1.1);
        if (m_onTheFlyTrace.size() > 1)
        {
            for (size_t i = 0; i + 1 < m_onTheFlyTrace.size(); ++i)
            {
                renderer.AddOpaqueVertex(model(m_onTheFlyTrace[i].position), traceSize, kOnTheFlyColour);
                renderer.AddOpaqueVertex(model(m_onTheFlyTrace[i + 1].position), traceSize, kOnTheFlyColour);
                renderer.CommitSWCCylinders();
            }
            for (const TracePoint& point : m_onTheFlyTrace)
                renderer.AddVertex(model(point.position), std::max(e, 0.002f), kOnTheFlyPointColour);
            renderer.CommitSpheres();
        }
        if (m_tempTrace.size() > 1)
            for (size_t i = 0; i + 1 < m_tempTrace.size(); ++i)
            {
                renderer.AddOpaqueVertex(model(m_tempTrace[i].position), traceSize, kTempTraceColour);
                renderer.AddOpaqueVertex(model(m_tempTrace[i + 1].position), traceSize, kTempTraceColour);
                renderer.CommitSWCCylinders();
            }
    }

    for (const SWCP::Vertex& vertex : vertices)
    {
        const auto node = proofreading ? m_contractedNodes.find(vertex.id) : m_contractedNodes.end();
        if (node == m_contractedNodes.end())
            renderer.AddOpaqueVertex(model(DrawnPosition(vertex)), vertex.radius * e, colourOf(vertex));
        else if (node->second.isVisited || node->second.isReady)
            // Nodes are drawn twice as large, and only once they are or may be visited.
            renderer.AddVertex(model(DrawnPosition(vertex)), 2.0f * vertex.radius * e,
                               node->second.isVisited ? kVisitedNodeColour : kReadyNodeColour);
    }
    for (const point_t& node : m_helperNodes)
        renderer.AddOpaqueVertex(model(HelperPoint(node)), e, kHelperNodeColour);
    // The vertices become spheres before the Sholl spheres are committed as points.
    renderer.CommitSpheres();

    if (m_hasShollOrigin && m_shollSphereCount > 0)
        if (const auto origin = m_vertexIndex.find(m_shollOrigin); origin != m_vertexIndex.end())
        {
            const glm::vec3 centre = model(DrawnPosition(vertices[size_t(origin->second)]));
            for (int32_t n = m_shollSphereCount; n >= 1; --n)
            {
                renderer.AddVertex(centre, e * m_shollRadius * float(n),
                                   glm::ivec4(SkeletonPalette::GetColor(uint64_t(n)), kShollAlpha));
                renderer.CommitPoints();
            }
        }
    lock.unlock();

    renderer.CommitSpheres();
    renderer.MarkPersistent();
}

NearestNode SWCManager::GetNearestPoint(glm::vec3& position, bool fromSkeleton) const
{
    position = ToSkeletonSpace(position);
    NearestNode nearest;
    nearest.position = ToModelSpace(glm::vec3(0.0f));
    float best = std::numeric_limits<float>::max();
    if (fromSkeleton)
    {
        for (const SWCP::Vertex& vertex : m_graph.vertices)
        {
            const float distance = glm::length(DrawnPosition(vertex) - position);
            if (distance < best)
            {
                best = distance;
                nearest = {vertex.id, vertex.radius, ToModelSpace(DrawnPosition(vertex))};
            }
        }
        return nearest;
    }
    for (size_t i = 0; i < m_helperNodes.size(); ++i)
    {
        const glm::vec3 node = HelperPoint(m_helperNodes[i]);
        const float distance = glm::length(node - position);
        if (distance < best)
        {
            best = distance;
            nearest = {static_cast<int64_t>(i), 1.0f, ToModelSpace(node)};
        }
    }
    return nearest;
}

bool SWCManager::HasVertex(int64_t id, bool fromSkeleton) const
{
    if (!fromSkeleton)
        return id >= 0 && uint64_t(id) < m_helperNodes.size();
    return m_vertexIndex.count(id) != 0;
}

VertexSphere SWCManager::GetVertex(int64_t id, bool fromSkeleton) const
{
    const VertexSphere unknown{0.000001f, glm::vec3(0.0f)};
    if (!fromSkeleton)
    {
        if (id < 0 || uint64_t(id) >= m_helperNodes.size())
            return unknown;
        return {1.0f, HelperPoint(m_helperNodes[size_t(id)])};
    }
    const auto index = m_vertexIndex.find(id);
    if (index == m_vertexIndex.end() || m_graph.vertices.empty())
        return unknown;
    const SWCP::Vertex& vertex = m_graph.vertices[size_t(index->second)];
    return {vertex.radius, ToModelSpace(DrawnPosition(vertex))};
}
