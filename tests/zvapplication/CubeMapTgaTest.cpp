#include "zvapplication/CubeMapTga.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CubeMapTgaTest, HeaderAndBlueGreenRedPixels)
{
    const auto header = CubeMapTga::Header(512, 300);
    const std::array<uint8_t, 18> expected{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x2C, 0x01, 24, 0};
    EXPECT_EQ(header, expected);

    ZvTest::TempDir dir;
    const std::string path = (dir / "face.tga").string();
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(CubeMapTga::Write(path, rgb, 2, 1));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), 18u + 6u);
    EXPECT_EQ(file[12], 2);
    EXPECT_EQ(file[14], 1);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(CubeMapTgaTest, AFileThatCannotBeCreatedIsReported)
{
    ZvTest::TempDir dir;
    const uint8_t rgb[] = {1, 2, 3};
    EXPECT_FALSE(CubeMapTga::Write((dir / "missing" / "face.tga").string(), rgb, 1, 1));
    EXPECT_FALSE(CubeMapTga::Write((dir / "big.tga").string(), rgb, 70000, 1));
}
} // namespace
