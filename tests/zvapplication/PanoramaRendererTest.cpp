#include "zvapplication/PanoramaRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(PanoramaRendererTest, SizesOfThePhoneAndPcLayouts)
{
    struct Case
    {
        int faceSize;
        bool phone;
        int columns;
        int rows;
    };
    for (const Case& c : {Case{512, true, 1024, 1024}, Case{512, false, 2048, 1024}, Case{1023, false, 4092, 2046},
                          Case{3, true, 6, 6}, Case{0, false, 0, 0}, Case{-4, true, 0, 0}})
    {
        const PanoramaRenderer table(c.faceSize, c.phone);
        EXPECT_EQ(table.GetColumns(), c.columns) << c.faceSize << " phone " << c.phone;
        EXPECT_EQ(table.GetRows(), c.rows) << c.faceSize << " phone " << c.phone;
        EXPECT_EQ(table.IsEmpty(), c.columns == 0);
    }
}

TEST(PanoramaRendererTest, MainDirectionsMeetTheCentresOfTheirFaces)
{
    // Face size 8: centre (4, 4). Column W/2 looks forward, row H/2 at the horizon.
    struct Case
    {
        bool phone;
        int column;
        int row;
        int face;
    };
    const Case cases[] = {
        {false, 16, 8, 2}, // forward
        {false, 8, 8, 1},  // left, -90 degrees
        {false, 24, 8, 3}, // right
        {false, 0, 8, 4},  // behind
        {true, 8, 8, 2},   // the phone's half circle is centred on forward too
        {true, 0, 8, 1},
    };
    for (const Case& c : cases)
    {
        const PanoramaRenderer table(8, c.phone);
        const PanoramaRenderer::Entry& e = table.At(c.column, c.row);
        EXPECT_EQ(e.face, c.face) << c.column << "," << c.row;
        EXPECT_NEAR(e.u, 4.0, 1e-9) << c.column << "," << c.row;
        EXPECT_NEAR(e.v, 4.0, 1e-9) << c.column << "," << c.row;
    }
    // Straight down is the bottom row; the top row stops short of straight up.
    const PanoramaRenderer table(8, false);
    EXPECT_EQ(table.At(16, 0).face, 0);
    EXPECT_EQ(table.At(16, 15).face, 5);
    EXPECT_NEAR(table.At(16, 15).u, 4.0, 1e-9);
    // Up on the forward face is up in the picture: rows grow with latitude.
    EXPECT_GT(table.At(16, 10).v, table.At(16, 8).v);
    EXPECT_EQ(table.At(16, 10).face, 2);
}

// Six faces of one colour each; the face number is in the red byte.
std::array<Raster, PanoramaRenderer::kFaceCount> ColouredFaces(int faceSize)
{
    std::array<Raster, PanoramaRenderer::kFaceCount> faces;
    for (int k = 0; k < PanoramaRenderer::kFaceCount; ++k)
    {
        faces[k] = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(faceSize, faceSize, 1));
        for (int y = 0; y < faceSize; ++y)
            for (int x = 0; x < faceSize; ++x)
            {
                uint8_t* p = faces[k].GetScanLinePtr(y, 0, true) + x * 3;
                p[0] = uint8_t(100 + k);
                p[1] = uint8_t(x);
                p[2] = uint8_t(y);
            }
    }
    return faces;
}

TEST(PanoramaRendererTest, ResampleCopiesTheNearestFacePixelAndLeavesPointsOffTheFaceBlack)
{
    for (const bool phone : {false, true})
    {
        const int f = 8;
        const PanoramaRenderer table(f, phone);
        const auto faces = ColouredFaces(f);
        const int rowStep = phone ? 2 : 1;
        const int rows = table.GetRows() / rowStep;
        const Raster eye = table.Resample(faces, rows, rowStep);
        ASSERT_EQ(eye.GetSize(), glm::ivec3(table.GetColumns(), rows, 1));
        int offFace = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < table.GetColumns(); ++c)
            {
                const PanoramaRenderer::Entry& e = table.At(c, r * rowStep);
                const uint8_t* p = eye.GetScanLinePtr(r, 0, true) + c * 3;
                const int x = int(e.u + 0.5);
                const int y = int(e.v + 0.5);
                if (x >= f || y >= f)
                {
                    ++offFace;
                    EXPECT_EQ(p[0] | p[1] | p[2], 0) << c << "," << r;
                    continue;
                }
                EXPECT_EQ(p[0], 100 + e.face) << c << "," << r;
                EXPECT_EQ(p[1], x) << c << "," << r;
                EXPECT_EQ(p[2], y) << c << "," << r;
            }
        // The seams above the horizon round onto the face's far edge.
        EXPECT_GT(offFace, 0) << "phone " << phone;
    }
}

TEST(PanoramaRendererTest, FacesOfTheWrongSizeStayBlack)
{
    const PanoramaRenderer table(4, false);
    auto faces = ColouredFaces(4);
    faces[2] = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(2, 2, 1)); // too small to read (4, 4) from
    const Raster eye = table.Resample(faces, table.GetRows(), 1);
    const uint8_t* forward = eye.GetScanLinePtr(table.GetRows() / 2, 0, true) + (table.GetColumns() / 2) * 3;
    EXPECT_EQ(forward[0] | forward[1] | forward[2], 0);
    EXPECT_FALSE(PanoramaRenderer(0, false).Resample(faces, 4, 1).Valid());
}
} // namespace
