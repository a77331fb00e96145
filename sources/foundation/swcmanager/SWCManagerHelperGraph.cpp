#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/HelperGraph.h"
#include "tqframework/logging/Logging.h"

#include <boost/graph/astar_search.hpp>

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace
{
using Graph = HelperGraph::Graph;
using GraphVertex = boost::graph_traits<Graph>::vertex_descriptor;

struct GoalReached
{
};

// Ends the search as soon as the goal is taken from the queue.
class GoalVisitor : public boost::default_astar_visitor
{
public:
    explicit GoalVisitor(GraphVertex goal) : m_goal(goal) {}
    void examine_vertex(GraphVertex vertex, const Graph&) const
    {
        if (vertex == m_goal)
            throw GoalReached();
    }

private:
    GraphVertex m_goal;
};

// Straight-line distance to the goal node; nodes the list no longer holds count 0.
class DistanceToGoal : public boost::astar_heuristic<Graph, double>
{
public:
    DistanceToGoal(const pointVec& nodes, GraphVertex goal) : m_nodes(nodes), m_goal(goal) {}
    double operator()(GraphVertex vertex) const
    {
        if (vertex >= m_nodes.size() || m_goal >= m_nodes.size())
            return 0.0;
        const point_t& goal = m_nodes[m_goal];
        const point_t& node = m_nodes[vertex];
        double sum = 0.0;
        for (size_t i = 0; i < goal.size() && i < node.size(); ++i)
            sum += (node[i] - goal[i]) * (node[i] - goal[i]);
        return std::sqrt(sum);
    }

private:
    const pointVec& m_nodes;
    GraphVertex m_goal;
};

bool HasNaN(const point_t& point)
{
    return std::any_of(point.begin(), point.end(), [](double c) { return std::isnan(c); });
}
} // namespace

void SWCManager::SetHelperNodes(const pointVec& nodes)
{
    // The drawing task reads the nodes under the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_helperNodes = nodes;
}

int64_t SWCManager::InsertHelperNode(glm::vec3& position)
{
    point_t point;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        position = ToSkeletonSpace(position);
        point = {double(position.x), double(position.y), double(position.z)};
        m_helperNodes.push_back(point);
    }
    return static_cast<int64_t>(GetHelperNodeIndex(point));
}

size_t SWCManager::GetHelperNodeIndex(const point_t& point) const
{
    const auto it = std::find(m_helperNodes.begin(), m_helperNodes.end(), point);
    return static_cast<size_t>(it - m_helperNodes.begin());
}

int64_t SWCManager::RecalculateHelperGraph()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_numberOfNodesCalculated = 0;
    LogMessage(0, "Total points in kdPoints : %zu", m_helperNodes.size());
    const KdTree tree(m_helperNodes);
    m_helperGraph->graph = Graph(m_helperNodes.size());
    // Rebuilt from scratch, so that a second recalculation neither doubles the
    // edges nor keeps indices of nodes that have since changed.
    m_helperEdges.clear();

    // The first node at each place, as GetHelperNodeIndex finds it by scanning;
    // equal nodes collapse onto the first of them.
    std::map<point_t, size_t> firstIndex;
    for (size_t i = 0; i < m_helperNodes.size(); ++i)
        if (!HasNaN(m_helperNodes[i]))
            firstIndex.emplace(m_helperNodes[i], i);
    auto indexOf = [&](const point_t& point) {
        const auto it = HasNaN(point) ? firstIndex.end() : firstIndex.find(point);
        return it == firstIndex.end() ? m_helperNodes.size() : it->second;
    };

    const double radius = double(m_helperGraphRadius.load());
    try
    {
        for (size_t i = 0; i < m_helperNodes.size(); ++i)
        {
            const point_t& node = m_helperNodes[i];
            for (const point_t& neighbour : tree.PointsWithinRadius(node, radius))
            {
                if (neighbour == node)
                    continue;
                const size_t f = indexOf(node);
                const size_t g = indexOf(neighbour);
                double sum = 0.0;
                for (size_t k = 0; k < node.size(); ++k)
                    sum += (node[k] - neighbour.at(k)) * (node[k] - neighbour.at(k));
                boost::add_edge(g, f, std::sqrt(sum), m_helperGraph->graph);
                m_helperEdges.emplace_back(static_cast<int32_t>(g), static_cast<int32_t>(f));
            }
            ++m_numberOfNodesCalculated;
        }
    }
    catch (const std::out_of_range&)
    {
        LogMessage(2, "Helper nodes of unequal dimension: the helper graph stops after %lld nodes",
                   static_cast<long long>(m_numberOfNodesCalculated.load()));
    }
    return static_cast<int64_t>(m_helperEdges.size());
}

TracePoint SWCManager::MakeTracePoint(int64_t index) const
{
    TracePoint point;
    point.helperIndex = index;
    const point_t& node = m_helperNodes[size_t(index)];
    for (size_t i = 0; i < 3 && i < node.size(); ++i)
        point.position[int(i)] = float(node[i]);
    return point;
}

bool SWCManager::AppendSearchedPath(int64_t start, int64_t goal, std::vector<TracePoint>& target, bool temporary)
{
    const Graph& graph = m_helperGraph->graph;
    const size_t count = boost::num_vertices(graph);
    std::vector<GraphVertex> predecessor(count);
    for (size_t v = 0; v < count; ++v)
        predecessor[v] = v;
    std::vector<double> distance(count, std::numeric_limits<double>::max());
    std::vector<double> cost(count, std::numeric_limits<double>::max());
    const auto index = boost::get(boost::vertex_index, graph);
    const pointVec nodes = m_helperNodes;
    try
    {
        boost::astar_search(
            graph, GraphVertex(start), DistanceToGoal(nodes, GraphVertex(goal)),
            boost::weight_map(boost::get(boost::edge_weight, graph))
                .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), index))
                .distance_map(boost::make_iterator_property_map(distance.begin(), index))
                .rank_map(boost::make_iterator_property_map(cost.begin(), index))
                .visitor(GoalVisitor(GraphVertex(goal))));
        return false;
    }
    catch (const GoalReached&)
    {
    }

    if (!temporary)
        target.clear();
    const size_t before = target.size();
    GraphVertex vertex = GraphVertex(goal);
    // The walk ends at the start, the one vertex that is its own predecessor; the
    // step limit only guards against a damaged map.
    for (size_t steps = 0; steps <= count; ++steps)
    {
        const int64_t helperIndex = static_cast<int64_t>(vertex);
        const bool present = std::any_of(target.begin(), target.end(),
                                         [helperIndex](const TracePoint& p) { return p.helperIndex == helperIndex; });
        if (!present)
            target.push_back(MakeTracePoint(helperIndex));
        if (predecessor[vertex] == vertex)
            break;
        vertex = predecessor[vertex];
    }
    std::reverse(target.begin() + std::ptrdiff_t(before), target.end());
    if (temporary)
        m_tempTraceSteps.push_back(static_cast<int64_t>(target.size() - before));
    return true;
}

bool SWCManager::ComputeShortestPath(const std::vector<int64_t>& indices, bool onTheFly)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (indices.size() < 2)
    {
        LogMessage(2, "A shortest path needs two helper nodes; %zu given", indices.size());
        return false;
    }
    const int64_t start = indices[indices.size() - 2];
    const int64_t goal = indices.back();
    const uint64_t limit = std::min<uint64_t>(boost::num_vertices(m_helperGraph->graph), m_helperNodes.size());
    if (start < 0 || goal < 0 || uint64_t(start) >= limit || uint64_t(goal) >= limit)
    {
        LogMessage(2, "Helper nodes %lld and %lld are not in the helper graph of %llu nodes",
                   static_cast<long long>(start), static_cast<long long>(goal),
                   static_cast<unsigned long long>(limit));
        return false;
    }

    std::vector<TracePoint>& target = onTheFly ? m_onTheFlyTrace : m_tempTrace;
    if (!m_isDirectLinkingEnabled && AppendSearchedPath(start, goal, target, !onTheFly))
        return true;

    if (onTheFly)
        target.clear();
    target.push_back(MakeTracePoint(start));
    target.push_back(MakeTracePoint(goal));
    if (!onTheFly)
        m_tempTraceSteps.push_back(2);
    return false;
}

void SWCManager::ClearHelperGraph()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_helperEdges.clear();
        m_helperGraph->graph = Graph();
        m_helperNodes.clear();
    }
    ClearTempTrace();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onTheFlyTrace.clear();
}
