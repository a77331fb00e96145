#include "foundation/voxels/autoannotation/autocounting/KdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

namespace
{
double DistanceSquared(const point_t& a, const point_t& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// The pre-order the tree promises, replayed over the same tree shape built by a
// plain recursive reference: node, the query's side, then the other side.
struct ReferenceNode
{
    size_t index;
    point_t point;
    std::unique_ptr<ReferenceNode> lower, upper;
};

std::unique_ptr<ReferenceNode> BuildReference(std::vector<std::pair<point_t, size_t>> range, size_t axis)
{
    if (range.empty())
        return nullptr;
    std::stable_sort(range.begin(), range.end(),
                     [axis](const auto& a, const auto& b) { return a.first[axis] < b.first[axis]; });
    const size_t half = range.size() / 2;
    auto node = std::make_unique<ReferenceNode>();
    node->index = range[half].second;
    node->point = range[half].first;
    const size_t next = (axis + 1) % node->point.size();
    node->lower = BuildReference({range.begin(), range.begin() + std::ptrdiff_t(half)}, next);
    node->upper = BuildReference({range.begin() + std::ptrdiff_t(half) + 1, range.end()}, next);
    return node;
}
} // namespace

TEST(KdTree, AgreesWithBruteForceIncludingDuplicatesAndPointsAtExactlyTheRadius)
{
    // Integer coordinates make distances exact, so points at exactly r exist and
    // some lie across a splitting plane exactly r away from the query.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-6, 6);
    pointVec points;
    for (int i = 0; i < 300; ++i)
        points.push_back({double(coordinate(random)), double(coordinate(random)), double(coordinate(random))});
    for (int i = 0; i < 20; ++i)
        points.push_back(points[size_t(i) * 7]);
    const KdTree tree(points);

    size_t atExactlyR = 0;
    for (double radius : {0.0, 1.0, 2.0, 3.0, 5.0, 7.5})
        for (int q = 0; q < 40; ++q)
        {
            const point_t query = q % 2 ? points[size_t(q) * 5]
                                        : point_t{double(coordinate(random)), double(coordinate(random)),
                                                  double(coordinate(random))};
            std::vector<size_t> expected;
            for (size_t i = 0; i < points.size(); ++i)
                if (DistanceSquared(points[i], query) <= radius * radius)
                {
                    expected.push_back(i);
                    atExactlyR += DistanceSquared(points[i], query) == radius * radius;
                }
            std::vector<size_t> found = tree.IndicesWithinRadius(query, radius);
            const pointVec foundPoints = tree.PointsWithinRadius(query, radius);
            ASSERT_EQ(found.size(), foundPoints.size());
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(foundPoints[i], points[found[i]]);
            std::vector<size_t> sorted = found;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, expected) << "radius " << radius << " query " << q;
        }
    EXPECT_GT(atExactlyR, 50u);
}

TEST(KdTree, AnswersInPreOrderOfTheTree)
{
    // Distinct coordinates on every axis, so the tree's shape is fixed.
    pointVec points;
    for (int i = 0; i < 64; ++i)
        points.push_back({double((i * 37) % 64), double((i * 11) % 64), double((i * 53) % 64)});
    const KdTree tree(points);
    std::vector<std::pair<point_t, size_t>> indexed;
    for (size_t i = 0; i < points.size(); ++i)
        indexed.emplace_back(points[i], i);
    const auto reference = BuildReference(indexed, 0);

    const point_t query{30.0, 30.0, 30.0};
    const double radius = 25.0;
    std::vector<size_t> expected;
    std::function<void(const ReferenceNode*, size_t)> walk = [&](const ReferenceNode* node, size_t axis) {
        if (!node)
            return;
        if (DistanceSquared(node->point, query) <= radius * radius)
            expected.push_back(node->index);
        const double dx = node->point[axis] - query[axis];
        walk(dx > 0 ? node->lower.get() : node->upper.get(), (axis + 1) % 3);
        if (dx * dx <= radius * radius)
            walk(dx > 0 ? node->upper.get() : node->lower.get(), (axis + 1) % 3);
    };
    walk(reference.get(), 0);
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(tree.IndicesWithinRadius(query, radius), expected);
}

TEST(KdTree, SmallTreesAndBadQueries)
{
    const KdTree empty(pointVec{});
    EXPECT_TRUE(empty.IndicesWithinRadius({0, 0, 0}, 100.0).empty());

    const KdTree one({{1.0, 2.0, 2.0}});
    EXPECT_EQ(one.IndicesWithinRadius({0, 0, 0}, 3.0), std::vector<size_t>{0});
    EXPECT_TRUE(one.IndicesWithinRadius({0, 0, 0}, 2.999999).empty());
    EXPECT_TRUE(one.IndicesWithinRadius({1.0, 2.0, 2.0}, -1.0).empty());

    // The root holds the upper of two points on one axis; the near side comes first.
    const KdTree two({{5.0}, {1.0}});
    EXPECT_EQ(two.IndicesWithinRadius({0.0}, 10.0), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(two.IndicesWithinRadius({9.0}, 10.0), (std::vector<size_t>{0, 1}));

    // A point exactly r away that lies on the far side of a splitting plane which is
    // itself exactly r from the query.
    const KdTree across({{2.0, 0.0}, {2.0, 5.0}, {9.0, 9.0}});
    EXPECT_EQ(across.IndicesWithinRadius({4.0, 0.0}, 2.0), std::vector<size_t>{0});

    EXPECT_THROW(one.IndicesWithinRadius({0.0, 0.0}, 1.0), std::out_of_range);
}
