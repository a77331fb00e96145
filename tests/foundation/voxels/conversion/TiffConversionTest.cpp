#include "ConversionReference.h"

#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace
{
using ZvTest::PatternReader;

double Sample(int x, int y, int z, int, int)
{
    return static_cast<double>((x * 37 + y * 101 + z * 1009) % 60000);
}

// A multi-page 16-bit TIFF of the sample function, written with libtiff.
void WriteStack(const std::string& path, glm::ivec3 size)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    std::vector<uint16_t> plane(static_cast<size_t>(size.x) * size.y);
    for (int z = 0; z < size.z; ++z)
    {
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                plane[static_cast<size_t>(y) * size.x + x] = static_cast<uint16_t>(Sample(x, y, z, 0, 0));
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(size.x));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(size.y));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(size.y));
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        const tmsize_t bytes = static_cast<tmsize_t>(plane.size() * 2);
        ASSERT_EQ(TIFFWriteEncodedStrip(tiff, 0, plane.data(), bytes), bytes);
        ASSERT_EQ(TIFFWriteDirectory(tiff), 1);
    }
    TIFFClose(tiff);
}

using TiffConversionTest = ZvTest::StandardProjectTest;

TEST_F(TiffConversionTest, StackConvertsClosesReopensAndReadsBack)
{
    const glm::ivec3 size(40, 36, 20);
    const std::string path = (m_dir / "stack.tif").string();
    WriteStack(path, size);
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "stack");
        ConversionDriver driver;
        driver.SetInput(OpenTIFF(path));
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(8000);
        driver.Start();
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
        project.Close();
    }
    ProjectIO::Project project = ProjectIO::OpenProject(m_dir / "stack");
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    ASSERT_EQ(project.GetPyramidHeight(), 1);
    ASSERT_EQ(project.GetBlockSize(), glm::ivec3(20, 20, 12));
    EXPECT_EQ(project.GetDBAccessor().Read("originalImageDimensions", glm::ivec3(0)), size);

    // Full resolution: the image as written.
    const Raster full = GetCustomBlock(project, 0, 1, glm::vec3(0), glm::vec3(size), true);
    ASSERT_TRUE(full.Valid());
    bool same = true;
    for (int z = 0; z < size.z && same; ++z)
        for (int y = 0; y < size.y && same; ++y)
            for (int x = 0; x < size.x && same; ++x)
            {
                uint16_t v = 0;
                std::memcpy(&v, full.GetScanLinePtr(y, z, true) + 2 * x, 2);
                same = v == static_cast<uint16_t>(Sample(x, y, z, 0, 0));
                EXPECT_TRUE(same) << x << "," << y << "," << z;
            }

    // Half resolution: the rounded means of the model.
    PatternReader model(size, ProjectIO::UINT16, ProjectIO::SingleChannel, 1, Sample);
    ZvTest::ConversionReference reference(model, size, project.GetBlockSize(), 1, 1, false);
    const Raster root = project.GetBlockSynchronous(0, 0, project.GetReserver().Reserve(1 << 20), false);
    EXPECT_TRUE(reference.Matches(root, 0));
}
} // namespace
