#include "zvapplication/zvApplication.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Runs the test inside a fresh folder: the faces go to the working directory.
class CubeMapTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_previous = boost::filesystem::current_path();
        boost::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override
    {
        boost::filesystem::current_path(m_previous);
        GLTest::TearDown();
    }

    ZvTest::TempDir m_dir;
    boost::filesystem::path m_previous;
};

std::vector<uint8_t> ReadAll(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(CubeMapTest, WritesSixFacesAndSkipsOneItCannotCreate)
{
    // A folder in the way of one face: that face is skipped, the others are written.
    boost::filesystem::create_directory(m_dir / "yp.tga");
    zvApplication app;
    ZvTest::LogCapture log;
    app.GenerateCubeMap();
    EXPECT_TRUE(log.Contains("yp.tga")) << log.Text();

    const std::vector<uint8_t> header{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x02, 24, 0};
    for (const char* name : {"xp.tga", "xn.tga", "yn.tga", "zp.tga", "zn.tga"})
    {
        const std::vector<uint8_t> file = ReadAll(m_dir / name);
        ASSERT_EQ(file.size(), 18u + 512u * 512u * 3u) << name;
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), header) << name;
    }
    EXPECT_TRUE(boost::filesystem::is_directory(m_dir / "yp.tga"));
}
} // namespace
