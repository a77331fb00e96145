#include "foundation/voxels/octree/DenseVoxelRenderer.h"

#include <gtest/gtest.h>

namespace
{
TEST(DenseVoxelGrid, CoefficientOneIsThePlainGridWithBordersOnTheEdges)
{
    const int columns = 5, rows = 4;
    const auto grid = DenseVoxelRenderer::BuildGridVertices(columns, rows, 1.0f);
    ASSERT_EQ(grid.size(), size_t(columns * rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            const DvrGridVertex& v = grid[size_t(i * columns + j)];
            EXPECT_FLOAT_EQ(v.x, v.u);
            EXPECT_FLOAT_EQ(v.y, v.v);
            if (j == 0 || j == columns - 1)
            {
                EXPECT_EQ(std::abs(v.x), 1.0f);
            }
            if (i == 0 || i == rows - 1)
            {
                EXPECT_EQ(std::abs(v.y), 1.0f);
            }
        }
}

TEST(DenseVoxelGrid, DistortionMagnifiesTheCentreAndIndicesCoverEveryCell)
{
    const auto grid = DenseVoxelRenderer::BuildGridVertices(5, 5, 2.0f);
    const DvrGridVertex& nearCentre = grid[size_t(2 * 5 + 3)];  // u = 0.5, v = 0
    EXPECT_GT(nearCentre.x, nearCentre.u);
    const auto indices = DenseVoxelRenderer::BuildGridIndices(5, 4);
    ASSERT_EQ(indices.size(), size_t(6 * 4 * 3));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 5);
    EXPECT_EQ(indices[4], 6);
    for (uint16_t i : indices)
        EXPECT_LT(i, 20);
}
} // namespace
