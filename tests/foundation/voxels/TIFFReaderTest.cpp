#include "TiffTestFiles.h"
#include "foundation/voxels/raster/RasterTestSupport.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/TIFFReader.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
using ZvTest::TiffSpec;
using ZvTest::WriteTiff;

double Sample(const Raster& r, int x, int y, int channel)
{
    const int channels = RasterTypes::ChannelCount(r.GetDataType());
    const ProjectIO::DataType type = RasterTypes::SampleType(r.GetDataType());
    const size_t bytes = RasterTypes::SampleBytes(type);
    const uint8_t* p = r.GetScanLinePtr(y, 0, true) + (x * channels + channel) * bytes;
    if (type == ProjectIO::UINT8)
        return *p;
    if (type == ProjectIO::UINT16)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    if (type == ProjectIO::UINT32)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

Raster Plane(IReader& reader, int z, int frame)
{
    const glm::ivec3 size = reader.GetSize();
    return reader.ReadBlock(glm::ivec3(0, 0, z), glm::ivec3(size.x, size.y, 1), frame);
}

class TIFFReaderTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const TiffSpec& spec)
    {
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(WriteTiff(path, spec)) << path;
        return path;
    }
    std::vector<std::string> WriteMany(int count, const TiffSpec& spec)
    {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
        {
            TiffSpec s = spec;
            s.value = [i](uint32_t p, uint32_t x, uint32_t y, uint32_t) { return 1000 * i + 100 * p + 10 * y + x; };
            files.push_back(Write("f" + std::to_string(i) + ".tif", s));
        }
        return files;
    }

    ZvTest::TempDir m_dir;
    ZvTest::LogCapture m_log;
    ZvTest::ScriptedMessageBoxes m_boxes;
};

TEST_F(TIFFReaderTest, StacksAndSeriesMapPagesAndFilesToSlicesAndFrames)
{
    TiffSpec onePage;
    TiffSpec fortyPages;
    fortyPages.pages = 40;
    TiffSpec tenPages;
    tenPages.pages = 10;

    DataProvider single = OpenTIFF(Write("one.tif", onePage));
    EXPECT_EQ(single.GetSize(), glm::ivec3(6, 5, 1));
    EXPECT_EQ(single.GetFrameCount(), 1);
    EXPECT_EQ(single.GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(single.GetDataType(), ProjectIO::UINT16);
    EXPECT_FALSE(single.HasSupportOfArbitraryReads());
    EXPECT_EQ(Sample(Plane(single, 0, 0), 5, 4, 0), 45);

    DataProvider stack = OpenTIFF(Write("stack.tif", fortyPages));
    EXPECT_EQ(stack.GetSize(), glm::ivec3(6, 5, 40));
    EXPECT_EQ(stack.GetFrameCount(), 1);
    EXPECT_EQ(Sample(Plane(stack, 39, 0), 2, 3, 0), 39000 + 32);

    const std::vector<std::string> slices = WriteMany(40, onePage);
    DataProvider sliceFiles = OpenTIFFs(slices, false);
    EXPECT_EQ(sliceFiles.GetSize(), glm::ivec3(6, 5, 40));
    EXPECT_EQ(sliceFiles.GetFrameCount(), 1);
    EXPECT_EQ(Sample(Plane(sliceFiles, 17, 0), 1, 1, 0), 17000 + 11);
    // One file per time point when asked.
    DataProvider sliceFrames = OpenTIFFs(slices, true);
    EXPECT_EQ(sliceFrames.GetSize(), glm::ivec3(6, 5, 1));
    EXPECT_EQ(sliceFrames.GetFrameCount(), 40);

    for (bool timeSeries : {false, true})
    {
        m_dir.Path();
        const std::vector<std::string> series = WriteMany(40, tenPages);
        DataProvider frames = OpenTIFFs(series, timeSeries);
        EXPECT_EQ(frames.GetSize(), glm::ivec3(6, 5, 10));
        EXPECT_EQ(frames.GetFrameCount(), 40);
        EXPECT_EQ(Sample(Plane(frames, 9, 33), 4, 2, 0), 33000 + 900 + 24);
    }
}

TEST_F(TIFFReaderTest, ImageJHyperstackReadsIncludedChannelsFromPages)
{
    TiffSpec spec;
    spec.pages = 6;
    spec.description = "ImageJ=1.53t\nimages=6\nchannels=2\nslices=3\nhyperstack=true\n";
    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFile(Write("hyper.tif", spec));
    EXPECT_EQ(reader->GetSize(), glm::ivec3(6, 5, 3));
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::TwoChannels);

    reader->SetIncludedChannels({1, 0});
    const Raster plane = Plane(*reader, 2, 0);
    ASSERT_EQ(plane.GetDataType(), Raster::RG16);
    EXPECT_EQ(Sample(plane, 3, 1, 0), 5000 + 13); // page 5 is channel 1 of slice 2
    EXPECT_EQ(Sample(plane, 3, 1, 1), 4000 + 13);

    reader->SetIncludedChannels({1});
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::SingleChannel);
    EXPECT_EQ(reader->GetChannelNames(), (std::vector<std::string>{"Channel 1"}));
    EXPECT_EQ(Sample(Plane(*reader, 0, 0), 0, 0, 0), 1000);
}

TEST_F(TIFFReaderTest, DescriptionsThatAreNoHyperstack)
{
    struct Case
    {
        const char* description;
        int depth;
        int channels;
    } cases[] = {
        {"images=10\nslices=10\n", 10, 1},              // no channel count
        {"images=0\nchannels=\nslices=5\n", 10, 1},     // empty channel count
        {"images=10\nchannels=2\nslices=5\n", 5, 2},
        {"images=10\nchannels=2\nslices=5\nframes=2\n", 5, 2}, // frames are not counted
        {"images=20\nchannels=2\nslices=5\nframes=2\n", 10, 1},
    };
    TiffSpec spec;
    spec.pages = 10;
    for (const Case& c : cases)
    {
        spec.description = c.description;
        DataProvider provider = OpenTIFF(Write("d.tif", spec));
        EXPECT_EQ(provider.GetSize().z, c.depth) << c.description;
        EXPECT_EQ(static_cast<int>(provider.GetChannelsCount()), c.channels) << c.description;
    }
}

TEST_F(TIFFReaderTest, InterleavedSamplesAreSelectedPerPixel)
{
    TiffSpec rgb;
    rgb.bits = 8;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFile(Write("rgb.tif", rgb));
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::ThreeChannels);
    EXPECT_EQ(Sample(Plane(*reader, 0, 0), 2, 1, 2), (200 + 12) % 256);
    reader->SetIncludedChannels({0, 2});
    Raster redBlue = Plane(*reader, 0, 0);
    ASSERT_EQ(redBlue.GetDataType(), Raster::RG8);
    EXPECT_EQ(Sample(redBlue, 2, 1, 0), 12);
    EXPECT_EQ(Sample(redBlue, 2, 1, 1), (200 + 12) % 256);
    // The order of the list is the order of the channels.
    reader->SetIncludedChannels({2, 1, 0});
    EXPECT_EQ(Sample(Plane(*reader, 0, 0), 2, 1, 0), (200 + 12) % 256);

    TiffSpec rgba = rgb;
    rgba.samples = 4;
    rgba.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    rgba.bits = 16;
    reader = std::make_shared<TIFFReader>();
    reader->OpenFile(Write("rgba.tif", rgba));
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::ThreeChannels);
    for (const std::vector<int>& included : {std::vector<int>{}, std::vector<int>{0, 1, 2}})
    {
        reader->SetIncludedChannels(included);
        const Raster plane = Plane(*reader, 0, 0);
        ASSERT_EQ(plane.GetDataType(), Raster::RGB16);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(Sample(plane, 5, 4, s), 100 * s + 45); // alpha skipped in every pixel
    }

    // Channels the file lacks, and more than four, are refused; the selection stays.
    reader->SetIncludedChannels({0, 4});
    reader->SetIncludedChannels({0, 1, 2, 3, 0});
    reader->SetIncludedChannels({-1});
    EXPECT_EQ(reader->GetIncludedChannels(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m_log.Contains("Can not include"));
}

TEST_F(TIFFReaderTest, SampleWidthsAndUnsupportedFormats)
{
    TiffSpec floats;
    floats.bits = 32;
    DataProvider provider = OpenTIFF(Write("float.tif", floats));
    EXPECT_EQ(provider.GetDataType(), ProjectIO::FLOAT);
    EXPECT_FLOAT_EQ(Sample(Plane(provider, 0, 0), 3, 2, 0), 23.0f);

    TiffSpec twelve;
    twelve.bits = 12;
    twelve.value = [](uint32_t, uint32_t, uint32_t, uint32_t) { return 0; };
    const std::string path = (m_dir / "twelve.tif").string();
    {
        // libtiff packs 12-bit rows; write them raw.
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 12);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        uint8_t row[6] = {};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFClose(tif);
    }
    try
    {
        OpenTIFF(path);
        FAIL() << "a 12-bit file opened";
    }
    catch (const TIFFReader::TIFFException<4>& e)
    {
        EXPECT_STREQ(e.what(), "Does not support 12 bits per sample");
    }
    EXPECT_THROW(OpenTIFF((m_dir / "missing.tif").string()), TIFFReader::TIFFException<0>);
    EXPECT_THROW(OpenTIFFs({}, false), TIFFReader::TIFFException<0>);

    TiffSpec tiled;
    tiled.tiled = true;
    DataProvider tiles = OpenTIFF(Write("tiled.tif", tiled));
    EXPECT_EQ(tiles.GetSize(), glm::ivec3(0));
    ASSERT_FALSE(m_boxes.Shown().empty());
    EXPECT_EQ(m_boxes.Shown().back().text.rfind(
                  "Tile-mode TIFF files are not yet supported. Please try again with a strip-mode TIFF.", 0),
              0u);
}

TEST_F(TIFFReaderTest, ResolutionGivesVoxelSizeAndUnit)
{
    struct Case
    {
        float resolution;
        uint16_t unit;
        glm::vec3 size;
        std::string unitText;
    } cases[] = {
        {10000.0f, RESUNIT_CENTIMETER, glm::vec3(1.0f), "\xB5m"},
        {25400.0f, RESUNIT_INCH, glm::vec3(1.0f), "\xB5m"},
        {0.5f, RESUNIT_CENTIMETER, glm::vec3(2.0f), "cm"},
        {0.005f, RESUNIT_CENTIMETER, glm::vec3(2.0f), "m"},
        {2.0f, RESUNIT_CENTIMETER, glm::vec3(5.0f), "mm"},
        {4.0f, RESUNIT_NONE, glm::vec3(0.25f), ""},
        {0.0f, 0, glm::vec3(1.0f), ""},
    };
    for (const Case& c : cases)
    {
        TiffSpec spec;
        spec.resolution = c.resolution;
        spec.resolutionUnit = c.unit;
        DataProvider provider = OpenTIFF(Write("r.tif", spec));
        const glm::vec3 size = static_cast<const DataProvider&>(provider).GetVoxelDimensions();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(size[i], c.size[i], 1e-4f) << c.resolution << " per unit " << c.unit;
        EXPECT_EQ(provider.GetVoxelUnit(), c.unitText) << c.resolution;
    }
}

TEST_F(TIFFReaderTest, OnlyWholePlanesOfConsistentFilesAreRead)
{
    TiffSpec spec;
    TiffSpec other = spec;
    other.width = 7;
    const std::vector<std::string> files = {Write("a.tif", spec), Write("b.tif", other)};
    DataProvider provider = OpenTIFFs(files, false);

    EXPECT_FALSE(provider.ReadBlock(glm::ivec3(0), glm::ivec3(3, 5, 1), 0).Valid());
    EXPECT_TRUE(m_log.Contains("Reading arbitrary block from tiff not supported"));
    EXPECT_FALSE(Plane(provider, 1, 0).Valid());
    EXPECT_TRUE(m_log.Contains("is inconsistent"));
    EXPECT_TRUE(m_log.Contains("b.tif"));
    // Outside the data: refused, not read past the file list.
    EXPECT_FALSE(Plane(provider, 0, 3).Valid());
    EXPECT_TRUE(Plane(provider, 0, 0).Valid());
}

TEST_F(TIFFReaderTest, UnreadableStripsOfAHugeClaimedPlaneEndPromptlyAsOneError)
{
    // 8 x 3866807 pixels of 60140 samples each, in 189 bytes: millions of strips
    // none of which can be read.
    static const char kBytes[] =
    "\x49\x49\x2a\x00\x08\x00\x00\x00\x0e\x00\x00\x01\x04\x00\x01\x00"
    "\x00\x00\x08\x00\x00\x00\x01\x01\x04\x00\x01\x00\x00\x00\xb7\x00"
    "\x3b\x00\x02\x01\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01"
    "\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x01\x03\x00\x01\x00"
    "\x00\x00\x01\x00\x10\x00\x0e\x01\x02\x00\xc1\x02\x00\x00\x3e\x05"
    "\x00\x00\x11\x01\x04\x00\x01\x00\x00\x00\xe0\x00\x00\x00\x15\x01"
    "\x03\x00\x01\x00\x00\x00\xec\xea\xe9\xe8\x96\x92\xa4\x67\x65\x73"
    "\x3d\x1f\x20\x21\x22\x49\x00\x0e\x00\x00\x01\x04\x00\x01\x00\x00"
    "\x00\x08\x00\x00\x00\x01\x01\x04\x00\x01\x00\xff\xff\xff\xff\xff"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00"
    "\x00\x24\x00\x0e\x03\x00\x00\x00\x02\x01\x01\x04\x03";
    const std::string path = (m_dir / "claims.tif").string();
    // Its one page names no page after it (a page chain that breaks is refused on opening).
    std::string bytes(kBytes, sizeof(kBytes) - 1);
    bytes.replace(8 + 2 + 14 * 12, 4, 4, '\0');
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    TIFFReader reader;
    reader.OpenFile(path);
    ASSERT_EQ(reader.GetSize(), glm::ivec3(8, 3866807, 1));
    EXPECT_FALSE(Plane(reader, 0, 0).Valid());
    // The first strip that cannot be read ends the plane: one line, not one per strip.
    const std::string text = m_log.Text();
    const size_t first = text.find("Failed to read strip");
    ASSERT_NE(first, std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("Failed to read strip", first + 1), std::string::npos);
}

TEST_F(TIFFReaderTest, AStripLargerThanAnyPlaneIsRefusedBeforeItIsAllocated)
{
    // 917504 x 6 pixels of 5633 samples each in one strip of gigabytes.
    static const char kBytes[] =
        "\x49\x49\x2a\x00\x08\x00\x00\x00\x0e\x00\x00\x01\x04\x00\x01\x00\x00\x00\x00\x00\x0e\x00\x00\x01"
        "\x04\x00\x01\x00\x00\x00\x08\x00\x00\x00\x01\x01\x04\x00\x01\x00\x00\x00\x06\x00\x00\x00\x02\x01"
        "\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x01"
        "\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x0e\x01\x02\x00\xc1\x02\x00\x00\x3e\x05\x00\x00\x11\x01"
        "\x04\x00\x01\x00\x00\x00\xe0\x00\x00\x00\x15\x01\x03\x00\x01\x00\x00\x00\x01\x16\x00\x00\x00\x01"
        "\x04\x00\x01\x00\x00\x00\x06\x00\x00\x00\x1a\x01\x05\x00\x01\x00\x00\x00\xb6\x00\x00\x00\x1b\x41"
        "\x05\x00\x01\x00\x00\x00\xbe\x00\x00\x00\x28\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x31\x01"
        "\x02\x00\x0c\x00\x00\x00\xc6\x00\x00\x00\x00\x02\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00"
        "\x00\x00\x01\x00\x00\x00\x74\x69\x66\x66\x66\x69\x6c\x65\x2e\x70\x79\x00\x00\x00\x00\x00\x00\x51"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x09\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
        "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20\x21\x22\x23\x24\x25\x26\x27"
        "\x28\x29\x2a\x2b\x2c\x2d\x2e\x2f\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3a\x3b\x3c\x3d\x3e\x3f"
        "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4a\x4b\x4c\x4d\x4e\x4f\x50\x51\x52\x53\x54\x55\x56\x57"
        "\x58\x59\x5a\x5b\x5c\x5d\x5e\x5f\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6a\x6b\x6c\x6d\x6e\x6f"
        "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7a\x7b\x7c\x7d\x7e\x7f\x80\x81\x82\x83\x84\x85\x86\x87"
        "\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f"
        "\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7"
        "\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
        "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb\xdc\xdd\xde\xdf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7"
        "\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff"
        "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
        "\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x0c\x00\x00\x01\x04\x00\x01\x00\x00\x00\x08\x00\x00\x00\x01\x01"
        "\x04\x00\x01\x00\x00\x00\x06\x00\x00\x00\x02\x01\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01"
        "\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x11\x01"
        "\x04\x00\x01\x00\x00\x00\x10\x01\x00\x00\x15\x01\x03\x00\x01\x00\x00\x00\x01\x49\x49\x2a\x00\x08"
        "\x00\x00\x00\x0f\x00\x00\x01\x04\x00\x01\x00\x00\x00\x08\x46\x44\x3d\x22\x30\x22\x20\x50\x6c\x61"
        "\x6e\x65\x43\x6f\x75\x6e\x74\x3d\x22\x36\x22\x2f\x3e\x3c\x2f\x50\x69\x78\x65\x6c\x73\x3e\x09\x09"
        "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x3c\x2f\x49\x6d\x61\x67\x65\x3e\x3c\x2f\x4f\x4d"
        "\x45\x3e\x09\x09\x09\x09\x00\x09\x09\x09\x3c\x2f\x49\x6d\x61\x67\x65\x3e\x3c\x2f\x4f\x4d\x45\x3e"
        "\x09\x09\x09\x09\x00\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09";
    const std::string path = (m_dir / "strip.tif").string();
    // Its one page names no page after it (a page chain that breaks is refused on opening).
    std::string bytes(kBytes, sizeof(kBytes) - 1);
    bytes.replace(8 + 2 + 14 * 12, 4, 4, '\0');
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    TIFFReader reader;
    reader.OpenFile(path);
    ASSERT_EQ(reader.GetSize().x, 917504);
    EXPECT_FALSE(Plane(reader, 0, 0).Valid());
    EXPECT_TRUE(m_log.Contains("A strip of 5168300032 bytes is too large to read")) << m_log.Text();
}

TEST_F(TIFFReaderTest, ConcurrentReadsEqualASequentialRead)
{
    TiffSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.rowsPerStrip = 7;
    spec.pages = 24;
    DataProvider provider = OpenTIFF(Write("big.tif", spec));
    std::vector<Raster> sequential;
    for (int z = 0; z < 24; ++z)
        sequential.push_back(Plane(provider, z, 0));

    std::vector<Raster> parallel(24 * 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 24; ++i)
            {
                const int z = (i + 3 * t) % 24;
                parallel[t * 24 + z] = Plane(provider, z, 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        for (int z = 0; z < 24; ++z)
        {
            const Raster& a = sequential[z];
            const Raster& b = parallel[t * 24 + z];
            ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
            EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()), 0) << "thread " << t << " z " << z;
        }
}

size_t OpenDescriptors()
{
    size_t count = 0;
    for (boost::filesystem::directory_iterator it("/proc/self/fd"), end; it != end; ++it)
        ++count;
    return count;
}

TEST_F(TIFFReaderTest, HandlePoolIsFlushedAboveOneHundredFiles)
{
    const std::vector<std::string> files = WriteMany(101, TiffSpec());
    DataProvider provider = OpenTIFFs(files, false);
    const size_t before = OpenDescriptors();
    for (int z = 0; z < 100; ++z)
        ASSERT_TRUE(Plane(provider, z, 0).Valid());
    EXPECT_GE(OpenDescriptors(), before + 100);
    EXPECT_EQ(Sample(Plane(provider, 100, 0), 1, 0, 0), 100001 % 65536);
    EXPECT_LE(OpenDescriptors(), before + 1);
}

// A file made by another program: Python's tifffile, ImageJ style and plain.
TEST_F(TIFFReaderTest, FilesFromAnotherWriterOpen)
{
    const std::string script = (m_dir / "write.py").string();
    std::ofstream(script) << R"(import sys, numpy, tifffile
folder = sys.argv[1]
stack = (numpy.arange(4 * 5 * 6, dtype=numpy.uint16).reshape(4, 5, 6) * 97)
tifffile.imwrite(folder + '/plain.tif', stack, photometric='minisblack',
                 resolution=(10000, 10000), resolutionunit='CENTIMETER')
hyper = numpy.zeros((1, 3, 2, 5, 6), dtype=numpy.uint16)
for z in range(3):
    for c in range(2):
        hyper[0, z, c] = 1000 * z + 100 * c + numpy.arange(30).reshape(5, 6)
tifffile.imwrite(folder + '/hyper.tif', hyper, imagej=True)
)";
    const std::string command = "/usr/bin/python3 " + script + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0);

    DataProvider plain = OpenTIFF((m_dir / "plain.tif").string());
    EXPECT_EQ(plain.GetSize(), glm::ivec3(6, 5, 4));
    EXPECT_EQ(plain.GetDataType(), ProjectIO::UINT16);
    EXPECT_EQ(plain.GetVoxelUnit(), "\xB5m");
    EXPECT_NEAR(static_cast<const DataProvider&>(plain).GetVoxelDimensions().x, 1.0f, 1e-4f);
    EXPECT_EQ(Sample(Plane(plain, 3, 0), 5, 4, 0), (3 * 30 + 4 * 6 + 5) * 97);

    DataProvider hyper = OpenTIFF((m_dir / "hyper.tif").string());
    EXPECT_EQ(hyper.GetSize(), glm::ivec3(6, 5, 3));
    EXPECT_EQ(hyper.GetChannelsCount(), ProjectIO::TwoChannels);
    const Raster plane = Plane(hyper, 2, 0);
    ASSERT_EQ(plane.GetDataType(), Raster::RG16);
    EXPECT_EQ(Sample(plane, 1, 2, 0), 2000 + 13);
    EXPECT_EQ(Sample(plane, 1, 2, 1), 2100 + 13);
}

// Samples of every width and format Python's tifffile writes keep their values: the
// SampleFormat tag tells integers from floats. Signed integers and half floats,
// which no project type holds as stored, arrive as 32-bit floats of the same value.
TEST_F(TIFFReaderTest, SamplesKeepTheValuesTifffileWrote)
{
    const std::string script = (m_dir / "write.py").string();
    std::ofstream(script) << R"(import sys, numpy, tifffile
folder = sys.argv[1]
rng = numpy.random.default_rng(5)
def write(name, data):
    tifffile.imwrite(folder + '/' + name + '.tif', data, photometric='minisblack')
    data.astype(numpy.float64).tofile(folder + '/' + name + '.values')
def integers(dtype, low, high):
    info = numpy.iinfo(dtype)
    return rng.integers(max(low, info.min), min(high, info.max), (3, 5, 6), dtype=dtype, endpoint=True)
write('u8', integers(numpy.uint8, 0, 255))
write('u16', integers(numpy.uint16, 0, 65535))
write('u32-small', integers(numpy.uint32, 0, 60000))
write('u32-large', integers(numpy.uint32, 4000000000, 4294967295))
write('i8', integers(numpy.int8, -128, 127))
write('i16', integers(numpy.int16, -32768, 32767))
write('f16', rng.normal(0, 1000, (3, 5, 6)).astype(numpy.float16))
write('f32', rng.normal(0, 1e6, (3, 5, 6)).astype(numpy.float32))
tifffile.imwrite(folder + '/i32.tif', integers(numpy.int32, -2**31, 2**31 - 1), photometric='minisblack')
)";
    const std::string command = "/usr/bin/python3 " + script + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<std::pair<std::string, ProjectIO::DataType>> cases = {
        {"u8", ProjectIO::UINT8},         {"u16", ProjectIO::UINT16}, {"u32-small", ProjectIO::UINT32},
        {"u32-large", ProjectIO::UINT32}, {"i8", ProjectIO::FLOAT},   {"i16", ProjectIO::FLOAT},
        {"f16", ProjectIO::FLOAT},        {"f32", ProjectIO::FLOAT},
    };
    for (const auto& [name, type] : cases)
    {
        DataProvider provider = OpenTIFF((m_dir / (name + ".tif")).string());
        ASSERT_EQ(provider.GetSize(), glm::ivec3(6, 5, 3)) << name;
        EXPECT_EQ(provider.GetDataType(), type) << name;
        std::ifstream file((m_dir / (name + ".values")).string(), std::ios::binary);
        std::vector<double> values(3 * 5 * 6);
        file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
        ASSERT_TRUE(file) << name;
        for (int z = 0; z < 3; ++z)
        {
            const Raster plane = Plane(provider, z, 0);
            ASSERT_EQ(RasterTypes::SampleType(plane.GetDataType()), type) << name;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(Sample(plane, x, y, 0), values[(z * 5 + y) * 6 + x]) << name << " at " << x << ", " << y
                                                                                  << ", " << z;
        }
    }
    try
    {
        OpenTIFF((m_dir / "i32.tif").string());
        FAIL() << "signed 32-bit samples were read";
    }
    catch (const TIFFReader::TIFFException<4>& e)
    {
        EXPECT_NE(std::string(e.what()).find("signed 32-bit samples"), std::string::npos) << e.what();
    }
}

// Time-lapses and channels as ImageJ and OME-TIFF files written by Python's
// tifffile store them; each file's array is also written raw in (t, c, z, y, x)
// order, and every plane of every channel and time point reads equal.
TEST_F(TIFFReaderTest, ImageJAndOmeFilesMapPagesToSlicesChannelsAndTimePoints)
{
    const std::string script = (m_dir / "write.py").string();
    std::ofstream(script) << R"(import sys, numpy, tifffile
folder = sys.argv[1]
rng = numpy.random.default_rng(3)
def write(name, axes, shape, **options):
    data = rng.integers(0, 65535, shape, dtype=numpy.uint16, endpoint=True)
    tifffile.imwrite(folder + '/' + name + '.tif', data, metadata={'axes': axes}, **options)
    canonical = data.transpose([axes.index(a) for a in 'TCZYX' if a in axes])
    canonical.tofile(folder + '/' + name + '.raw')
write('imagej-tz', 'TZYX', (3, 8, 5, 6), imagej=True)
write('imagej-tzc', 'TZCYX', (3, 8, 2, 5, 6), imagej=True)
write('imagej-zc', 'ZCYX', (8, 2, 5, 6), imagej=True)
write('ome-czyx', 'CZYX', (3, 4, 5, 6), ome=True)
write('ome-tczyx', 'TCZYX', (2, 3, 4, 5, 6), ome=True)
write('ome-zcyx', 'ZCYX', (4, 2, 5, 6), ome=True)
)";
    const std::string command = "/usr/bin/python3 " + script + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    struct Case
    {
        std::string name;
        int depth;
        int channels;
        int frames;
    };
    const std::vector<Case> cases = {
        {"imagej-tz", 8, 1, 3}, {"imagej-tzc", 8, 2, 3}, {"imagej-zc", 8, 2, 1},
        {"ome-czyx", 4, 3, 1},  {"ome-tczyx", 4, 3, 2},  {"ome-zcyx", 4, 2, 1},
    };
    for (const Case& c : cases)
    {
        TIFFReader reader;
        reader.OpenFile((m_dir / (c.name + ".tif")).string());
        EXPECT_EQ(reader.GetSize(), glm::ivec3(6, 5, c.depth)) << c.name;
        EXPECT_EQ(static_cast<int>(reader.GetChannelsCount()), c.channels) << c.name;
        EXPECT_EQ(reader.GetFrameCount(), c.frames) << c.name;

        std::ifstream rawFile((m_dir / (c.name + ".raw")).string(), std::ios::binary);
        const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(rawFile)), std::istreambuf_iterator<char>());
        const size_t planeBytes = 6 * 5 * 2;
        ASSERT_EQ(raw.size(), planeBytes * c.depth * c.channels * c.frames) << c.name;
        for (int channel = 0; channel < c.channels; ++channel)
        {
            reader.SetIncludedChannels({channel});
            for (int t = 0; t < c.frames; ++t)
                for (int z = 0; z < c.depth; ++z)
                {
                    const size_t from = ((size_t(t) * c.channels + channel) * c.depth + z) * planeBytes;
                    EXPECT_TRUE(ZvTest::RasterBytes(Plane(reader, z, t)) ==
                                std::vector<uint8_t>(raw.begin() + from, raw.begin() + from + planeBytes))
                        << c.name << " channel " << channel << " time point " << t << " slice " << z;
                }
        }
    }
    EXPECT_FALSE(m_log.Contains("W: ")) << m_log.Text();

    // Several time-lapse files in a row: their time points one file after the other.
    const std::string tz = (m_dir / "imagej-tz.tif").string();
    const std::string copy = (m_dir / "copy.tif").string();
    boost::filesystem::copy_file(tz, copy);
    DataProvider series = OpenTIFFs({tz, copy}, false);
    EXPECT_EQ(series.GetSize(), glm::ivec3(6, 5, 8));
    EXPECT_EQ(series.GetFrameCount(), 6);
    EXPECT_TRUE(ZvTest::RasterBytes(Plane(series, 5, 4)) == ZvTest::RasterBytes(Plane(series, 5, 1)));
    EXPECT_FALSE(ZvTest::RasterBytes(Plane(series, 5, 4)) == ZvTest::RasterBytes(Plane(series, 5, 2)));
}

// Stacks of one to four channels as Python's tifffile writes them by default (the
// channels as pages, or with three and four as RGB samples in planes of their own),
// as ImageJ files, as grey pages and with the channels as each pixel's samples:
// every channel of every slice and time point reads as tifffile reads it back.
TEST_F(TIFFReaderTest, ChannelsAsTifffileAndImageJStoreThem)
{
    const std::string script = (m_dir / "write.py").string();
    std::ofstream(script) << R"(import sys, warnings, numpy, tifffile
warnings.simplefilter('ignore', DeprecationWarning)
folder = sys.argv[1]
rng = numpy.random.default_rng(11)
def write(name, axes, data, **options):
    tifffile.imwrite(folder + '/' + name + '.tif', data, metadata={'axes': axes}, **options)
    # ImageJ files leave out axes of one.
    read = tifffile.imread(folder + '/' + name + '.tif').reshape(data.shape)
    read.transpose([axes.index(a) for a in 'TCZYX' if a in axes]).tofile(folder + '/' + name + '.raw')
for c in range(1, 5):
    zcyx = rng.integers(0, 65535, (2, c, 5, 6), dtype=numpy.uint16, endpoint=True)
    write('default-%d' % c, 'ZCYX', zcyx)
    write('imagej-%d' % c, 'ZCYX', zcyx, imagej=True)
    write('grey-%d' % c, 'ZCYX', zcyx, photometric='minisblack')
    write('czyx-%d' % c, 'CZYX', numpy.ascontiguousarray(zcyx.transpose(1, 0, 2, 3)))
    write('tzcyx-%d' % c, 'TZCYX', numpy.stack([zcyx, zcyx[::-1]]))
    if c > 2:
        write('samples-%d' % c, 'ZYXC', numpy.ascontiguousarray(zcyx.transpose(0, 2, 3, 1)))
)";
    const std::string command = "/usr/bin/python3 " + script + " " + m_dir.Path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (int channels = 1; channels <= 4; ++channels)
        for (const char* layout : {"default", "imagej", "grey", "czyx", "tzcyx", "samples"})
        {
            const std::string name = std::string(layout) + "-" + std::to_string(channels);
            if (!boost::filesystem::exists(m_dir / (name + ".tif")))
                continue;
            const int frames = std::string(layout) == "tzcyx" ? 2 : 1;
            TIFFReader reader;
            reader.OpenFile((m_dir / (name + ".tif")).string());
            ASSERT_EQ(reader.GetSize(), glm::ivec3(6, 5, 2)) << name;
            ASSERT_EQ(static_cast<int>(reader.GetChannelsCount()), channels) << name;
            ASSERT_EQ(reader.GetFrameCount(), frames) << name;

            std::ifstream rawFile((m_dir / (name + ".raw")).string(), std::ios::binary);
            const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(rawFile)), std::istreambuf_iterator<char>());
            const size_t planeBytes = 6 * 5 * 2;
            ASSERT_EQ(raw.size(), planeBytes * 2 * channels * frames) << name;
            const auto expected = [&](int t, int c, int z, int x, int y)
            {
                const size_t at = (((size_t(t) * channels + c) * 2 + z) * 5 + y) * 6 + x;
                return uint16_t(raw[2 * at] | raw[2 * at + 1] << 8);
            };
            // All channels at once, then each alone.
            for (int t = 0; t < frames; ++t)
                for (int z = 0; z < 2; ++z)
                {
                    const Raster plane = Plane(reader, z, t);
                    ASSERT_EQ(RasterTypes::ChannelCount(plane.GetDataType()), channels) << name;
                    for (int c = 0; c < channels; ++c)
                        for (int y = 0; y < 5; ++y)
                            for (int x = 0; x < 6; ++x)
                                ASSERT_EQ(Sample(plane, x, y, c), expected(t, c, z, x, y))
                                    << name << " channel " << c << " time point " << t << " slice " << z;
                }
            for (int c = 0; c < channels; ++c)
            {
                reader.SetIncludedChannels({c});
                const Raster plane = Plane(reader, 1, frames - 1);
                ASSERT_EQ(RasterTypes::ChannelCount(plane.GetDataType()), 1) << name;
                EXPECT_EQ(Sample(plane, 5, 4, 0), expected(frames - 1, c, 1, 5, 4)) << name << " channel " << c;
            }
        }
    EXPECT_FALSE(m_log.Contains("W: ")) << m_log.Text();
}

// Counts that do not fit the pages leave the pages as slices, with one warning
// however often the file is read.
TEST_F(TIFFReaderTest, DescriptionsThatDoNotFitThePagesAreSetAsideOnce)
{
    TiffSpec spec;
    spec.pages = 20;
    spec.description = "ImageJ=1.11a\nimages=24\nslices=8\nframes=3\nhyperstack=true\n";
    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFile(Write("short.tif", spec));
    EXPECT_EQ(reader->GetSize(), glm::ivec3(6, 5, 20));
    EXPECT_EQ(reader->GetFrameCount(), 1);
    EXPECT_EQ(Sample(Plane(*reader, 19, 0), 1, 1, 0), 19000 + 11);
    std::thread other([&] { Plane(*reader, 3, 0); });
    Plane(*reader, 4, 0);
    other.join();
    const std::string log = m_log.Text();
    const std::string warning = "read without its description: its ImageJ description counts 24 images of its 20 pages";
    ASSERT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos) << log;
}
} // namespace

// A slice whose strip lies past the end of its file: the plane is not read, rather than
// passing zeros off as the slice's voxels.
TEST_F(TIFFReaderTest, AStripThatCannotBeReadFailsThePlane)
{
    TiffSpec spec;
    spec.rowsPerStrip = spec.height;
    const std::vector<std::string> files = {Write("a.tif", spec), Write("b.tif", spec)};

    // Point the one strip of b.tif past its end. Its single offset is stored in the entry itself.
    std::fstream file(files[1], std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    ASSERT_EQ(std::string(bytes.data(), 2), "II");
    const size_t directory = u32(4);
    size_t stripOffsets = 0;
    for (size_t entry = directory + 2; entry < directory + 2 + 12u * u16(directory); entry += 12)
        if (u16(entry) == TIFFTAG_STRIPOFFSETS)
            stripOffsets = entry;
    ASSERT_NE(stripOffsets, 0u);
    ASSERT_EQ(u32(stripOffsets + 4), 1u);
    const uint32_t pastTheEnd = static_cast<uint32_t>(bytes.size()) + 4096;
    file.clear();
    file.seekp(static_cast<std::streamoff>(stripOffsets + 8));
    file.write(reinterpret_cast<const char*>(&pastTheEnd), 4);
    file.close();

    DataProvider provider = OpenTIFFs(files, false);
    EXPECT_TRUE(Plane(provider, 0, 0).Valid());
    EXPECT_FALSE(Plane(provider, 1, 0).Valid());
    EXPECT_TRUE(m_log.Contains("Failed to read strip 0 of a page of")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains("b.tif"));
}
