#include "FormatTestWriters.h"
#include "foundation/voxels/raster/RasterTestSupport.h"

#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZvTest;

namespace
{
Raster Plane(IReader& reader, int z)
{
    const glm::ivec3 size = reader.GetSize();
    return reader.ReadBlock({0, 0, z}, {size.x, size.y, 1}, 0);
}

// Grey 8-bit rows whose every sample is the value.
std::vector<Bytes> Rows(uint32_t width, uint32_t height, uint8_t value)
{
    return std::vector<Bytes>(height, Bytes(width, value));
}
} // namespace

TEST(PNGReaderTest, ColourTypesGiveTheirPlaneLayouts)
{
    TempDir dir;
    struct Case
    {
        std::string name;
        int colourType;
        int depth;
        std::vector<Bytes> rows; // 3 x 2 pixels
        std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> palette;
        Raster::DataType type;
        std::vector<uint16_t> samples;
    };
    const std::vector<Case> cases = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, {{1, 2, 3}, {4, 5, 6}}, {}, Raster::R8, {1, 2, 3, 4, 5, 6}},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0, 1, 0xFF, 0}, {0, 0, 0, 0, 1, 2}}, {}, Raster::R16,
         {0x1234, 1, 0xFF00, 0, 0, 0x0102}},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{1, 9, 2, 8, 3, 7}, {4, 6, 5, 5, 6, 4}}, {}, Raster::RG8,
         {1, 9, 2, 8, 3, 7, 4, 6, 5, 5, 6, 4}},
        {"RGBA", PNG_COLOR_TYPE_RGBA, 8, {Bytes(12, 1), Bytes(12, 2)}, {}, Raster::RGBA8,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 0}, {1, 0, 1}}, {{10, 20, 30}, {40, 50, 60}}, Raster::RGB8,
         {10, 20, 30, 40, 50, 60, 10, 20, 30, 40, 50, 60, 10, 20, 30, 40, 50, 60}},
        // Indices 0, 1, 3 of a 2-bit palette; 3 lies beyond the palette.
        {"2-bit palette", PNG_COLOR_TYPE_PALETTE, 2, {{0b00011100}, {0b01000000}}, {{1, 2, 3}, {4, 5, 6}},
         Raster::RGB8, {1, 2, 3, 4, 5, 6, 0, 0, 0, 4, 5, 6, 1, 2, 3, 1, 2, 3}},
        {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, {{0b11010000}, {0b00100100}}, {}, Raster::R8, {255, 85, 0, 0, 170, 85}},
        {"4-bit grey", PNG_COLOR_TYPE_GRAY, 4, {{0xF1, 0x20}, {0x00, 0x50}}, {}, Raster::R8, {255, 17, 34, 0, 0, 85}},
    };
    for (const Case& c : cases)
    {
        const auto path = dir / (c.name + ".png");
        WritePNG(path, 3, 2, c.colourType, c.depth, c.rows, c.palette);
        PNGReader reader;
        reader.OpenFiles({path.string()});
        EXPECT_EQ(reader.GetSize(), glm::ivec3(3, 2, 1)) << c.name;
        const Raster plane = Plane(reader, 0);
        ASSERT_EQ(plane.GetDataType(), c.type) << c.name;
        std::vector<uint16_t> samples;
        if (RasterTypes::SampleType(c.type) == ProjectIO::UINT16)
            samples = Samples<uint16_t>(plane);
        else
            for (uint8_t v : Samples<uint8_t>(plane))
                samples.push_back(v);
        EXPECT_EQ(samples, c.samples) << c.name;
    }
}

TEST(PNGReaderTest, OneBitRowsKeepTheirLastPixels)
{
    TempDir dir;
    // Width 13: two bytes per row, the second one partly filled.
    const std::vector<Bytes> rows = {{0b10110000, 0b00011000}, {0b01001111, 0b11101000}};
    WritePNG(dir / "bits.png", 13, 2, PNG_COLOR_TYPE_GRAY, 1, rows);
    PNGReader reader;
    reader.OpenFiles({(dir / "bits.png").string()});
    const Raster plane = Plane(reader, 0);
    std::vector<uint8_t> expected;
    for (const Bytes& row : rows)
        for (int x = 0; x < 13; ++x)
            expected.push_back(((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0);
    EXPECT_EQ(Samples<uint8_t>(plane), expected);
    EXPECT_EQ(plane.GetScanLineSizeAligned(), 16u);
}

TEST(PNGReaderTest, StackOfFiles)
{
    TempDir dir;
    std::vector<std::string> files;
    for (uint8_t i = 0; i < 3; ++i)
    {
        files.push_back((dir / ("slice" + std::to_string(i) + ".png")).string());
        WritePNG(files.back(), 5, 3, PNG_COLOR_TYPE_GRAY, 8, Rows(5, 3, static_cast<uint8_t>(10 + i)));
    }
    DataProvider provider = OpenPNGs(files);
    EXPECT_EQ(provider.GetSize(), glm::ivec3(5, 3, 3));
    EXPECT_EQ(provider.GetFrameCount(), 1);
    EXPECT_EQ(provider.GetChannelsCount(), 1);
    // The plane index wraps around the list.
    EXPECT_EQ(Samples<uint8_t>(Plane(provider, 5)), std::vector<uint8_t>(15, 12));
    EXPECT_EQ(Samples<uint8_t>(Plane(provider, 1)), std::vector<uint8_t>(15, 11));

    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(provider.ReadBlock({0, 0, 0}, {2, 3, 1}, 0).Valid());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Reading arbitrary block from a sequence of pngs is not supported"),
              std::string::npos);
}

// A plane that would be zeros in place of its file's pixels is no plane at all:
// files unlike the first, missing or broken.
TEST(PNGReaderTest, FilesUnlikeTheFirstOrUnreadableGiveNoPlane)
{
    TempDir dir;
    const std::vector<std::string> files = {(dir / "a.png").string(), (dir / "b.png").string(),
                                            (dir / "c.png").string(), (dir / "missing.png").string(),
                                            (dir / "broken.png").string()};
    WritePNG(files[0], 4, 2, PNG_COLOR_TYPE_GRAY, 8, Rows(4, 2, 1));
    WritePNG(files[1], 5, 2, PNG_COLOR_TYPE_GRAY, 8, Rows(5, 2, 2));
    WritePNG(files[2], 4, 2, PNG_COLOR_TYPE_GRAY, 16, {Bytes(8, 3), Bytes(8, 3)});
    WriteBytes(files[4], {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    PNGReader reader;
    reader.OpenFiles(files);
    for (int z = 1; z < 5; ++z)
    {
        ScriptedMessageBoxes boxes;
        LogCapture log;
        EXPECT_FALSE(Plane(reader, z).Valid()) << z;
        if (z < 3)
            EXPECT_EQ(boxes.Shown().size(), 1u) << z;
        else
            EXPECT_TRUE(log.Contains("The image " + files[z] + " can not be read whole")) << log.Text();
    }
    EXPECT_TRUE(Plane(reader, 0).Valid());

    // A list whose first file can not be read: no plane at all.
    PNGReader unreadable;
    unreadable.OpenFiles({files[3], files[0]});
    EXPECT_EQ(unreadable.GetSize(), glm::ivec3(0, 0, 2));
    EXPECT_FALSE(Plane(unreadable, 0).Valid());
    PNGReader empty;
    empty.OpenFiles({});
    EXPECT_EQ(empty.GetSize(), glm::ivec3(0));
    EXPECT_FALSE(Plane(empty, 0).Valid());
}

TEST(JPEGReaderTest, GreyAndColourStacks)
{
    TempDir dir;
    // Flat images survive JPEG coding exactly enough to compare within a step or two.
    const std::vector<std::string> grey = {(dir / "g0.jpg").string(), (dir / "g1.jpg").string()};
    WriteJPEG(grey[0], 16, 8, 1, Bytes(128, 40));
    WriteJPEG(grey[1], 16, 8, 1, Bytes(128, 200));
    DataProvider greyStack = OpenJPEGs(grey);
    EXPECT_EQ(greyStack.GetSize(), glm::ivec3(16, 8, 2));
    EXPECT_EQ(greyStack.GetDataType(), ProjectIO::UINT8);
    const Raster g = Plane(greyStack, 3);
    ASSERT_EQ(g.GetDataType(), Raster::R8);
    for (uint8_t v : Samples<uint8_t>(g))
        EXPECT_NEAR(v, 200, 2);

    Bytes rgb;
    for (int i = 0; i < 6 * 4; ++i)
        rgb.insert(rgb.end(), {250, 128, 10});
    WriteJPEG(dir / "c.jpg", 6, 4, 3, rgb);
    JPEGReader colour;
    colour.OpenFiles({(dir / "c.jpg").string()});
    const Raster c = Plane(colour, 0);
    ASSERT_EQ(c.GetDataType(), Raster::RGB8);
    EXPECT_EQ(c.GetScanLineSizeAligned(), 20u);
    const std::vector<uint8_t> samples = Samples<uint8_t>(c);
    ASSERT_EQ(samples.size(), 72u);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i], rgb[i], 3) << i;

    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(colour.ReadBlock({0, 0, 0}, {3, 4, 1}, 0).Valid());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Reading arbitrary block from a sequence of jpegs is not supported"),
              std::string::npos);
}

TEST(JPEGReaderTest, DamagedAndMismatchedFiles)
{
    TempDir dir;
    WriteJPEG(dir / "a.jpg", 8, 8, 1, Bytes(64, 90));
    WriteJPEG(dir / "wide.jpg", 16, 8, 1, Bytes(128, 90));
    WriteBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    JPEGReader reader;
    reader.OpenFiles({(dir / "a.jpg").string(), (dir / "wide.jpg").string(), (dir / "broken.jpg").string()});
    for (int z = 1; z < 3; ++z)
    {
        ScriptedMessageBoxes boxes;
        LogCapture log;
        EXPECT_FALSE(Plane(reader, z).Valid()) << z;
        EXPECT_EQ(boxes.Shown().size() + log.Contains("broken.jpg can not be read whole"), 1u) << z;
    }
    JPEGReader broken;
    broken.OpenFiles({(dir / "broken.jpg").string()});
    EXPECT_EQ(broken.GetSize(), glm::ivec3(0, 0, 1));
    EXPECT_FALSE(Plane(broken, 0).Valid());
}

// Stacks whose middle slice was cut short: libpng stops with an error, libjpeg
// goes on with grey rows and a warning. Neither gives a plane, and the message
// names the file; the slices around it read as before.
TEST(ImageStackReaderTest, ASliceCutShortGivesNoPlane)
{
    TempDir dir;
    Bytes noise(64 * 64);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    struct Case
    {
        std::string extension;
        std::function<void(const boost::filesystem::path&)> write;
        // How many bytes the middle slice keeps of its size.
        std::function<size_t(size_t)> kept;
        std::function<DataProvider(const std::vector<std::string>&)> open;
    };
    const std::vector<Case> cases = {
        {".png",
         [&](const boost::filesystem::path& path) {
             std::vector<Bytes> rows;
             for (int y = 0; y < 64; ++y)
                 rows.emplace_back(noise.begin() + y * 64, noise.begin() + (y + 1) * 64);
             WritePNG(path, 64, 64, PNG_COLOR_TYPE_GRAY, 8, rows);
         },
         [](size_t size) { return size - 30; }, [](const std::vector<std::string>& f) { return OpenPNGs(f); }},
        {".jpg", [&](const boost::filesystem::path& path) { WriteJPEG(path, 64, 64, 1, noise); },
         [](size_t size) { return size / 2; }, [](const std::vector<std::string>& f) { return OpenJPEGs(f); }},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> files;
        for (int i = 0; i < 3; ++i)
        {
            files.push_back((dir / ("slice" + std::to_string(i) + c.extension)).string());
            c.write(files.back());
        }
        boost::filesystem::resize_file(files[1], c.kept(boost::filesystem::file_size(files[1])));
        DataProvider stack = c.open(files);
        ASSERT_EQ(stack.GetSize(), glm::ivec3(64, 64, 3)) << c.extension;
        LogCapture log;
        EXPECT_TRUE(Plane(stack, 0).Valid()) << c.extension;
        EXPECT_FALSE(Plane(stack, 1).Valid()) << c.extension;
        EXPECT_TRUE(Plane(stack, 2).Valid()) << c.extension;
        EXPECT_TRUE(log.Contains("The image " + files[1] + " can not be read whole")) << log.Text();
    }
}
