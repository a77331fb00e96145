#include "MaskProgramFixture.h"

#include "../MeshTestSupport.h"
#include "foundation/voxels/marchingcubes/LabelMeshes.h"
#include "foundation/voxels/marchingcubes/MarchingCubes.h"
#include "foundation/voxels/marchingcubes/MeshFinishing.h"
#include "foundation/voxels/marchingcubes/Partition.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>

using namespace MarchingCubes;
using ZvTest::s_unitBox;

namespace
{
const glm::vec3 s_centre(15.7f, 16.2f, 15.9f);
constexpr float s_radius = 9.0f;

// A 32^3 volume holding a ball well away from its faces.
Raster BallVolume()
{
    return ZvTest::MakeMask(Raster::R8, glm::ivec3(32), [](int x, int y, int z)
                            { return glm::length(glm::vec3(x, y, z) - s_centre) < s_radius ? 200 : 0; });
}

std::vector<Box> LevelBoxes(int depth)
{
    std::vector<Box> boxes{s_unitBox};
    for (int level = 0; level < depth; ++level)
    {
        std::vector<Box> children;
        for (const Box& box : boxes)
            for (int k = 0; k < 8; ++k)
                children.push_back(OctantBox(box, k));
        boxes = std::move(children);
    }
    return boxes;
}

// The mesh manager's sequence over one partition level, driven from here: every
// leaf that meets the region is cut from the volume with its seam layer taken
// from its neighbours, prepared on the GPU and polygonised; the deposits are
// welded into one mesh.
class LeafMeshing
{
public:
    LeafMeshing(const Raster& volume, int depth, TQ::Shader& program, VoxelGrid& noMask)
        : m_volume(volume), m_boxes(LevelBoxes(depth)), m_first(int32_t((std::pow(8, depth) - 1) / 7)),
          m_leafSize(std::ldexp(1.0f, -depth)), m_block(glm::ivec3(glm::vec3(volume.GetSize()) * m_leafSize)),
          m_program(program), m_noMask(noMask)
    {
    }

    std::shared_ptr<TriangleMesh> Mesh(const Box& region, bool watertight)
    {
        LabelResults results;
        results.Reset(false);
        for (size_t i = 0; i < m_boxes.size(); ++i)
            if (BoxesOverlap(m_boxes[i], region))
                MeshLeaf(int32_t(i), ClipRoiToLeaf(region, m_boxes[i], m_leafSize, watertight), region, results);
        return BuildLabelMesh(results, false, 1);
    }

private:
    glm::ivec3 LatticeOffset(int32_t leaf) const
    {
        return glm::ivec3(glm::round(m_boxes[size_t(leaf)].first / m_leafSize)) * m_block;
    }

    void MeshLeaf(int32_t leaf, const ClippedRegion& clipped, const Box& region, LabelResults& results)
    {
        Raster raster = Raster::ConstructEmpty(m_volume.GetDataType(), m_block + 1);
        raster.Place(m_volume.Crop(LatticeOffset(leaf), m_block), glm::ivec3(0));
        CubeRange range;
        range.lower = glm::ivec3(glm::ceil(clipped.box.first * glm::vec3(m_block)));
        range.upper = glm::ivec3(clipped.box.second * glm::vec3(m_block));
        for (int direction = 0; direction < s_directionCount; ++direction)
        {
            const uint32_t mask = DirectionMask(direction);
            bool needed = true;
            for (int axis = 0; axis < 3; ++axis)
                needed = needed && (!((mask >> axis) & 1u) || range.upper[axis] == m_block[axis]);
            if (!needed)
                continue;
            const SeamSlab slab = SeamBox(m_block, direction);
            const int32_t neighbour = NeighbourNode(m_first + leaf, direction);
            raster.Place(neighbour < 0 ? Raster::ConstructEmpty(m_volume.GetDataType(), slab.extent)
                                       : m_volume.Crop(LatticeOffset(neighbour - m_first), slab.extent),
                         slab.origin);
        }
        Box grown = m_boxes[size_t(leaf)];
        grown.second += (grown.second - grown.first) / glm::vec3(m_block);
        ClosingRange closing;
        for (int axis = 0; axis < 3; ++axis)
        {
            closing.min[axis] = clipped.closeMin[axis] ? range.lower[axis] : -1;
            closing.max[axis] = clipped.closeMax[axis] ? range.upper[axis] : -1;
        }
        PrepareMaskRaster(raster, m_program, m_noMask, closing, region, grown, 0, 1, 0, 0, 0);
        PolygoniseRaster(raster, range, LatticeOffset(leaf), m_volume.GetSize(), results, 0);
    }

    const Raster& m_volume;
    std::vector<Box> m_boxes;
    int32_t m_first;
    float m_leafSize;
    glm::ivec3 m_block;
    TQ::Shader& m_program;
    VoxelGrid& m_noMask;
};

class LeafMeshingTest : public ZvTest::MaskProgramTest
{
};

// Whether some triangle edge is used by only one triangle: a hole or an open rim.
bool HasOpenEdges(const TriangleMesh& mesh)
{
    const auto edges = ZvTest::DirectedEdges(ZvTest::MeshTriangles(mesh));
    for (const auto& [edge, count] : edges)
        if (!edges.count({edge.second, edge.first}))
            return true;
    return false;
}
} // namespace

TEST_F(LeafMeshingTest, ABallOverTwoLevelsOfLeavesWeldsIntoOneClosedSurface)
{
    const Raster volume = BallVolume();
    const std::shared_ptr<TriangleMesh> mesh = LeafMeshing(volume, 2, m_program, m_noMask).Mesh(s_unitBox, true);
    ASSERT_GT(mesh->triangleCount, 0u);
    EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*mesh)));

    // The same surface as the volume marched in one piece.
    LabelResults whole;
    whole.Reset(false);
    PolygoniseRaster(volume, {glm::ivec3(0), volume.GetSize() - 1}, glm::ivec3(0), volume.GetSize(), whole, 0);
    const std::shared_ptr<TriangleMesh> reference = BuildLabelMesh(whole, false, 1);
    EXPECT_EQ(mesh->vertexCount, reference->vertexCount);
    EXPECT_EQ(mesh->triangleCount, reference->triangleCount);
    EXPECT_EQ(std::memcmp(mesh->vertices.data(), reference->vertices.data(), reference->vertices.size() * 16), 0);

    // Finished: smoothed, with normals out of the ball, placed at 0.5 units per voxel.
    SmoothMesh(*mesh, 2);
    ComputeVertexNormals(*mesh);
    for (uint64_t v = 0; v < mesh->vertexCount; ++v)
    {
        int8_t n[4];
        std::memcpy(n, &mesh->vertices[v].normal, 4);
        ASSERT_GT(glm::dot(glm::vec3(n[0], n[1], n[2]), ZvTest::Position(*mesh, v) - (s_centre + 0.5f)), 0.0f) << v;
    }
    TransformMeshVertices(*mesh, glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)), 1);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(mesh->boundsMin[axis], (s_centre[axis] + 0.5f - s_radius) * 0.5f, 0.5f) << axis;
        EXPECT_NEAR(mesh->boundsMax[axis], (s_centre[axis] + 0.5f + s_radius) * 0.5f, 0.5f) << axis;
    }
}

TEST_F(LeafMeshingTest, ARegionCuttingTheBallClosesAlongItsFacesOnlyWhenWatertight)
{
    const Raster volume = BallVolume();
    LeafMeshing meshing(volume, 2, m_program, m_noMask);
    // Through the ball in z, inside a leaf, where the last voxel the cubes read still
    // has its centre in the region; and in x on a leaf boundary.
    const std::vector<Box> regions = {{glm::vec3(0.0f), glm::vec3(1.0f, 1.0f, 0.46f)},
                                      {glm::vec3(0.5f, 0.0f, 0.0f), glm::vec3(1.0f)}};
    for (const Box& region : regions)
    {
        SCOPED_TRACE(testing::Message() << "region to z " << region.second.z << " from x " << region.first.x);
        const auto closed = meshing.Mesh(region, true);
        ASSERT_GT(closed->triangleCount, 0u);
        EXPECT_TRUE(ZvTest::ClosedAndWound(ZvTest::MeshTriangles(*closed)));
        const auto open = meshing.Mesh(region, false);
        ASSERT_GT(open->triangleCount, 0u);
        EXPECT_TRUE(HasOpenEdges(*open));
        // Nothing of the surface lies outside the region.
        for (uint64_t v = 0; v < closed->vertexCount; ++v)
        {
            const glm::vec3 p = ZvTest::Position(*closed, v) / 32.0f;
            const bool within = glm::all(glm::greaterThanEqual(p, region.first)) &&
                                glm::all(glm::lessThanEqual(p, region.second));
            ASSERT_TRUE(within) << p.x << "," << p.y << "," << p.z;
        }
    }
}
