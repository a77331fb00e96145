#include "foundation/voxels/autoannotation/autocounting/KdTree.h"

#include <algorithm>

KdTree::KdTree(pointVec points) : m_empty(std::make_shared<KdTreeNode>())
{
    std::vector<IndexedPoint> indexed;
    indexed.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        indexed.emplace_back(std::move(points[i]), i);
    m_root = BuildNode(indexed.begin(), indexed.end(), indexed.size(), 0);
}

std::shared_ptr<KdTreeNode> KdTree::BuildNode(Range first, Range last, size_t count, size_t axis)
{
    if (first == last)
        return std::make_shared<KdTreeNode>();
    const size_t dimension = first->first.size();
    if (count > 1)
        std::sort(first, last,
                  [axis](const IndexedPoint& a, const IndexedPoint& b) { return a.first.at(axis) < b.first.at(axis); });

    const size_t half = count / 2;
    const Range median = first + static_cast<std::ptrdiff_t>(half);
    const size_t next = dimension > 0 ? (axis + 1) % dimension : 0;
    auto node = std::make_shared<KdTreeNode>();
    node->index = median->second;
    node->point = median->first;
    const size_t upperCount = count - half - 1;
    node->lower = half > 0 && dimension > 0 ? BuildNode(first, median, half, next) : m_empty;
    node->upper = upperCount > 0 && dimension > 0 ? BuildNode(median + 1, last, upperCount, next) : m_empty;
    return node;
}

void KdTree::SearchNode(const std::shared_ptr<KdTreeNode>& node, const point_t& query, double radiusSquared,
                        size_t axis, std::vector<const KdTreeNode*>& out) const
{
    if (!node || node->IsEmpty())
        return;
    double distanceSquared = 0.0;
    for (size_t i = 0; i < node->point.size(); ++i)
    {
        const double d = node->point.at(i) - query.at(i);
        distanceSquared += d * d;
    }
    const double dx = node->point.at(axis) - query.at(axis);
    if (distanceSquared <= radiusSquared)
        out.push_back(node.get());

    const std::shared_ptr<KdTreeNode>& nearSide = dx > 0.0 ? node->lower : node->upper;
    const std::shared_ptr<KdTreeNode>& farSide = dx > 0.0 ? node->upper : node->lower;
    const size_t next = (axis + 1) % query.size();
    SearchNode(nearSide, query, radiusSquared, next, out);
    // Inclusive like the distance test: a point exactly at the radius across the
    // splitting plane is still found.
    if (dx * dx <= radiusSquared)
        SearchNode(farSide, query, radiusSquared, next, out);
}

std::vector<size_t> KdTree::IndicesWithinRadius(const point_t& query, const double& radius) const
{
    std::vector<const KdTreeNode*> found;
    if (radius >= 0.0)
        SearchNode(m_root, query, radius * radius, 0, found);
    std::vector<size_t> indices;
    indices.reserve(found.size());
    for (const KdTreeNode* node : found)
        indices.push_back(node->index);
    return indices;
}

pointVec KdTree::PointsWithinRadius(const point_t& query, const double& radius) const
{
    std::vector<const KdTreeNode*> found;
    if (radius >= 0.0)
        SearchNode(m_root, query, radius * radius, 0, found);
    pointVec points;
    points.reserve(found.size());
    for (const KdTreeNode* node : found)
        points.push_back(node->point);
    return points;
}
