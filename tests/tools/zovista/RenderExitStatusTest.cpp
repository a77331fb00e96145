#include "SampleVolume.h"

#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/ProjectCreation.h"
#include "support/FileText.h"
#include "support/FirstRun.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

uint64_t LittleEndian64At(const std::string& bytes, size_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + size_t(i)));
    return value;
}

// Where the records of a block file's stored blocks start, by the index at its end.
std::vector<size_t> BlockRecords(const std::string& bytes)
{
    std::vector<size_t> records;
    if (bytes.size() < 64 || bytes.substr(bytes.size() - 4) != "INDX")
        return records;
    const size_t index = static_cast<size_t>(LittleEndian64At(bytes, bytes.size() - 12));
    const uint32_t count = static_cast<uint32_t>(LittleEndian64At(bytes, index + 8) & 0xFFFFFFFFu);
    for (uint32_t path = 0; path < count; ++path)
        if (const uint64_t record = LittleEndian64At(bytes, index + 12 + 8 * size_t(path)); record != 0)
            records.push_back(static_cast<size_t>(record));
    return records;
}

// Flips the payload's two lengths in a block's record: the block cannot be read.
void Damage(std::string& bytes, size_t record)
{
    for (size_t i = 20; i < 28; ++i)
        bytes[record + i] = static_cast<char>(bytes[record + i] ^ 0xFF);
}

// zovista render as a new user runs it: a picture that lacks blocks is not a plain
// success, and one of no data at all is not written.
class RenderExitStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The software GL driver is unloaded at exit with state the leak checker
        // cannot attribute.
        m_run.Set("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        std::string error;
        const std::string stack = (m_dir / "stack.tif").string();
        ASSERT_TRUE(WriteSampleVolume(stack, glm::ivec3(64, 64, 32), 7, error)) << error;
        // Bricks of 32 x 32 x 16: a root and eight finest blocks.
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir / "projects", "Tree");
        ConversionDriver driver;
        driver.SetInput(OpenTIFF(stack));
        driver.SetOutput(project);
        driver.SetBrickVoxelCeiling(32 * 32 * 16);
        driver.Start();
        ASSERT_FALSE(driver.HasFailed()) << driver.GetFailureReason();
        project.Close();
        m_blockFile = m_dir / "projects" / "Tree" / "Tree.zvg";
        ASSERT_TRUE(fs::exists(m_blockFile));
    }

    ZvTest::FirstRun::Result Render(const std::string& picture)
    {
        return m_run.Run(ZV_ZOVISTA_EXE, {"render", (m_dir / "projects" / "Tree").string(), "--out",
                                          (m_dir / picture).string(), "--size", "160x120"});
    }

    ZvTest::TempDir m_dir;
    ZvTest::FirstRun m_run{m_dir / "run"};
    fs::path m_blockFile;
};

TEST_F(RenderExitStatusTest, BlocksThatCannotBeReadEndInAStatusOfTheirOwn)
{
    const ZvTest::FirstRun::Result sound = Render("sound.png");
    ASSERT_EQ(sound.exitStatus, 0) << sound.Describe();
    EXPECT_EQ(sound.out.find("could not be read"), std::string::npos) << sound.Describe();

    std::string bytes = ZvTest::ReadFile(m_blockFile);
    const std::vector<size_t> records = BlockRecords(bytes);
    ASSERT_EQ(records.size(), 9u);

    // One finest block damaged: the picture of the rest, and the status says it is not whole.
    Damage(bytes, records.back());
    ZvTest::WriteFile(m_blockFile, bytes);
    const ZvTest::FirstRun::Result partial = Render("partial.png");
    EXPECT_EQ(partial.exitStatus, 3) << partial.Describe();
    EXPECT_NE(partial.out.find("1 block could not be read"), std::string::npos) << partial.Describe();
    EXPECT_NE(partial.err.find("E: The block of node"), std::string::npos) << partial.Describe();
    EXPECT_TRUE(fs::exists(m_dir / "partial.png"));

    // Every block damaged: nothing could be read, so no picture.
    for (size_t i = 0; i + 1 < records.size(); ++i)
        Damage(bytes, records[i]);
    ZvTest::WriteFile(m_blockFile, bytes);
    const ZvTest::FirstRun::Result none = Render("none.png");
    EXPECT_EQ(none.exitStatus, 1) << none.Describe();
    EXPECT_NE(none.err.find("zovista render: none of the project's blocks could be read"), std::string::npos)
        << none.Describe();
    EXPECT_FALSE(fs::exists(m_dir / "none.png"));

    const ZvTest::FirstRun::Result help = m_run.Run(ZV_ZOVISTA_EXE, {"--help"});
    EXPECT_EQ(help.exitStatus, 0) << help.Describe();
    EXPECT_NE(help.out.find("Exits with 3 when blocks of the project could not be read"), std::string::npos)
        << help.out;
}
} // namespace
