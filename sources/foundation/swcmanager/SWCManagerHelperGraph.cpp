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
#include <utility>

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

// The path of an A* search from start to goal over the graph, walked from the goal
// back to the start; false when the goal was not reached.
bool SearchPath(const HelperGraph& helpers, int64_t start, int64_t goal, std::vector<int64_t>& walk)
{
    const Graph& graph = helpers.graph;
    const size_t count = boost::num_vertices(graph);
    std::vector<GraphVertex> predecessor(count);
    for (size_t v = 0; v < count; ++v)
        predecessor[v] = v;
    std::vector<double> distance(count, std::numeric_limits<double>::max());
    std::vector<double> cost(count, std::numeric_limits<double>::max());
    const auto index = boost::get(boost::vertex_index, graph);
    try
    {
        boost::astar_search(
            graph, GraphVertex(start), DistanceToGoal(helpers.nodes, GraphVertex(goal)),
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
    GraphVertex vertex = GraphVertex(goal);
    // The walk ends at the start, the one vertex that is its own predecessor; the
    // step limit only guards against a damaged map.
    for (size_t steps = 0; steps <= count; ++steps)
    {
        walk.push_back(static_cast<int64_t>(vertex));
        if (predecessor[vertex] == vertex)
            break;
        vertex = predecessor[vertex];
    }
    return true;
}

TracePoint MakeTracePoint(const pointVec& nodes, int64_t index)
{
    TracePoint point;
    point.helperIndex = index;
    const point_t& node = nodes[size_t(index)];
    for (size_t i = 0; i < 3 && i < node.size(); ++i)
        point.position[int(i)] = float(node[i]);
    return point;
}
} // namespace

void SWCManager::SetHelperNodes(const pointVec& nodes)
{
    // The drawing task reads the nodes under the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_helperNodes = nodes;
    ++m_helperNodesGeneration;
}

int64_t SWCManager::InsertHelperNode(glm::vec3& position)
{
    // The index is read under the same lock: another thread's insert or rebuild
    // must not move the list between the push and the look-up.
    std::lock_guard<std::mutex> lock(m_mutex);
    position = ToSkeletonSpace(position);
    const point_t point = {double(position.x), double(position.y), double(position.z)};
    m_helperNodes.push_back(point);
    return static_cast<int64_t>(GetHelperNodeIndex(point));
}

size_t SWCManager::GetHelperNodeIndex(const point_t& point) const
{
    const auto it = std::find(m_helperNodes.begin(), m_helperNodes.end(), point);
    return static_cast<size_t>(it - m_helperNodes.begin());
}

void SWCManager::SetHelperGraphProgress(std::function<void(int64_t done, size_t total)> progress)
{
    m_helperGraphProgress = std::move(progress);
}

void SWCManager::SetPathSearchStart(std::function<void()> started)
{
    m_pathSearchStart = std::move(started);
}

int64_t SWCManager::RecalculateHelperGraph()
{
    auto built = std::make_shared<HelperGraph>();
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        built->nodes = m_helperNodes;
        generation = m_helperNodesGeneration;
        m_numberOfNodesCalculated = 0;
        // The edges of the graph before would be drawn over the new nodes.
        m_helperEdges.clear();
    }
    const pointVec& nodes = built->nodes;
    LogMessage(0, "Total points in kdPoints : %zu", nodes.size());
    const KdTree tree(nodes);
    built->graph = Graph(nodes.size());
    std::vector<std::pair<int32_t, int32_t>> edges;

    // The first node at each place, as GetHelperNodeIndex finds it by scanning;
    // equal nodes collapse onto the first of them.
    std::map<point_t, size_t> firstIndex;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!HasNaN(nodes[i]))
            firstIndex.emplace(nodes[i], i);
    auto indexOf = [&](const point_t& point) {
        const auto it = HasNaN(point) ? firstIndex.end() : firstIndex.find(point);
        return it == firstIndex.end() ? nodes.size() : it->second;
    };

    const double radius = double(m_helperGraphRadius.load());
    try
    {
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const point_t& node = nodes[i];
            for (const point_t& neighbour : tree.PointsWithinRadius(node, radius))
            {
                if (neighbour == node)
                    continue;
                const size_t f = indexOf(node);
                const size_t g = indexOf(neighbour);
                double sum = 0.0;
                for (size_t k = 0; k < node.size(); ++k)
                    sum += (node[k] - neighbour.at(k)) * (node[k] - neighbour.at(k));
                boost::add_edge(g, f, std::sqrt(sum), built->graph);
                edges.emplace_back(static_cast<int32_t>(g), static_cast<int32_t>(f));
            }
            const int64_t done = ++m_numberOfNodesCalculated;
            if (m_helperGraphProgress)
                m_helperGraphProgress(done, nodes.size());
        }
    }
    catch (const std::out_of_range&)
    {
        LogMessage(2, "Helper nodes of unequal dimension: the helper graph stops after %lld nodes",
                   static_cast<long long>(m_numberOfNodesCalculated.load()));
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_helperNodesGeneration)
    {
        LogMessage(LogInfo, "The helper nodes changed while their graph was built: the graph is dropped");
        return static_cast<int64_t>(m_helperEdges.size());
    }
    m_helperGraph = std::move(built);
    m_helperEdges = std::move(edges);
    return static_cast<int64_t>(m_helperEdges.size());
}

void SWCManager::AppendWalk(const HelperGraph& graph, const std::vector<int64_t>& walk,
                            std::vector<TracePoint>& target, bool temporary)
{
    if (!temporary)
        target.clear();
    const size_t before = target.size();
    for (const int64_t helperIndex : walk)
    {
        const bool present = std::any_of(target.begin(), target.end(),
                                         [helperIndex](const TracePoint& p) { return p.helperIndex == helperIndex; });
        if (!present)
            target.push_back(MakeTracePoint(graph.nodes, helperIndex));
    }
    std::reverse(target.begin() + std::ptrdiff_t(before), target.end());
    if (temporary)
        m_tempTraceSteps.push_back(static_cast<int64_t>(target.size() - before));
}

bool SWCManager::ComputeShortestPath(const std::vector<int64_t>& indices, bool onTheFly)
{
    if (indices.size() < 2)
    {
        LogMessage(2, "A shortest path needs two helper nodes; %zu given", indices.size());
        return false;
    }
    const int64_t start = indices[indices.size() - 2];
    const int64_t goal = indices.back();
    std::shared_ptr<const HelperGraph> graph;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        graph = m_helperGraph;
    }
    const uint64_t limit = std::min<uint64_t>(boost::num_vertices(graph->graph), graph->nodes.size());
    if (start < 0 || goal < 0 || uint64_t(start) >= limit || uint64_t(goal) >= limit)
    {
        LogMessage(2, "Helper nodes %lld and %lld are not in the helper graph of %llu nodes",
                   static_cast<long long>(start), static_cast<long long>(goal),
                   static_cast<unsigned long long>(limit));
        return false;
    }

    // The search and the walk need no lock: the graph they use is never changed.
    std::vector<int64_t> walk;
    bool found = false;
    if (!m_isDirectLinkingEnabled.load())
    {
        if (m_pathSearchStart)
            m_pathSearchStart();
        found = SearchPath(*graph, start, goal, walk);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // A new graph, or none: the path belongs to nothing the user still sees.
    if (m_helperGraph != graph)
        return false;
    std::vector<TracePoint>& target = onTheFly ? m_onTheFlyTrace : m_tempTrace;
    if (found)
    {
        AppendWalk(*graph, walk, target, !onTheFly);
        return true;
    }
    // The straight link. The preview shows both of its ends; the trace already ends
    // at the start when an earlier step reached it, and a junction is one vertex.
    if (onTheFly)
        target.clear();
    const size_t before = target.size();
    if (onTheFly || target.empty() || target.back().helperIndex != start)
        target.push_back(MakeTracePoint(graph->nodes, start));
    target.push_back(MakeTracePoint(graph->nodes, goal));
    if (!onTheFly)
        m_tempTraceSteps.push_back(static_cast<int64_t>(target.size() - before));
    return false;
}

void SWCManager::ClearHelperGraph()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_helperEdges.clear();
        m_helperGraph = std::make_shared<HelperGraph>();
        m_helperNodes.clear();
        ++m_helperNodesGeneration;
    }
    ClearTempTrace();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onTheFlyTrace.clear();
}
