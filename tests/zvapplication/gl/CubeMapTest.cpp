#include "WindowedApplication.h"

#include "room/RoomManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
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

// The started application with its room, inside a fresh folder.
class RoomCubeMapTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_previous = boost::filesystem::current_path();
        boost::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override
    {
        boost::filesystem::current_path(m_previous);
        WindowedApplicationTest::TearDown();
    }

    ZvTest::TempDir m_dir;
    boost::filesystem::path m_previous;
};

// The pixels of a face after its header, blue, green and red per pixel.
std::vector<uint8_t> FacePixels(const boost::filesystem::path& path)
{
    std::vector<uint8_t> file = ReadAll(path);
    if (file.size() != 18u + 512u * 512u * 3u)
        return {};
    return std::vector<uint8_t>(file.begin() + 18, file.end());
}

// Pixels that hold something other than black, the colour the target is cleared to.
size_t DrawnPixels(const std::vector<uint8_t>& pixels)
{
    size_t drawn = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        drawn += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
    return drawn;
}

TEST_F(RoomCubeMapTest, TheFacesShowTheRoomAroundTheViewer)
{
    ASSERT_NE(m_core->GetRoom(), nullptr);
    ASSERT_NE(m_core->GetRoom()->GetNode(), nullptr);
    m_app.GenerateCubeMap();

    // Every face looks at some part of the room; together they show more than the
    // plain walls, floor and ceiling.
    std::map<std::string, std::vector<uint8_t>> faces;
    std::set<std::array<uint8_t, 3>> colours;
    for (const char* name : {"xp.tga", "xn.tga", "yp.tga", "yn.tga", "zp.tga", "zn.tga"})
    {
        faces[name] = FacePixels(m_dir / name);
        ASSERT_FALSE(faces[name].empty()) << name;
        EXPECT_GT(DrawnPixels(faces[name]), 512u * 512u / 2u) << name << " holds no picture of the room";
        for (size_t i = 0; i + 2 < faces[name].size(); i += 3)
            colours.insert({faces[name][i], faces[name][i + 1], faces[name][i + 2]});
    }
    EXPECT_GT(colours.size(), 4u);
    // Looking down at the floor is not looking up at the ceiling.
    size_t differing = 0;
    for (size_t i = 0; i < faces["zn.tga"].size(); ++i)
        differing += faces["zn.tga"][i] != faces["zp.tga"][i] ? 1 : 0;
    EXPECT_GT(differing, faces["zn.tga"].size() / 10);
}
} // namespace
