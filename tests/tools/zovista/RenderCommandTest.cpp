#include "SampleVolume.h"
#include "ZovistaProcess.h"

#include "foundation/voxels/PNGReader.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// The host stand-in run as a user runs it: convert a volume, then render the
// project to a picture, each in a process of its own with a home of its own.
class RenderCommandTest : public ::testing::Test
{
protected:
    int Run(const std::string& arguments) { return ZvTest::RunZovista(m_dir.Path(), arguments); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    ZvTest::TempDir m_dir;
};

// Brightest of the 8-bit samples in a rectangle of an RGB picture.
int Brightest(const Raster& picture, int x0, int y0, int x1, int y1)
{
    int brightest = 0;
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        for (int x = x0 * 3; x < x1 * 3; ++x)
            brightest = std::max(brightest, int(row[x]));
    }
    return brightest;
}

TEST_F(RenderCommandTest, ConvertedVolumeRendersInsideItsBoxOnABlackBackground)
{
    boost::filesystem::create_directories(m_dir / "home");
    std::string error;
    ASSERT_TRUE(WriteSampleVolume(Path("stack.tif"), glm::ivec3(64, 64, 32), 7, error)) << error;
    ASSERT_EQ(Run("convert '" + Path("stack.tif") + "' --out '" + Path("projects") + "' --name Blobs"), 0);
    ASSERT_EQ(Run("render '" + Path("projects/Blobs") + "' --out '" + Path("blobs.png") +
                  "' --mode mip --size 160x120"),
              0);

    PNGReader reader;
    reader.OpenFiles({Path("blobs.png")});
    ASSERT_EQ(reader.GetSize(), glm::ivec3(160, 120, 1));
    const Raster picture = reader.ReadBlock(glm::ivec3(0), glm::ivec3(160, 120, 1), 0);
    ASSERT_TRUE(picture.Valid());
    // The camera frames the volume's box in the middle of the picture.
    EXPECT_GT(Brightest(picture, 60, 40, 100, 80), 40);
    for (const auto& [x, y] : {std::pair{0, 0}, {150, 0}, {0, 110}, {150, 110}})
        EXPECT_EQ(Brightest(picture, x, y, x + 10, y + 10), 0) << "corner " << x << ", " << y;
}

TEST_F(RenderCommandTest, RefusesWhatIsNotAProjectAndUnknownModes)
{
    boost::filesystem::create_directories(m_dir / "home");
    {
        std::FILE* file = std::fopen(Path("notes.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("not a project", file);
        std::fclose(file);
    }
    EXPECT_EQ(Run("render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "'"), 1);
    EXPECT_FALSE(boost::filesystem::exists(Path("x.png")));
    EXPECT_EQ(Run("render '" + Path("notes.txt") + "' --out '" + Path("x.png") + "' --size 0x10"), 1);
    EXPECT_EQ(Run("render --out '" + Path("x.png") + "'"), 1);
}
} // namespace
