#include "tqframework/tqscene/CollisionPrimitives.h"
#include "tqframework/tqscene/MeshCollider.h"
#include "tqframework/tqscene/RayTriangleMeeting.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// A closed axis-aligned box from -1 to 1, twelve triangles.
void ClosedBox(std::vector<float>& vertices, std::vector<uint32_t>& indices)
{
    vertices.clear();
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            vertices.push_back((i >> axis) & 1 ? 1.0f : -1.0f);
    indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
               2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}
// A square pyramid: base from -1 to 1 at z = 0 in two triangles, apex (0, 0, 1).
void Pyramid(std::vector<float>& vertices, std::vector<uint32_t>& indices)
{
    vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1};
    indices = {0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
}

struct RayCase
{
    const char* what;
    glm::vec3 origin;
    glm::vec3 direction;
    int crossings;
    float distance;
};

void ExpectRays(MeshCollider& collider, const std::vector<RayCase>& cases)
{
    for (const RayCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        float distance = -1.0f;
        int crossings = -1;
        ASSERT_TRUE(collider.RayCast(c.origin, c.direction, distance, crossings));
        EXPECT_EQ(crossings, c.crossings);
        EXPECT_NEAR(distance, c.distance, 1e-5f);
    }
}
} // namespace

TEST(MeshCollider, RaysThroughAClosedBox)
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    ClosedBox(vertices, indices);
    MeshCollider collider;
    collider.SetGeometry(vertices, indices);
    EXPECT_TRUE(vertices.empty());

    float distance = 0.0f;
    int hits = 0;
    ASSERT_TRUE(collider.RayCast({0, 0, 0}, {1, 0.1f, 0.2f}, distance, hits));
    EXPECT_EQ(hits, 1);
    EXPECT_NEAR(distance, 1.0f, 1e-5f);
    ASSERT_TRUE(collider.RayCast({-5, 0.1f, 0.2f}, {2, 0, 0}, distance, hits));
    EXPECT_EQ(hits, 2);
    EXPECT_NEAR(distance, 2.0f, 1e-5f); // in units of the direction
    // Parallel and outside: no hit, outputs untouched.
    distance = -7.0f;
    hits = -7;
    EXPECT_FALSE(collider.RayCast({-5, 3, 0}, {1, 0, 0}, distance, hits));
    EXPECT_EQ(distance, -7.0f);
    EXPECT_EQ(hits, -7);
    EXPECT_FALSE(collider.RayCastDistance({5, 0.1f, 0.1f}, {1, 0, 0}, distance));
}

// A ray through an edge or a corner that several triangles share crosses the
// surface once there, so a point inside has an odd count whichever way it looks.
TEST(MeshCollider, ACrossingThroughASharedEdgeOrCornerCountsOnce)
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    ClosedBox(vertices, indices);
    MeshCollider collider;
    collider.SetGeometry(vertices, indices);
    struct Case
    {
        glm::vec3 origin;
        glm::vec3 direction;
        int crossings;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1, 1.0f},    // through a face's diagonal
        {{0, 0, 0}, {0, 0, 1}, 1, 1.0f},    // the same on another face
        {{0, 0, 0}, {1, 1, 1}, 1, 1.0f},    // through a corner of six triangles
        {{0, 0, 0}, {-1, -1, -1}, 1, 1.0f}, // through the opposite corner
        {{0, 0, 0}, {1, 1, 0}, 1, 1.0f},    // through an edge of the box
        {{0, 0, 0}, {0, -1, 1}, 1, 1.0f},
        {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 1, 0.5f},
        {{-5, -5, 0}, {1, 1, 0}, 2, 4.0f},  // in through one edge and out through the other
        {{-5, 0, 0}, {1, 0, 0}, 2, 4.0f},   // in and out through two diagonals
    };
    for (const Case& c : cases)
    {
        float distance = 0.0f;
        int crossings = 0;
        ASSERT_TRUE(collider.RayCast(c.origin, c.direction, distance, crossings))
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
        EXPECT_EQ(crossings, c.crossings) << c.origin.x << " " << c.direction.x << "," << c.direction.y << ","
                                          << c.direction.z;
        EXPECT_NEAR(distance, c.distance, 1e-5f);
    }
}

// The ray meets the surface where it only touches it, but passes from one side to
// the other only where it crosses; points of the surface itself are inside.
TEST(MeshCollider, ARayThatOnlyTouchesTheSurfaceDoesNotCrossIt)
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    ClosedBox(vertices, indices);
    MeshCollider cube;
    cube.SetGeometry(vertices, indices);
    ExpectRays(cube, {
                         {"touches an edge from outside", {-2, 0, 0}, {1, 1, 0}, 0, 1.0f},
                         {"touches a corner from outside", {-2, 0, 0}, {1, 1, 1}, 0, 1.0f},
                         {"touches the opposite corner", {-2, 0, 0}, {1, -1, -1}, 0, 1.0f},
                         {"touches an edge from above", {-1, 3, 0}, {1, -1, 0}, 0, 2.0f},
                         {"slides along the top face", {-2, 1, 0}, {1, 0, 0}, 0, 1.0f},
                         {"slides along an edge", {-2, 1, 1}, {1, 0, 0}, 0, 1.0f},
                         {"passes in through a face and out through the top", {-2, 0, 0}, {1, 0.5f, 0}, 2, 1.0f},
                         {"passes along the main diagonal", {-2, -2, -2}, {1, 1, 1}, 2, 1.0f},
                         {"starts on a face, going out", {1, 0.3f, 0}, {1, 0, 0}, 1, 0.0f},
                         {"starts on a face, going in", {-1, 0.3f, 0}, {1, 0, 0}, 1, 0.0f},
                         {"starts on the top face, along it", {0, 1, 0.2f}, {1, 0, 0}, 1, 0.0f},
                         {"starts on a corner, going out", {1, 1, 1}, {1, 1, 1}, 1, 0.0f},
                         {"starts on a corner, going in", {-1, -1, -1}, {1, 1, 1}, 1, 0.0f},
                         {"starts on an edge, going past", {1, 1, 0}, {1, -1, 0}, 1, 0.0f},
                     });

    Pyramid(vertices, indices);
    MeshCollider pyramid;
    pyramid.SetGeometry(vertices, indices);
    ExpectRays(pyramid, {
                            {"touches the apex", {-2, 0, 1}, {1, 0, 0}, 0, 2.0f},
                            {"touches a slanted edge", {-1.5f, 2.5f, 0.5f}, {1, -1, 0}, 0, 2.0f},
                            {"touches a base corner from below", {0, 0, -1}, {1, 1, 1}, 0, 1.0f},
                            {"leaves through the apex", {0, 0, 0.5f}, {0, 0, 1}, 1, 0.5f},
                            {"in through the apex, out through the base", {0, 0, 2}, {0, 0, -1}, 2, 1.0f},
                            {"in and out through two slanted edges", {1.5f, 1.5f, 0.5f}, {-1, -1, 0}, 2, 1.0f},
                        });

    // A ray that passes beside the surface meets nothing.
    float distance = 0.0f;
    int crossings = 0;
    EXPECT_FALSE(pyramid.RayCast({-2, 0, 1.01f}, {1, 0, 0}, distance, crossings));
    EXPECT_FALSE(cube.RayCast({-2, 0, 0}, {1, 1.01f, 0}, distance, crossings));
}

TEST(MeshCollider, SphereAndBoxOverlap)
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    ClosedBox(vertices, indices);
    MeshCollider collider;
    collider.SetGeometry(vertices, indices);

    EXPECT_FALSE(collider.SphereOverlap({0, 0, 0}, 0.5f)); // inside, touching no face
    EXPECT_TRUE(collider.SphereOverlap({0, 0, 0}, 1.0f));
    EXPECT_TRUE(collider.SphereOverlap({1.5f, 0, 0}, 0.6f));
    EXPECT_FALSE(collider.SphereOverlap({3, 3, 3}, 1.0f));

    EXPECT_TRUE(collider.IsOutsideBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(collider.IsOutsideBox({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}));
    EXPECT_FALSE(collider.IsOutsideBox({1.5f, 1.5f, 1.5f}, {0.5f, 0.5f, 0.5f})); // corners reversed
    EXPECT_TRUE(collider.IsOutsideBox({2, 2, 2}, {3, 3, 3}));
}

TEST(MeshCollider, OutOfRangeTrianglesAreLeftOut)
{
    std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint32_t> indices = {0, 1, 2, 0, 1, 9};
    MeshCollider collider;
    collider.SetGeometry(vertices, indices);
    EXPECT_EQ(collider.GetTriangleCount(), 1u);
    float distance = 0.0f;
    int hits = 0;
    EXPECT_TRUE(collider.RayCast({0.2f, 0.2f, 1}, {0, 0, -1}, distance, hits));
    EXPECT_EQ(hits, 1);
}

TEST(MeshCollider, AgreesWithBruteForceOnRandomMeshes)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int mesh = 0; mesh < 5; ++mesh)
    {
        std::vector<float> vertices(300 * 3);
        for (float& v : vertices)
            v = coordinate(random);
        std::vector<uint32_t> indices(400 * 3);
        std::uniform_int_distribution<uint32_t> vertex(0, 299);
        for (uint32_t& i : indices)
            i = vertex(random);
        const std::vector<float> refVertices = vertices;
        const std::vector<uint32_t> refIndices = indices;
        MeshCollider collider;
        collider.SetGeometry(vertices, indices);
        auto corner = [&](uint32_t t, int k) {
            const uint32_t i = refIndices[t * 3 + k];
            return glm::vec3(refVertices[i * 3], refVertices[i * 3 + 1], refVertices[i * 3 + 2]);
        };

        for (int query = 0; query < 60; ++query)
        {
            const glm::vec3 origin(coordinate(random), coordinate(random), coordinate(random));
            const glm::vec3 direction(unit(random), unit(random), unit(random));
            int expectedHits = 0;
            float expectedNearest = 1e16f;
            bool sphere = false;
            bool box = false;
            // An origin on the surface is inside; these counts are of rays from off it.
            bool onSurface = false;
            const float radius = 0.3f;
            const glm::vec3 half(0.2f, 0.3f, 0.1f);
            for (uint32_t t = 0; t < refIndices.size() / 3; ++t)
            {
                const Collision::RayTriangleMeeting ray(origin, direction);
                const auto meeting = ray.Meet(corner(t, 0), corner(t, 1), corner(t, 2));
                if (meeting.contact && meeting.t > 0.0)
                {
                    ++expectedHits;
                    expectedNearest = std::min(expectedNearest, static_cast<float>(meeting.t));
                }
                onSurface =
                    onSurface || Collision::SphereTriangle(origin, 1e-4f, corner(t, 0), corner(t, 1), corner(t, 2));
                sphere = sphere || Collision::SphereTriangle(origin, radius, corner(t, 0), corner(t, 1), corner(t, 2));
                box = box || Collision::BoxTriangle(origin, half, corner(t, 0), corner(t, 1), corner(t, 2));
            }
            float distance = 0.0f;
            int hits = 0;
            if (!onSurface)
            {
                EXPECT_EQ(collider.RayCast(origin, direction, distance, hits), expectedHits > 0);
                if (expectedHits > 0)
                {
                    EXPECT_EQ(hits, expectedHits);
                    EXPECT_FLOAT_EQ(distance, expectedNearest);
                }
            }
            EXPECT_EQ(collider.SphereOverlap(origin, radius), sphere);
            EXPECT_EQ(collider.IsOutsideBox(origin - half, origin + half), !box);
        }
    }
}
