#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A point of any fixed dimension, and a list of them.
using point_t = std::vector<double>;
using pointVec = std::vector<point_t>;

// One node of a k-d tree. A node without coordinates stands for a missing subtree.
struct KdTreeNode
{
    size_t index = 0;
    point_t point;
    std::shared_ptr<KdTreeNode> lower;
    std::shared_ptr<KdTreeNode> upper;

    bool IsEmpty() const { return point.empty(); }
};

// A static k-d tree for radius searches: built once from a list of points, then
// asked which points lie within a distance of a query point. Each node splits on
// the axis given by its depth modulo the dimension; the root splits on axis 0.
// Queries answer in pre-order (a node, then what lies on the query's side of its
// splitting plane, then the other side) and may run concurrently.
class KdTree
{
public:
    explicit KdTree(pointVec points);

    // Positions in the build list of the points at distance at most radius from
    // query. A query with fewer coordinates than the points throws std::out_of_range.
    std::vector<size_t> IndicesWithinRadius(const point_t& query, const double& radius) const;
    // Copies of the same points, in the same order.
    pointVec PointsWithinRadius(const point_t& query, const double& radius) const;

private:
    using IndexedPoint = std::pair<point_t, size_t>;
    using Range = std::vector<IndexedPoint>::iterator;

    std::shared_ptr<KdTreeNode> BuildNode(Range first, Range last, size_t count, size_t axis);
    // Appends the matches below node to out, in pre-order.
    void SearchNode(const std::shared_ptr<KdTreeNode>& node, const point_t& query, double radiusSquared,
                    size_t axis, std::vector<const KdTreeNode*>& out) const;

    std::shared_ptr<KdTreeNode> m_empty;
    std::shared_ptr<KdTreeNode> m_root;
};
