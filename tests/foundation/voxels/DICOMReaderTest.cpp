#include "DICOMTestWriter.h"
#include "SpacedDICOMSeries.h"

#include "ReaderTestSupport.h"
#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMReader.h"
#include "foundation/voxels/OpenDICOMs.h"
#include "foundation/voxels/raster/RasterTestSupport.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace ZvTest;

namespace
{
// Exposes the decoded plane description.
class Reader : public DICOMReader
{
public:
    using DICOMReader::ReadDICOM;
};

std::vector<uint16_t> Plane16(const Raster& raster)
{
    std::vector<uint16_t> samples;
    const glm::ivec3 size = raster.GetSize();
    const size_t perRow = raster.GetScanLineSize() / 2;
    for (int y = 0; y < size.y; ++y)
    {
        const uint8_t* row = raster.GetScanLinePtr(y, 0, true);
        for (size_t x = 0; x < perRow; ++x)
        {
            uint16_t sample;
            std::memcpy(&sample, row + 2 * x, 2);
            samples.push_back(sample);
        }
    }
    return samples;
}

std::vector<uint8_t> Plane8(const Raster& raster)
{
    std::vector<uint8_t> samples;
    for (int y = 0; y < raster.GetSize().y; ++y)
    {
        const uint8_t* row = raster.GetScanLinePtr(y, 0, true);
        samples.insert(samples.end(), row, row + raster.GetScanLineSize());
    }
    return samples;
}

// Writes one file per entry: (position z or empty, instance, first sample).
std::vector<std::string> WriteSeries(const TempDir& folder,
                                     const std::vector<std::tuple<std::string, int, uint16_t>>& slices,
                                     const std::string& sliceSpacing = "")
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < slices.size(); ++i)
    {
        const auto& [z, instance, first] = slices[i];
        DICOMImageSpec spec;
        spec.columns = 2;
        spec.rows = 2;
        spec.instance = instance;
        spec.pixelSpacing = "0.5\\0.25";
        spec.thickness = "7";
        spec.sliceSpacing = sliceSpacing;
        if (!z.empty())
            spec.position = "1\\2\\" + z;
        const auto path = folder / ("slice" + std::to_string(i) + ".dcm");
        SaveBytes(path, MakeDICOM(DICOMTestWriter::ExplicitLittle, spec,
                                  Samples16({first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)})));
        paths.push_back(path.string());
    }
    return paths;
}
} // namespace

TEST(DICOMReader, OrdersSlicesByPositionOrInstanceNumber)
{
    TempDir folder;
    struct Case
    {
        const char* name;
        std::vector<std::tuple<std::string, int, uint16_t>> slices;
        std::string sliceSpacing;
        std::vector<uint16_t> firstSamples; // of the planes, in order
        float spacing;
    };
    const Case cases[] = {
        {"by position", {{"10", 1, 300}, {"0", 2, 100}, {"5", 3, 200}}, "", {100, 200, 300}, 5.0f},
        {"negative positions", {{"-10", 1, 100}, {"-30", 2, 300}}, "", {300, 100}, 20.0f},
        {"repeated position: by instance", {{"4", 2, 200}, {"4", 1, 100}}, "3", {100, 200}, 3.0f},
        {"no positions, no spacing", {{"", 3, 300}, {"", 1, 100}, {"", 2, 200}}, "", {100, 200, 300}, 1.0f},
        {"no instance numbers", {{"2", -1, 300}, {"1", -1, 200}}, "", {200, 300}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::filesystem::remove_all(folder.Path());
        boost::filesystem::create_directories(folder.Path());
        DICOMReader reader;
        reader.OpenFiles(WriteSeries(folder, c.slices, c.sliceSpacing));
        ASSERT_EQ(reader.GetSize(), glm::ivec3(2, 2, static_cast<int>(c.firstSamples.size())));
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT16);
        EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::SingleChannel);
        EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(0.25f, 0.5f, c.spacing));
        for (size_t p = 0; p < c.firstSamples.size(); ++p)
            EXPECT_EQ(Plane16(ReadPlane(reader, static_cast<int>(p)))[0], c.firstSamples[p]) << p;
    }
}

// Pixel Spacing is the row spacing (the distance between rows, along y), then the
// column spacing (along x): so the reader's voxel size and the file's summary have
// it, for series as pydicom and DCMTK write them.
TEST(DICOMReader, PixelSpacingIsRowSpacingThenColumnSpacing)
{
    TempDir folder;
    const std::string script = (folder / "write.py").string();
    std::ofstream(script) << kSpacedDICOMSeriesScript;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + folder.Path().string() + "'").c_str()), 0);
    for (const SpacedDICOMSeries& series : kSpacedDICOMSeries)
        for (const char* writer : {"pydicom", "dcmtk"})
        {
            SCOPED_TRACE(std::string(writer) + " " + series.pixelSpacing);
            const boost::filesystem::path at = folder / (std::string(writer) + "-" + series.name);
            std::vector<std::string> files;
            for (int k = 0; k < 3; ++k)
                files.push_back((at / ("slice" + std::to_string(k) + ".dcm")).string());
            DICOMReader reader;
            reader.OpenFiles(files);
            ASSERT_EQ(reader.GetSize(), glm::ivec3(6, 4, 3));
            EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(series.x, series.y, 3.0f));
            DICOMFileInfo info;
            ASSERT_TRUE(reader.GetDICOMFileInfo(files[1], info));
            EXPECT_EQ(info.m_ivSize, glm::ivec3(6, 4, 1));
            EXPECT_EQ(info.m_fvfAspect, glm::vec3(series.x, series.y, 3.0f));
        }
}

TEST(DICOMReader, MultiFrameFilePlanesAreItsFrames)
{
    TempDir folder;
    DICOMImageSpec spec;
    spec.columns = 3;
    spec.rows = 2;
    spec.frames = 40;
    spec.allocated = spec.stored = 8;
    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < 40; ++frame)
        for (int i = 0; i < 6; ++i)
            pixels.push_back(static_cast<uint8_t>(frame * 6 + i));
    SaveBytes(folder / "multi.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, pixels));

    DataProvider provider = OpenDICOMs({(folder / "multi.dcm").string()});
    ASSERT_TRUE(provider.Valid());
    EXPECT_EQ(provider.GetSize(), glm::ivec3(3, 2, 40));
    EXPECT_EQ(provider.GetFrameCount(), 1);
    EXPECT_FALSE(provider.HasSupportOfArbitraryReads());
    EXPECT_EQ(provider.GetDefaultOpticalModel(), IReader::ABSORPTION);
    const Raster plane = provider.ReadBlock(glm::ivec3(0, 0, 7), glm::ivec3(3, 2, 1), 0);
    EXPECT_EQ(Plane8(plane), (std::vector<uint8_t>{42, 43, 44, 45, 46, 47}));
}

TEST(DICOMReader, SampleProcessingAndDisplayWindow)
{
    struct Case
    {
        const char* name;
        DICOMImageSpec spec;
        std::vector<uint8_t> pixels;
        std::vector<uint16_t> expected; // 16-bit results, or 8-bit results widened
        uint16_t centre, width;
    };
    DICOMImageSpec twelve;
    twelve.columns = 2;
    twelve.rows = 1;
    twelve.stored = 12;
    twelve.center = "1024";
    twelve.width = "400";
    DICOMImageSpec ten = twelve;
    ten.stored = 10;
    ten.center = "512";
    DICOMImageSpec signedCT;
    signedCT.columns = 2;
    signedCT.rows = 1;
    signedCT.isSigned = true;
    signedCT.intercept = "-1024";
    signedCT.slope = "1";
    signedCT.center = "40";
    signedCT.width = "400";
    DICOMImageSpec signed8;
    signed8.columns = 4;
    signed8.rows = 1;
    signed8.allocated = signed8.stored = 8;
    signed8.isSigned = true;
    signed8.center = "10";
    signed8.width = "20";
    DICOMImageSpec rgbPlanar;
    rgbPlanar.columns = 2;
    rgbPlanar.rows = 1;
    rgbPlanar.allocated = rgbPlanar.stored = 8;
    rgbPlanar.samples = 3;
    rgbPlanar.planar = 1;
    DICOMImageSpec fourSamples = rgbPlanar;
    fourSamples.samples = 4;
    fourSamples.planar = -1;
    const Case cases[] = {
        {"12 bits scaled to 16", twelve, Samples16({4095, 2048}), {65534, 32775}, 16387, 6401},
        {"10 bits scaled to 16", ten, Samples16({1023, 1}), {65535, 64}, 32799, 25624},
        {"signed with intercept", signedCT, Samples16({uint16_t(-100), 50}), {0, 150}, 1164, 400},
        {"signed 8-bit", signed8, {uint8_t(-5), 0, 5, 127}, {0, 5, 10, 132}, 15, 20},
        {"planar colour interleaved", rgbPlanar, {1, 2, 10, 20, 100, 200}, {1, 10, 100, 2, 20, 200}, 0, 0},
        {"first of four samples", fourSamples, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 5}, 0, 0},
    };
    TempDir folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = (folder / "f.dcm").string();
        SaveBytes(path, MakeDICOM(DICOMTestWriter::ExplicitLittle, c.spec, c.pixels));
        Reader reader;
        const DICOMReader::Description description = reader.ReadDICOM(path, 0);
        ASSERT_NE(description.m_pData, nullptr);
        std::vector<uint16_t> samples;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            uint16_t sample = description.m_pData[i];
            if (description.m_bitDepth == 16)
                std::memcpy(&sample, description.m_pData + 2 * i, 2);
            samples.push_back(sample);
        }
        delete[] description.m_pData;
        EXPECT_EQ(samples, c.expected);
        EXPECT_EQ(description.m_windowCenter, c.centre);
        EXPECT_EQ(description.m_windowWidth, c.width);
    }
}

TEST(DICOMReader, BigEndianReadsLikeLittleEndian)
{
    TempDir folder;
    DICOMImageSpec spec;
    const std::vector<uint8_t> pixels = Samples16({1, 2, 300, 4000, 5, 65535, 7, 8, 9, 10, 11, 0x1234});
    SaveBytes(folder / "le.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, pixels));
    SaveBytes(folder / "be.dcm", MakeDICOM(DICOMTestWriter::ExplicitBig, spec, pixels));
    SaveBytes(folder / "im.dcm", MakeDICOM(DICOMTestWriter::ImplicitLittle, spec, pixels));
    std::vector<uint16_t> planes[3];
    int i = 0;
    for (const char* name : {"le.dcm", "be.dcm", "im.dcm"})
    {
        DICOMReader reader;
        reader.OpenFiles({(folder / name).string()});
        planes[i++] = Plane16(ReadPlane(reader, 0));
    }
    EXPECT_EQ(planes[0], (std::vector<uint16_t>{1, 2, 300, 4000, 5, 65535, 7, 8, 9, 10, 11, 0x1234}));
    EXPECT_EQ(planes[1], planes[0]);
    EXPECT_EQ(planes[2], planes[0]);
}

TEST(DICOMReader, WindowStringMapsTheBoundsLogarithmically)
{
    struct Case
    {
        int allocated;
        const char* centre;
        const char* width;
        const char* text;
    };
    const Case cases[] = {
        {8, "128", "256", "-4.000000 0.000000"},
        {8, "300", "10", "0.000000 0.000000"},   // above full scale: both bounds clamp
        {16, "0", "0", "-4.000000 -4.000000"},
    };
    TempDir folder;
    for (const Case& c : cases)
    {
        DICOMImageSpec spec;
        spec.allocated = spec.stored = c.allocated;
        spec.center = c.centre;
        spec.width = c.width;
        SaveBytes(folder / "w.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec,
                                              std::vector<uint8_t>(12 * c.allocated / 8, 0)));
        DICOMReader reader;
        reader.OpenFiles({(folder / "w.dcm").string()});
        EXPECT_EQ(reader.GetWindowString(), c.text) << c.centre << " " << c.width;
    }
}

TEST(DICOMReader, RefusesAnythingButWholePlanes)
{
    TempDir folder;
    const auto paths = WriteSeries(folder, {{"0", 1, 10}, {"1", 2, 20}});
    DICOMReader reader;
    reader.OpenFiles(paths);
    ScriptedMessageBoxes boxes; // answers Continue
    const std::pair<glm::ivec3, glm::ivec3> requests[] = {
        {{1, 0, 0}, {2, 2, 1}}, {{0, 0, 0}, {2, 2, 2}}, {{0, 0, 2}, {2, 2, 1}}, {{0, 0, -1}, {2, 2, 1}}};
    for (const auto& [offset, size] : requests)
        EXPECT_FALSE(reader.ReadBlock(offset, size, 0).Valid());
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_NE(boxes.Shown()[0].text.find("Reading arbitrary block from dicom not supported"), std::string::npos);
    EXPECT_TRUE(ReadPlane(reader, 1).Valid());
}

TEST(DICOMReader, EmptyOrUnreadableListGivesAnEmptyReader)
{
    TempDir folder;
    SaveBytes(folder / "junk.dcm", std::vector<uint8_t>(300, 0x41));
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{}, std::vector<std::string>{(folder / "junk.dcm").string(), (folder / "none").string()}})
    {
        DataProvider provider = OpenDICOMs(files);
        ASSERT_TRUE(provider.Valid());
        EXPECT_EQ(provider.GetSize(), glm::ivec3(0));
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(provider.ReadBlock(glm::ivec3(0), glm::ivec3(0, 0, 1), 0).Valid());
    }
}

TEST(DICOMReader, PlanesOfAnotherLayoutOrBeyondTheFramesStayInBounds)
{
    TempDir folder;
    DICOMImageSpec spec;
    spec.columns = spec.rows = 2;
    spec.allocated = spec.stored = 8;
    spec.position = "0\\0\\0";
    SaveBytes(folder / "a.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, std::vector<uint8_t>(4, 9)));
    spec.position = "0\\0\\1";
    spec.columns = 3; // wider than the series
    SaveBytes(folder / "b.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, std::vector<uint8_t>(6, 7)));
    spec.position = "0\\0\\2";
    spec.columns = 2;
    spec.frames = 2; // plane 2 selects this file and its frame 2, which it lacks
    SaveBytes(folder / "c.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, std::vector<uint8_t>(8, 5)));
    spec.position = "0\\0\\3";
    spec.frames = 1;
    spec.allocated = spec.stored = 16; // another sample type
    SaveBytes(folder / "d.dcm", MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, std::vector<uint8_t>(8, 3)));

    DICOMReader reader;
    reader.OpenFiles({(folder / "d.dcm").string(), (folder / "c.dcm").string(), (folder / "b.dcm").string(),
                      (folder / "a.dcm").string()});
    ASSERT_EQ(reader.GetSize(), glm::ivec3(2, 2, 4));
    EXPECT_EQ(Plane8(ReadPlane(reader, 0)), std::vector<uint8_t>(4, 9));
    EXPECT_EQ(Plane8(ReadPlane(reader, 1)), std::vector<uint8_t>(4, 7));
    EXPECT_EQ(Plane8(ReadPlane(reader, 2)), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Plane8(ReadPlane(reader, 3)), std::vector<uint8_t>(4, 0));
}
