#include "DICOMTestWriter.h"

#include "ReaderTestSupport.h"
#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMReader.h"
#include "foundation/voxels/DICOMSamples.h"
#include "foundation/voxels/OpenDICOMs.h"
#include "foundation/voxels/j2khelper/j2khelper.h"
#include "foundation/voxels/raster/RasterTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace ZvTest;

namespace
{
void RunTool(const std::string& command)
{
    ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
}

std::vector<uint16_t> SampleWords(const Raster& raster)
{
    const std::vector<uint8_t> bytes = RasterBytes(raster);
    std::vector<uint16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Big-endian 16-bit samples, the order the raw and PGM inputs of the encoder use.
std::vector<uint8_t> BigEndian16(const std::vector<int>& samples)
{
    std::vector<uint8_t> bytes;
    for (int sample : samples)
    {
        bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
    }
    return bytes;
}

// The images the DCMTK round trips start from: 16 x 8 grey of 12 stored bits,
// and 8 x 4 interleaved RGB.
DICOMImageSpec GreySpec()
{
    DICOMImageSpec spec;
    spec.columns = 16;
    spec.rows = 8;
    spec.stored = 12;
    spec.center = "1000";
    spec.width = "500";
    return spec;
}

DICOMImageSpec ColourSpec()
{
    DICOMImageSpec spec;
    spec.columns = 8;
    spec.rows = 4;
    spec.allocated = spec.stored = 8;
    spec.samples = 3;
    spec.planar = 0;
    return spec;
}

// Writes the image uncompressed to `plain`, then has a DCMTK tool (its command
// line without the file names) encode it to `encoded`.
void EncodeWith(const std::string& command, const boost::filesystem::path& plain,
                const boost::filesystem::path& encoded, const DICOMImageSpec& spec, const std::vector<uint8_t>& pixels)
{
    SaveBytes(plain, MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, pixels));
    RunTool(command + " " + plain.string() + " " + encoded.string());
}

// Wraps a JPEG 2000 codestream into a DICOM file.
void WriteJ2KFile(const boost::filesystem::path& path, const boost::filesystem::path& codestream, DICOMImageSpec spec)
{
    DICOMTestWriter writer(DICOMTestWriter::JPEG2000Lossless);
    WriteImageElements(writer, spec);
    writer.EncapsulatedPixelData({LoadBytes(codestream)});
    writer.Save(path);
}

class DICOMCompressed : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DICOMReader::RegisterDecoderCodecs(); }
    static void TearDownTestSuite() { DICOMReader::CleanupDecoderCodecs(); }
};
} // namespace

TEST_F(DICOMCompressed, LosslessJPEGEqualsItsUncompressedTwin)
{
    TempDir folder;
    TempDir temporary;
    const char* previousTmp = std::getenv("TMPDIR");
    const std::string savedTmp = previousTmp ? previousTmp : "";
    setenv("TMPDIR", temporary.Path().c_str(), 1);

    struct Case
    {
        const char* name;
        DICOMImageSpec spec;
        std::vector<uint8_t> pixels;
    };
    DICOMImageSpec grey = GreySpec();
    grey.position = "0\\0\\0";
    std::vector<uint16_t> greySamples;
    for (int i = 0; i < 16 * 8; ++i)
        greySamples.push_back(static_cast<uint16_t>((i * 37) % 4096));
    const DICOMImageSpec colour = ColourSpec();
    std::vector<uint8_t> colourSamples;
    for (int i = 0; i < 8 * 4 * 3; ++i)
        colourSamples.push_back(static_cast<uint8_t>(i * 11));
    const Case cases[] = {{"12-bit grey", grey, Samples16(greySamples)}, {"8-bit RGB", colour, colourSamples}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto plain = folder / "plain.dcm";
        const auto jpeg = folder / "jpeg.dcm";
        EncodeWith("dcmcjpeg +e1", plain, jpeg, c.spec, c.pixels);

        DICOMFileInfo info;
        DICOMReader probe;
        ASSERT_TRUE(probe.GetDICOMFileInfo(jpeg.string(), info));
        ASSERT_TRUE(info.m_bIsJPEGEncoded);
        ASSERT_FALSE(info.m_isJ2K);

        DICOMReader plainReader;
        plainReader.OpenFiles({plain.string()});
        DICOMReader jpegReader;
        jpegReader.OpenFiles({jpeg.string()});
        ASSERT_EQ(jpegReader.GetSize(), plainReader.GetSize());
        EXPECT_EQ(jpegReader.GetDataType(), plainReader.GetDataType());
        EXPECT_EQ(jpegReader.GetChannelsCount(), plainReader.GetChannelsCount());
        EXPECT_EQ(jpegReader.GetWindowString(), plainReader.GetWindowString());
        EXPECT_EQ(RasterBytes(ReadPlane(jpegReader, 0)), RasterBytes(ReadPlane(plainReader, 0)));
    }

    // Decoding leaves nothing behind, neither in the temporary folder nor here.
    EXPECT_TRUE(boost::filesystem::is_empty(temporary.Path()));
    EXPECT_FALSE(boost::filesystem::exists("0temp.dcm"));
    if (previousTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(DICOMCompressed, JPEG2000PlanesAreScaledShiftedAndInterleaved)
{
    TempDir folder;
    {
        SCOPED_TRACE("12-bit grey");
        SaveBytes(folder / "g.pgm", [] {
            std::string header = "P5\n3 2\n4095\n";
            std::vector<uint8_t> bytes(header.begin(), header.end());
            const std::vector<uint8_t> samples = BigEndian16({0, 1, 2048, 4095, 100, 7});
            bytes.insert(bytes.end(), samples.begin(), samples.end());
            return bytes;
        }());
        RunTool("opj_compress -n 1 -i " + (folder / "g.pgm").string() + " -o " + (folder / "g.j2k").string());
        DICOMImageSpec spec;
        spec.columns = 3;
        spec.rows = 2;
        spec.stored = 12;
        spec.center = "1024";
        spec.width = "400";
        WriteJ2KFile(folder / "g.dcm", folder / "g.j2k", spec);
        DICOMReader reader;
        reader.OpenFiles({(folder / "g.dcm").string()});
        ASSERT_EQ(reader.GetSize(), glm::ivec3(3, 2, 1));
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT16);
        EXPECT_EQ(SampleWords(ReadPlane(reader, 0)), (std::vector<uint16_t>{0, 16, 32775, 65534, 1600, 112}));
    }
    {
        SCOPED_TRACE("16-bit signed");
        SaveBytes(folder / "s.raw", BigEndian16({-1024, 0, 1000, -5, 32767, 2}));
        RunTool("opj_compress -n 1 -i " + (folder / "s.raw").string() + " -o " + (folder / "s.j2k").string() +
            " -F 3,2,1,16,s");
        DICOMImageSpec spec;
        spec.columns = 3;
        spec.rows = 2;
        spec.isSigned = true;
        spec.center = "40";
        spec.width = "400";
        spec.intercept = "-1024";
        WriteJ2KFile(folder / "s.dcm", folder / "s.j2k", spec);
        DICOMFileInfo info;
        DICOMReader parser;
        ASSERT_TRUE(parser.GetDICOMFileInfo((folder / "s.dcm").string(), info));
        std::vector<uint8_t> stream;
        ASSERT_TRUE(info.GetJ2kData(stream));
        const DICOMDescription description = DecodeJ2k(stream.data(), stream.size(), info);
        std::vector<uint16_t> samples(6);
        std::memcpy(samples.data(), description.m_pData, 12);
        delete[] description.m_pData;
        EXPECT_EQ(samples, (std::vector<uint16_t>{0, 1024, 2024, 1019, 33791, 1026}));
        EXPECT_FLOAT_EQ(info.m_fWindowCenter, 40.0f + 1024.0f + 1024.0f);
        EXPECT_FLOAT_EQ(info.m_fWindowWidth, 400.0f);
    }
    {
        SCOPED_TRACE("8-bit RGB");
        std::string header = "P6\n2 2\n255\n";
        std::vector<uint8_t> bytes(header.begin(), header.end());
        const std::vector<uint8_t> rgb = {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 255};
        bytes.insert(bytes.end(), rgb.begin(), rgb.end());
        SaveBytes(folder / "c.ppm", bytes);
        RunTool("opj_compress -n 1 -i " + (folder / "c.ppm").string() + " -o " + (folder / "c.j2k").string() + " -mct 0");
        DICOMImageSpec spec;
        spec.columns = spec.rows = 2;
        spec.allocated = spec.stored = 8;
        spec.samples = 3;
        spec.planar = 0;
        WriteJ2KFile(folder / "c.dcm", folder / "c.j2k", spec);
        DICOMReader reader;
        reader.OpenFiles({(folder / "c.dcm").string()});
        ASSERT_EQ(reader.GetSize(), glm::ivec3(2, 2, 1));
        EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::ThreeChannels);
        EXPECT_EQ(RasterBytes(ReadPlane(reader, 0)), rgb);
    }
}

TEST_F(DICOMCompressed, BrokenCodestreamsThrowTheDecoderMessage)
{
    TempDir folder;
    SaveBytes(folder / "y.raw", std::vector<uint8_t>(16 + 4 + 4, 50));
    RunTool("opj_compress -n 1 -i " + (folder / "y.raw").string() + " -o " + (folder / "y.j2k").string() +
        " -F 4,4,3,8,u@1x1:2x2:2x2");
    const std::vector<uint8_t> subsampled = LoadBytes(folder / "y.j2k");
    DICOMFileInfo info;
    try
    {
        DecodeJ2k(subsampled.data(), subsampled.size(), info);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "Components have different sizes or precisions.");
    }

    LogCapture log;
    EXPECT_THROW(DecodeJ2k(nullptr, 0, info), std::logic_error);
    const std::vector<uint8_t> garbage(64, 0x5A);
    EXPECT_THROW(DecodeJ2k(garbage.data(), garbage.size(), info), std::logic_error);
    for (size_t size : {size_t(2), subsampled.size() / 2})
    {
        try
        {
            const DICOMDescription description = DecodeJ2k(subsampled.data(), size, info);
            delete[] description.m_pData; // a truncated stream may still give a partial image
        }
        catch (const std::logic_error&)
        {
        }
    }

    // In a series, a broken codestream gives an empty reader, not an exception.
    DICOMTestWriter writer(DICOMTestWriter::JPEG2000Lossless);
    WriteImageElements(writer, DICOMImageSpec{});
    writer.EncapsulatedPixelData({{0xFF, 0x4F, 0xFF, 0x51, 1, 2, 3, 4}});
    writer.Save(folder / "broken.dcm");
    DICOMReader reader;
    EXPECT_NO_THROW(reader.OpenFiles({(folder / "broken.dcm").string()}));
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
    EXPECT_TRUE(log.Contains("[ERROR]"));
}

TEST_F(DICOMCompressed, FilesRewrittenByDCMTKReadTheSame)
{
    TempDir folder;
    DICOMImageSpec spec;
    spec.columns = 5;
    spec.rows = 3;
    spec.frames = 2;
    spec.stored = 12;
    spec.isSigned = true;
    spec.center = "-100";
    spec.width = "700";
    spec.pixelSpacing = "0.7\\0.8";
    std::vector<uint16_t> samples;
    for (int i = 0; i < 5 * 3 * 2; ++i)
        samples.push_back(static_cast<uint16_t>(i * 97 - 1200));
    const auto original = folder / "original.dcm";
    SaveBytes(original, MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, Samples16(samples)));
    DICOMReader reference;
    reference.OpenFiles({original.string()});
    ASSERT_EQ(reference.GetSize(), glm::ivec3(5, 3, 2));

    // Implicit, big endian and explicit, with and without group lengths.
    for (const char* options : {"+ti", "+tb", "+te +g", "+ti +g +e", "+tb +g"})
    {
        SCOPED_TRACE(options);
        const auto rewritten = folder / "rewritten.dcm";
        RunTool(std::string("dcmconv ") + options + " " + original.string() + " " + rewritten.string());
        DICOMReader reader;
        reader.OpenFiles({rewritten.string()});
        ASSERT_EQ(reader.GetSize(), reference.GetSize());
        EXPECT_EQ(reader.GetVoxelDimensions(), reference.GetVoxelDimensions());
        EXPECT_EQ(reader.GetWindowString(), reference.GetWindowString());
        for (int plane = 0; plane < 2; ++plane)
            EXPECT_EQ(RasterBytes(ReadPlane(reader, plane)), RasterBytes(ReadPlane(reference, plane))) << plane;
    }
}

namespace
{
// A smooth image over most of the range [low, high]: frames, rows and samples differ.
template <typename T>
std::vector<T> SmoothSamples(const DICOMImageSpec& spec, int low, int high)
{
    std::vector<T> samples;
    const double middle = 0.5 * (low + high);
    const double swing = 0.45 * (high - low);
    for (int f = 0; f < std::max(spec.frames, 1); ++f)
        for (int y = 0; y < spec.rows; ++y)
            for (int x = 0; x < spec.columns; ++x)
                for (int s = 0; s < spec.samples; ++s)
                    samples.push_back(static_cast<T>(std::lround(
                        middle + swing * std::sin(0.4 * x + 1.3 * f + s) * std::cos(0.3 * y - 0.5 * s))));
    return samples;
}

std::vector<uint8_t> SignedSamples16(const std::vector<int16_t>& samples)
{
    std::vector<uint16_t> words;
    for (int16_t sample : samples)
        words.push_back(static_cast<uint16_t>(sample));
    return Samples16(words);
}
} // namespace

TEST_F(DICOMCompressed, DCMTKSyntaxesReadAsTheirUncompressedSource)
{
    TempDir folder;
    struct Source
    {
        const char* name;
        DICOMImageSpec spec;
        std::vector<uint8_t> pixels;
    };
    DICOMImageSpec grey = GreySpec();
    grey.frames = 3;
    grey.pixelSpacing = "0.5\\0.5";
    DICOMImageSpec colour = ColourSpec();
    colour.frames = 2;
    DICOMImageSpec negative;
    negative.columns = 6;
    negative.rows = 5;
    negative.isSigned = true;
    negative.intercept = "-1024";
    negative.center = "40";
    negative.width = "400";
    const Source sources[] = {
        {"12-bit grey, three frames", grey, Samples16(SmoothSamples<uint16_t>(grey, 0, 4095))},
        {"8-bit RGB, two frames", colour, SmoothSamples<uint8_t>(colour, 0, 255)},
        {"signed 16-bit", negative, SignedSamples16(SmoothSamples<int16_t>(negative, -3000, 3000))},
    };

    struct Encoder
    {
        const char* name;
        const char* command;
        int tolerance; // in stored units; 0: lossless
        bool only12Bit;
    };
    const Encoder encoders[] = {
        {"JPEG lossless", "dcmcjpeg +el", 0, false},
        // +sr keeps the stored values: by default the lossy encoder stretches
        // the samples' range and records the shift as a rescale intercept.
        {"JPEG extended (12-bit lossy)", "dcmcjpeg +ee +sr", 40, true},
        {"RLE", "dcmcrle", 0, false},
        {"JPEG-LS lossless", "dcmcjpls", 0, false},
        {"deflated", "dcmconv +td", 0, false},
    };

    for (const Source& source : sources)
        for (const Encoder& encoder : encoders)
        {
            if (encoder.only12Bit && source.spec.stored != 12)
                continue;
            SCOPED_TRACE(std::string(source.name) + ", " + encoder.name);
            const auto plain = folder / "plain.dcm";
            // Named as files come off a scanner: without an extension.
            const auto encoded = folder / "IM000001";
            EncodeWith(encoder.command, plain, encoded, source.spec, source.pixels);

            DICOMFileInfo info;
            DICOMReader probe;
            ASSERT_TRUE(probe.GetDICOMFileInfo(encoded.string(), info));
            EXPECT_TRUE(info.m_bIsJPEGEncoded);
            EXPECT_FALSE(info.m_isJ2K);
            EXPECT_EQ(info.m_ivSize, glm::ivec3(source.spec.columns, source.spec.rows, source.spec.frames));

            DICOMReader reference;
            reference.OpenFiles({plain.string()});
            DataProvider provider = OpenDICOMs({encoded.string()});
            ASSERT_EQ(provider.GetSize(), reference.GetSize());
            EXPECT_EQ(provider.GetDataType(), reference.GetDataType());
            EXPECT_EQ(provider.GetChannelsCount(), reference.GetChannelsCount());
            EXPECT_EQ(provider.GetVoxelDimensions(), reference.GetVoxelDimensions());
            if (encoder.tolerance == 0)
            {
                EXPECT_EQ(provider.GetWindowString(), reference.GetWindowString());
            }
            for (int plane = 0; plane < reference.GetSize().z; ++plane)
            {
                SCOPED_TRACE(plane);
                const Raster expected = ReadPlane(reference, plane);
                const Raster actual = ReadPlane(provider, plane);
                if (encoder.tolerance == 0)
                {
                    EXPECT_EQ(RasterBytes(actual), RasterBytes(expected));
                    continue;
                }
                // 12 stored bits are scaled to the full 16-bit range.
                const std::vector<uint16_t> want = SampleWords(expected);
                const std::vector<uint16_t> got = SampleWords(actual);
                ASSERT_EQ(got.size(), want.size());
                int worst = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
                EXPECT_LE(worst, static_cast<int>(encoder.tolerance * DICOMSamples::ScaleFor16Bit(12)));
                EXPECT_GT(*std::max_element(got.begin(), got.end()), 60000);
            }
        }
}

TEST_F(DICOMCompressed, JPEG2000FramesAreTheirOwnPlanes)
{
    TempDir folder;
    DICOMImageSpec spec;
    spec.columns = 5;
    spec.rows = 4;
    spec.frames = 3;
    spec.stored = 12;
    spec.center = "2000";
    spec.width = "1000";
    const std::vector<uint16_t> samples = SmoothSamples<uint16_t>(spec, 0, 4095);
    const size_t frameSamples = static_cast<size_t>(spec.columns * spec.rows);

    // Each frame its own codestream.
    std::vector<std::vector<uint8_t>> codestreams;
    for (int f = 0; f < spec.frames; ++f)
    {
        std::string header = "P5\n5 4\n4095\n";
        std::vector<uint8_t> pgm(header.begin(), header.end());
        std::vector<int> frame(samples.begin() + f * frameSamples, samples.begin() + (f + 1) * frameSamples);
        const std::vector<uint8_t> words = BigEndian16(frame);
        pgm.insert(pgm.end(), words.begin(), words.end());
        const auto input = folder / ("f" + std::to_string(f) + ".pgm");
        const auto output = folder / ("f" + std::to_string(f) + ".j2k");
        SaveBytes(input, pgm);
        RunTool("opj_compress -n 1 -i " + input.string() + " -o " + output.string());
        codestreams.push_back(LoadBytes(output));
    }
    // A codestream split at an even byte into two fragments.
    const auto split = [](const std::vector<uint8_t>& stream) {
        const auto middle = stream.begin() + static_cast<ptrdiff_t>(stream.size() / 4 * 2);
        return std::pair{std::vector<uint8_t>(stream.begin(), middle), std::vector<uint8_t>(middle, stream.end())};
    };
    const auto itemSize = [](const std::vector<uint8_t>& fragment) {
        return static_cast<uint32_t>(8 + fragment.size() + fragment.size() % 2);
    };
    const auto [firstHalf, secondHalf] = split(codestreams[1]);
    const auto [frameZeroStart, frameZeroEnd] = split(codestreams[0]);

    DICOMImageSpec single = spec;
    single.frames = 1;
    struct Case
    {
        const char* name;
        const DICOMImageSpec& spec;
        std::vector<std::vector<uint8_t>> fragments;
        std::vector<uint32_t> offsetTable;
    };
    const Case cases[] = {
        {"one fragment per frame", spec, {codestreams[0], codestreams[1], codestreams[2]}, {}},
        {"second frame over two fragments", spec, {codestreams[0], firstHalf, secondHalf, codestreams[2]}, {}},
        {"second frame over two fragments, with an offset table",
         spec,
         {codestreams[0], firstHalf, secondHalf, codestreams[2]},
         {0, itemSize(codestreams[0]), itemSize(codestreams[0]) + itemSize(firstHalf) + itemSize(secondHalf)}},
        {"one frame over two fragments", single, {frameZeroStart, frameZeroEnd}, {}},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> own(samples.begin(), samples.begin() + c.spec.frames * frameSamples);
        const auto plain = folder / "plain.dcm";
        SaveBytes(plain, MakeDICOM(DICOMTestWriter::ExplicitLittle, c.spec, Samples16(own)));
        DICOMTestWriter writer(DICOMTestWriter::JPEG2000Lossless);
        WriteImageElements(writer, c.spec);
        writer.EncapsulatedPixelData(c.fragments, c.offsetTable);
        writer.Save(folder / "j2k.dcm");

        DICOMReader reference;
        reference.OpenFiles({plain.string()});
        DICOMReader reader;
        reader.OpenFiles({(folder / "j2k.dcm").string()});
        ASSERT_EQ(reader.GetSize(), glm::ivec3(5, 4, c.spec.frames));
        EXPECT_EQ(reader.GetWindowString(), reference.GetWindowString());
        for (int plane = 0; plane < c.spec.frames; ++plane)
            EXPECT_EQ(SampleWords(ReadPlane(reader, plane)), SampleWords(ReadPlane(reference, plane))) << plane;
    }
    EXPECT_FALSE(log.Contains("E: ")) << log.Text();

    // Three frames in two codestreams cannot be told apart: the file reads as
    // nothing and says so, rather than as one frame repeated.
    DICOMTestWriter writer(DICOMTestWriter::JPEG2000Lossless);
    WriteImageElements(writer, spec);
    writer.EncapsulatedPixelData({codestreams[0], codestreams[1]});
    writer.Save(folder / "short.dcm");
    DICOMReader reader;
    reader.OpenFiles({(folder / "short.dcm").string()});
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
    EXPECT_TRUE(log.Contains("Frame 0 of " + (folder / "short.dcm").string() + " cannot be found")) << log.Text();
}

TEST_F(DICOMCompressed, DamagedCompressedDataReadsAsNothingWithAnError)
{
    TempDir folder;
    DICOMImageSpec spec = GreySpec();
    spec.frames = 3;
    const std::vector<uint8_t> pixels = Samples16(SmoothSamples<uint16_t>(spec, 0, 4095));

    struct Case
    {
        const char* name;
        const char* command;
        bool truncate; // else the last frame's stream is overwritten in part
    };
    // RLE has no check of its own: only a cut file is seen to be damaged.
    const Case cases[] = {
        {"RLE, cut short", "dcmcrle", true},
        {"JPEG-LS, cut short", "dcmcjpls", true},
        {"JPEG-LS, overwritten", "dcmcjpls", false},
        {"JPEG extended, cut short", "dcmcjpeg +ee +sr", true},
        {"JPEG extended, overwritten", "dcmcjpeg +ee +sr", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto encoded = folder / "encoded.dcm";
        EncodeWith(c.command, folder / "plain.dcm", encoded, spec, pixels);
        std::vector<uint8_t> bytes = LoadBytes(encoded);
        ASSERT_GT(bytes.size(), 400u);
        if (c.truncate)
            bytes.resize(bytes.size() - 200);
        else
            std::fill(bytes.end() - 150, bytes.end() - 120, uint8_t(0xFF));
        SaveBytes(encoded, bytes);

        LogCapture log;
        DICOMReader reader;
        reader.OpenFiles({encoded.string()});
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_TRUE(log.Contains("E: ") && log.Contains(encoded.string())) << log.Text();
    }
}

// Some writers end encapsulated pixel data with its last fragment: no sequence
// delimitation follows, either at the end of the file or at the end of a pixel data
// element of defined length. One fragment for one frame is the frame, offset table or
// not. The file is DCMTK's, around OpenJPEG's codestream of a signed 14-bit image.
TEST_F(DICOMCompressed, JPEG2000LastFragmentWithoutDelimiterEndsThePixelData)
{
    TempDir folder;
    std::vector<int> source;
    for (int i = 0; i < 7 * 5; ++i)
        source.push_back(i == 3 ? 8191 : -8000 + i * 431);
    SaveBytes(folder / "s.raw", BigEndian16(source));
    RunTool("opj_compress -n 1 -i " + (folder / "s.raw").string() + " -o " + (folder / "s.j2k").string() +
            " -F 7,5,1,14,s");
    const std::string dump = "(0002,0010) UI =JPEG2000LosslessOnly\n"
                             "(0008,0016) UI =SecondaryCaptureImageStorage\n"
                             "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.1]\n"
                             "(0028,0002) US 1\n"
                             "(0028,0004) CS [MONOCHROME2]\n"
                             "(0028,0010) US 5\n"
                             "(0028,0011) US 7\n"
                             "(0028,0100) US 16\n"
                             "(0028,0101) US 14\n"
                             "(0028,0102) US 13\n"
                             "(0028,0103) US 1\n"
                             "(7fe0,0010) OB (PixelSequence #=2)\n"
                             "  (fffe,e000) pi (no value available)\n"
                             "  (fffe,e000) pi =" +
                             (folder / "s.j2k").string() +
                             "\n"
                             "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    SaveBytes(folder / "d.dump", std::vector<uint8_t>(dump.begin(), dump.end()));
    RunTool("dump2dcm +t= " + (folder / "d.dump").string() + " " + (folder / "d.dcm").string());
    const std::vector<uint8_t> delimited = LoadBytes(folder / "d.dcm");
    const std::vector<uint8_t> delimitation = {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};
    ASSERT_GT(delimited.size(), 200u);
    ASSERT_TRUE(std::equal(delimitation.begin(), delimitation.end(), delimited.end() - 8));
    const std::vector<uint8_t> undelimited(delimited.begin(), delimited.end() - 8);

    // The same items in a pixel data element of defined length, then nothing, or the
    // data set's trailing padding element.
    std::vector<uint8_t> defined = undelimited;
    const std::vector<uint8_t> header = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto at = std::search(defined.begin(), defined.end(), header.begin(), header.end());
    ASSERT_NE(at, defined.end());
    const uint32_t itemsLength = static_cast<uint32_t>(defined.end() - (at + 12));
    for (int b = 0; b < 4; ++b)
        at[8 + b] = static_cast<uint8_t>(itemsLength >> (8 * b));
    std::vector<uint8_t> padded = defined;
    padded.insert(padded.end(), {0xFC, 0xFF, 0xFC, 0xFF, 'O', 'B', 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});

    // 14 stored bits span the 16-bit range; signed samples are then shifted so that
    // the smallest is 0.
    std::vector<int> scaled;
    for (int sample : source)
        scaled.push_back(static_cast<int>(std::trunc(sample * static_cast<double>(DICOMSamples::ScaleFor16Bit(14)))));
    const int smallest = *std::min_element(scaled.begin(), scaled.end());
    std::vector<uint16_t> expected;
    for (int sample : scaled)
        expected.push_back(static_cast<uint16_t>(sample - smallest));

    const struct
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } cases[] = {
        {"as DCMTK wrote it", delimited},
        {"undefined length, the file ends after the fragment", undelimited},
        {"defined length, the file ends after the fragment", defined},
        {"defined length, an element follows", padded},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = folder / "j2k.dcm";
        SaveBytes(path, c.bytes);
        LogCapture log;
        DICOMReader reader;
        reader.OpenFiles({path.string()});
        ASSERT_EQ(reader.GetSize(), glm::ivec3(7, 5, 1)) << log.Text();
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT16);
        EXPECT_EQ(SampleWords(ReadPlane(reader, 0)), expected);
        EXPECT_FALSE(log.Contains("E: ")) << log.Text();
    }

    // A fragment cut short by the end of the file or of the element is refused, with
    // the file named.
    std::vector<uint8_t> shortElement = padded;
    const auto shortAt = std::search(shortElement.begin(), shortElement.end(), header.begin(), header.begin() + 8);
    for (int b = 0; b < 4; ++b)
        shortAt[8 + b] = static_cast<uint8_t>((itemsLength - 2) >> (8 * b));
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        {"three bytes cut", std::vector<uint8_t>(undelimited.begin(), undelimited.end() - 3)},
        {"half the fragment cut", std::vector<uint8_t>(undelimited.begin(), undelimited.end() - 90)},
        {"the element ends inside the fragment", shortElement},
    };
    for (const auto& c : damaged)
    {
        SCOPED_TRACE(c.name);
        const auto path = folder / "cut.dcm";
        SaveBytes(path, c.bytes);
        LogCapture log;
        DICOMReader reader;
        EXPECT_NO_THROW(reader.OpenFiles({path.string()}));
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_TRUE(log.Contains("E: The compressed pixel data of " + path.string() + " is malformed or cut short"))
            << log.Text();
    }
}

// Group lengths (gggg,0000) are retired and often wrong, yet some writers put one at
// the start of every group, the pixel data's own included. The file below is written
// byte by byte around OpenJPEG's codestream of a signed 14-bit image (JPEG 2000,
// pixel data of VR OW and undefined length, an empty offset table, one fragment that
// ends with EOC and a pad byte); pydicom reads every variant, and so does the reader,
// wherever the group lengths point.
TEST_F(DICOMCompressed, GroupLengthsNeitherHideThePixelDataNorPlaceAnything)
{
    TempDir folder;
    std::vector<int> source;
    for (int i = 0; i < 9 * 6; ++i)
        source.push_back(i == 5 ? 8191 : -8100 + i * 297);
    SaveBytes(folder / "s.raw", BigEndian16(source));
    RunTool("opj_compress -n 1 -i " + (folder / "s.raw").string() + " -o " + (folder / "s.j2k").string() +
            " -F 9,6,1,14,s");
    const std::string script = (folder / "write.py").string();
    {
        const std::string text = R"(import io, struct, sys, pydicom, pydicom.encaps
folder = sys.argv[1]
codestream = open(folder + '/s.j2k', 'rb').read()
assert codestream.endswith(b'\xff\xd9')
fragment = codestream + b'\0' * (1 if len(codestream) % 2 else 2)
def element(group, number, vr, value):
    if vr in ('OB', 'OW', 'UN'):
        return struct.pack('<HH2s2xI', group, number, vr.encode(), len(value)) + value
    return struct.pack('<HH2sH', group, number, vr.encode(), len(value)) + value
def text(value, pad=b' '):
    value = value.encode()
    return value + pad if len(value) % 2 else value
def uid(value):
    return text(value, b'\0')
def us(value):
    return struct.pack('<H', value)
def item(value):
    return struct.pack('<HHI', 0xfffe, 0xe000, len(value)) + value
sop = '1.2.826.0.1.3680043.2.1143.7'
groups = [
    (0x0008, [element(0x0008, 0x0016, 'UI', uid('1.2.840.10008.5.1.4.1.1.7')), element(0x0008, 0x0018, 'UI', uid(sop)),
              element(0x0008, 0x0060, 'CS', text('OT'))]),
    (0x0020, [element(0x0020, 0x000d, 'UI', uid(sop + '.1')), element(0x0020, 0x000e, 'UI', uid(sop + '.2')),
              element(0x0020, 0x0011, 'IS', text('1')), element(0x0020, 0x0013, 'IS', text('1'))]),
    (0x0028, [element(0x0028, 0x0002, 'US', us(1)), element(0x0028, 0x0004, 'CS', text('MONOCHROME2')),
              element(0x0028, 0x0010, 'US', us(6)), element(0x0028, 0x0011, 'US', us(9)),
              element(0x0028, 0x0100, 'US', us(16)), element(0x0028, 0x0101, 'US', us(14)),
              element(0x0028, 0x0102, 'US', us(13)), element(0x0028, 0x0103, 'US', us(1))]),
    (0x7fe0, [struct.pack('<HH2s2xI', 0x7fe0, 0x0010, b'OW', 0xffffffff) + item(b'') + item(fragment) +
              struct.pack('<HHI', 0xfffe, 0xe0dd, 0)]),
]
meta = [element(0x0002, 0x0001, 'OB', b'\0\1'), element(0x0002, 0x0002, 'UI', uid('1.2.840.10008.5.1.4.1.1.7')),
        element(0x0002, 0x0003, 'UI', uid(sop)), element(0x0002, 0x0010, 'UI', uid('1.2.840.10008.1.2.4.91'))]
def group(number, elements, lengths, wrong):
    body = b''.join(elements)
    if not lengths and number != 0x0002:
        return body
    return element(number, 0x0000, 'UL', struct.pack('<I', len(body) + wrong)) + body
def write(name, lengths, wrong):
    data = b'\0' * 128 + b'DICM' + group(0x0002, meta, True, wrong)
    data += b''.join(group(number, elements, lengths, wrong) for number, elements in groups)
    open(folder + '/' + name + '.dcm', 'wb').write(data)
    dataset = pydicom.dcmread(io.BytesIO(data))
    assert (dataset.Rows, dataset.Columns, dataset.BitsStored) == (6, 9, 14), name
    assert next(pydicom.encaps.generate_pixel_data_frame(dataset.PixelData)) == fragment, name
write('none', False, 0)
write('right', True, 0)
write('wrong', True, 4096)
)";
        SaveBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
    }
    RunTool("/usr/bin/python3 " + script + " " + folder.Path().string());

    std::vector<int> scaled;
    for (int sample : source)
        scaled.push_back(static_cast<int>(std::trunc(sample * static_cast<double>(DICOMSamples::ScaleFor16Bit(14)))));
    const int smallest = *std::min_element(scaled.begin(), scaled.end());
    std::vector<uint16_t> expected;
    for (int sample : scaled)
        expected.push_back(static_cast<uint16_t>(sample - smallest));

    for (const char* name : {"none", "right", "wrong"})
    {
        SCOPED_TRACE(name);
        LogCapture log;
        DICOMReader reader;
        reader.OpenFiles({(folder / (std::string(name) + ".dcm")).string()});
        ASSERT_EQ(reader.GetSize(), glm::ivec3(9, 6, 1)) << log.Text();
        EXPECT_EQ(SampleWords(ReadPlane(reader, 0)), expected);
        EXPECT_FALSE(log.Contains("E: ")) << log.Text();
    }
}
