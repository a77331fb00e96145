#include "DICOMTestWriter.h"

#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMHeaderParser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sstream>

using namespace ZvTest;

namespace
{
// Exposes the voxel size the parser leaves on the reader.
class Parser : public DICOMHeaderParser
{
public:
    using DICOMHeaderParser::m_pixelSpacingX;
    using DICOMHeaderParser::m_pixelSpacingY;
    using DICOMHeaderParser::m_sliceThickness;
};

bool ParseBytes(const std::vector<uint8_t>& bytes, DICOMFileInfo& info)
{
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    Parser parser;
    return parser.ParseDICOMStream(stream, bytes.size(), info);
}

// Where the pixel bytes (which must be unique in the file) start.
size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& piece)
{
    auto it = std::search(bytes.begin(), bytes.end(), piece.begin(), piece.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

std::vector<uint8_t> Ramp(size_t count, uint8_t start = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(start + i * 7);
    return bytes;
}
} // namespace

TEST(DICOMHeaderParser, AcceptsTheTransferSyntaxesItKnowsAndRejectsOthers)
{
    struct Case
    {
        const char* name;
        std::string syntax;
        bool accepted;
        bool bigEndian, jpeg, j2k;
    };
    const Case cases[] = {
        {"explicit LE", DICOMTestWriter::ExplicitLittle, true, false, false, false},
        {"implicit LE", DICOMTestWriter::ImplicitLittle, true, false, false, false},
        {"implicit, no preamble", "", true, false, false, false},
        {"explicit BE", DICOMTestWriter::ExplicitBig, true, true, false, false},
        // A deflated data set needs the file (DCMTK inflates it): the stream form refuses it.
        {"deflated", "1.2.840.10008.1.2.1.99", false, false, false, false},
        {"MPEG-2", "1.2.840.10008.1.2.4.100", false, false, false, false},
        {"prefix of a known UID", "1.2.840.10008.1", false, false, false, false},
    };
    const std::vector<uint8_t> pixels = Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DICOMImageSpec spec;
        const std::vector<uint8_t> bytes = MakeDICOM(c.syntax, spec, pixels);
        DICOMFileInfo info("x.dcm");
        ASSERT_EQ(ParseBytes(bytes, info), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(info.m_bIsBigEndian, c.bigEndian);
        EXPECT_FALSE(info.m_bIsJPEGEncoded);
        EXPECT_EQ(info.m_ivSize, glm::ivec3(4, 3, 1));
        EXPECT_EQ(info.GetDataSize(), 24u);
        // Big endian swaps the words on disk; the first sample's bytes are 00 01 there.
        const std::vector<uint8_t> first = c.bigEndian ? std::vector<uint8_t>{0, 1, 0, 2} : std::vector<uint8_t>{1, 0, 2, 0};
        EXPECT_EQ(info.GetOffsetToData(), Find(bytes, first));
    }
}

TEST(DICOMHeaderParser, EncapsulatedStreamsStartAtTheirFirstMarker)
{
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
    const std::vector<uint8_t> j2k = {0xFF, 0x4F, 0xFF, 0x51, 9, 8, 7, 6};
    // RLE data has no marker: it starts at the items, the (empty) offset table first.
    const std::vector<uint8_t> rle = {1, 0, 0, 0, 64, 0, 0, 0};
    const std::vector<uint8_t> rleItems = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0, 0xFE, 0xFF, 0x00, 0xE0};
    struct Case
    {
        const char* name;
        const char* syntax;
        const std::vector<uint8_t>& fragment;
        const std::vector<uint8_t>& start;
        bool isJ2K;
    };
    const Case cases[] = {
        {"JPEG", DICOMTestWriter::JPEGLossless, jpeg, jpeg, false},
        {"JPEG-LS", "1.2.840.10008.1.2.4.80", jpeg, jpeg, false},
        {"J2K", DICOMTestWriter::JPEG2000Lossless, j2k, j2k, true},
        {"RLE", "1.2.840.10008.1.2.5", rle, rleItems, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool isJ2K = c.isJ2K;
        DICOMTestWriter writer(c.syntax);
        DICOMImageSpec spec;
        WriteImageElements(writer, spec);
        writer.EncapsulatedPixelData({c.fragment});
        const std::vector<uint8_t> bytes = writer.Bytes();

        TempDir folder;
        SaveBytes(folder / "f.dcm", bytes);
        DICOMFileInfo info;
        Parser parser;
        ASSERT_TRUE(parser.GetDICOMFileInfo((folder / "f.dcm").string(), info));
        EXPECT_TRUE(info.m_bIsJPEGEncoded);
        EXPECT_EQ(info.m_isJ2K, isJ2K);
        EXPECT_EQ(info.GetOffsetToData(), Find(bytes, c.start));
        EXPECT_EQ(info.GetDataSize(), 24u); // the decoded size
        if (isJ2K)
        {
            std::vector<uint8_t> stream;
            ASSERT_TRUE(info.GetJ2kData(stream));
            EXPECT_EQ(stream, std::vector<uint8_t>(bytes.begin() + info.GetOffsetToData(), bytes.end()));
        }
    }
}

TEST(DICOMHeaderParser, TransferSyntaxUidMayBeNulPaddedButNotSpacePadded)
{
    // "1.2.840.10008.1.2.1" has odd length, so the writer pads it.
    for (char padding : {'\0', ' '})
    {
        DICOMTestWriter writer(DICOMTestWriter::ExplicitLittle, padding);
        WriteImageElements(writer, DICOMImageSpec{});
        writer.PixelData(std::vector<uint8_t>(24, 1), 16);
        DICOMFileInfo info;
        EXPECT_EQ(ParseBytes(writer.Bytes(), info), padding == '\0');
    }
}

TEST(DICOMHeaderParser, BareDataSetMustStartInGroup8)
{
    for (uint16_t group : {0x0008, 0x0002, 0x0010})
    {
        DICOMTestWriter writer("");
        writer.Text(group, 0x0060, "CS", "CT");
        WriteImageElements(writer, DICOMImageSpec{});
        writer.PixelData(std::vector<uint8_t>(24, 1), 16);
        std::vector<uint8_t> bytes = writer.Bytes();
        bytes.resize(std::max<size_t>(bytes.size(), 140), 0); // long enough to be considered
        DICOMFileInfo info;
        EXPECT_EQ(ParseBytes(bytes, info), group == 0x0008) << group;
    }
}

TEST(DICOMHeaderParser, FillsTheSummaryFromTheHeader)
{
    for (const char* syntax : {DICOMTestWriter::ExplicitLittle, DICOMTestWriter::ImplicitLittle,
                               DICOMTestWriter::ExplicitBig})
    {
        SCOPED_TRACE(syntax);
        DICOMTestWriter writer(syntax);
        writer.Text(0x0008, 0x0022, "DA", "20240102");
        writer.Text(0x0008, 0x0032, "TM", "101010.55"); // odd: padded with a space
        writer.Text(0x0008, 0x0060, "CS", "MR");
        writer.Text(0x0008, 0x1030, "LO", "Head");
        writer.Text(0x0008, 0x103E, "LO", "T1 axial");
        writer.Text(0x0018, 0x0050, "DS", "2.5");
        writer.Text(0x0018, 0x0088, "DS", "3.0");
        writer.Text(0x0020, 0x0010, "SH", "S77");
        writer.Text(0x0020, 0x0011, "IS", "12");
        writer.Text(0x0020, 0x0013, "IS", "34");
        writer.Text(0x0020, 0x0032, "DS", "-10.5\\20.25\\-30");
        writer.Text(0x0020, 0x1041, "DS", "-30.0");
        writer.US(0x0028, 0x0002, 1);
        writer.US(0x0028, 0x0010, 40000);
        writer.US(0x0028, 0x0011, 1);
        writer.Text(0x0028, 0x0030, "DS", "0.5\\0.75");
        writer.US(0x0028, 0x0100, 8);
        writer.US(0x0028, 0x0101, 8);
        writer.US(0x0028, 0x0103, 1);
        writer.Text(0x0028, 0x1050, "DS", "40\\50"); // multi-valued: the first counts
        writer.Text(0x0028, 0x1051, "DS", "400");
        writer.Text(0x0028, 0x1052, "DS", "-1024");
        writer.Text(0x0028, 0x1053, "DS", "2");
        writer.PixelData(std::vector<uint8_t>(40000, 3), 8);

        DICOMFileInfo info("a.dcm");
        const std::vector<uint8_t> bytes = writer.Bytes();
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        Parser parser;
        ASSERT_TRUE(parser.ParseDICOMStream(stream, bytes.size(), info));
        EXPECT_EQ(info.m_strAcquDate, "20240102");
        EXPECT_EQ(info.m_strAcquTime, "101010.55 "); // stored as is, padding included
        EXPECT_EQ(info.m_strModality, "MR");
        EXPECT_EQ(info.m_strDesc, "Head");
        EXPECT_EQ(info.m_strSeriesDesc, "T1 axial");
        EXPECT_EQ(info.m_strStudyID, "S77 ");
        EXPECT_EQ(info.m_iSeries, 12);
        EXPECT_EQ(info.m_iImageIndex, 34u);
        EXPECT_TRUE(info.m_hasImageIndex);
        EXPECT_EQ(info.m_fvPatientPosition, glm::vec3(-10.5f, 20.25f, -30.0f));
        EXPECT_FLOAT_EQ(info.m_fSliceLocation, -30.0f);
        EXPECT_EQ(info.m_ivSize, glm::ivec3(1, 40000, 1));
        // Pixel Spacing is the row spacing (y), then the column spacing (x).
        EXPECT_EQ(info.m_fvfAspect, glm::vec3(0.75f, 0.5f, 2.5f));
        EXPECT_FLOAT_EQ(info.m_fsliceSpacing, 3.0f);
        EXPECT_EQ(info.m_iAllocated, 8);
        EXPECT_TRUE(info.m_bSigned);
        EXPECT_FLOAT_EQ(info.m_fWindowCenter, 40.0f);
        EXPECT_FLOAT_EQ(info.m_fWindowWidth, 400.0f);
        EXPECT_FLOAT_EQ(info.m_fBias, -1024.0f);
        EXPECT_FLOAT_EQ(info.m_fScale, 2.0f);
        EXPECT_EQ(info.GetDataSize(), 40000u);
        EXPECT_FLOAT_EQ(parser.m_pixelSpacingX, 0.75f);
        EXPECT_FLOAT_EQ(parser.m_pixelSpacingY, 0.5f);
        EXPECT_FLOAT_EQ(parser.m_sliceThickness, 2.5f);
    }
}

TEST(DICOMHeaderParser, SkipsSequencesLongElementsAndPrivateData)
{
    for (const char* syntax : {DICOMTestWriter::ExplicitLittle, DICOMTestWriter::ImplicitLittle,
                               DICOMTestWriter::ExplicitBig})
    {
        SCOPED_TRACE(syntax);
        DICOMTestWriter writer(syntax);
        writer.Text(0x0008, 0x0060, "CS", "CT");
        // Two levels of undefined-length sequences, with an empty item and a
        // Rows element inside that must not reach the summary.
        writer.BeginSequence(0x0008, 0x1140);
        writer.BeginItem();
        writer.Text(0x0008, 0x1150, "UI", "1.2.3");
        writer.BeginSequence(0x0008, 0x1199);
        writer.BeginItem();
        writer.US(0x0028, 0x0010, 99);
        writer.EndItem();
        writer.BeginItem();
        writer.EndItem();
        writer.EndSequence();
        writer.EndItem();
        writer.EndSequence();
        // A value with a 16-bit length of 0x8000 or more.
        writer.Text(0x0009, 0x1010, "LO", std::string(0x9000, 'x'));
        writer.US(0x0028, 0x0010, 3);
        writer.US(0x0028, 0x0011, 4);
        writer.US(0x0028, 0x0100, 16);
        writer.US(0x0028, 0x0101, 16);
        writer.PixelData(Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 16);

        DICOMFileInfo info;
        ASSERT_TRUE(ParseBytes(writer.Bytes(), info));
        EXPECT_EQ(info.m_ivSize, glm::ivec3(4, 3, 1));
        EXPECT_EQ(info.GetDataSize(), 24u);
    }
}

TEST(DICOMHeaderParser, LargeExplicitImageStartsAtItsFirstSample)
{
    DICOMImageSpec spec;
    spec.columns = spec.rows = 512;
    std::vector<uint8_t> pixels = Ramp(512 * 512 * 2, 5);
    pixels[0] = 0xAB;
    pixels[1] = 0xCD;
    pixels[2] = 0xEF;
    const std::vector<uint8_t> bytes = MakeDICOM(DICOMTestWriter::ExplicitLittle, spec, pixels);
    DICOMFileInfo info;
    ASSERT_TRUE(ParseBytes(bytes, info));
    EXPECT_EQ(info.GetDataSize(), 524288u);
    EXPECT_EQ(info.GetOffsetToData(), bytes.size() - 524288u);
}

TEST(DICOMHeaderParser, PixelDataWithAnUnexpectedLengthIsSearchedFor)
{
    // An odd pixel count carries one padding byte: the data still starts at the value.
    DICOMImageSpec odd;
    odd.columns = 3;
    odd.rows = 3;
    odd.allocated = odd.stored = 8;
    std::vector<uint8_t> oddPixels = Ramp(9, 100);
    oddPixels.push_back(0);
    std::vector<uint8_t> bytes = MakeDICOM(DICOMTestWriter::ExplicitLittle, odd, oddPixels);
    DICOMFileInfo info;
    ASSERT_TRUE(ParseBytes(bytes, info));
    EXPECT_EQ(info.GetOffsetToData(), Find(bytes, Ramp(9, 100)));
    EXPECT_EQ(info.GetDataSize(), 9u);

    // Pixel data declared UN: the search takes the last image-sized bytes.
    DICOMTestWriter writer(DICOMTestWriter::ExplicitLittle);
    WriteImageElements(writer, DICOMImageSpec{});
    writer.Raw(0x7FE0, 0x0010, "UN", Ramp(24, 9));
    bytes = writer.Bytes();
    ASSERT_TRUE(ParseBytes(bytes, info));
    EXPECT_EQ(info.GetOffsetToData(), bytes.size() - 24);

    // A group length element first, then the real pixel data: found by the scan.
    DICOMTestWriter grouped(DICOMTestWriter::ExplicitLittle);
    WriteImageElements(grouped, DICOMImageSpec{});
    grouped.UL(0x7FE0, 0x0000, 36);
    grouped.PixelData(Ramp(24, 50), 16);
    grouped.Text(0xFFFA, 0xFFFA, "OB", std::string(30, 'p')); // trailing padding
    bytes = grouped.Bytes();
    ASSERT_TRUE(ParseBytes(bytes, info));
    EXPECT_EQ(info.GetOffsetToData(), Find(bytes, Ramp(24, 50)));
}

TEST(DICOMHeaderParser, RejectsFilesWithoutAnImage)
{
    struct Case
    {
        const char* name;
        DICOMImageSpec spec;
        bool pixelData;
    };
    DICOMImageSpec noRows;
    noRows.rows = 0;
    DICOMImageSpec negativeFrames;
    negativeFrames.frames = -3;
    DICOMImageSpec huge; // 65535 x 65535 x 16 bit x 2 frames is over 4 GiB
    huge.columns = huge.rows = 65535;
    huge.frames = 2;
    const Case cases[] = {
        {"no pixel data", DICOMImageSpec{}, false},
        {"zero rows", noRows, true},
        {"negative frame count", negativeFrames, true},
        {"over 4 GiB", huge, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DICOMTestWriter writer(DICOMTestWriter::ExplicitLittle);
        WriteImageElements(writer, c.spec);
        if (c.pixelData)
            writer.PixelData(std::vector<uint8_t>(24, 1), 16);
        DICOMFileInfo info;
        EXPECT_FALSE(ParseBytes(writer.Bytes(), info));
    }
}

TEST(DICOMHeaderParser, HostileStructureEndsTheWalkWithoutCrashing)
{
    const auto withSequence = [](int nesting, bool malformed) {
        DICOMTestWriter writer(DICOMTestWriter::ExplicitLittle);
        writer.Text(0x0008, 0x0060, "CS", "CT");
        for (int i = 0; i < nesting; ++i)
        {
            writer.BeginSequence(0x0008, 0x1140);
            writer.BeginItem();
        }
        if (malformed)
            writer.EndSequence(), writer.US(0x0028, 0x0010, 3); // an element outside any item
        for (int i = 0; i < nesting; ++i)
        {
            writer.EndItem();
            writer.EndSequence();
        }
        WriteImageElements(writer, DICOMImageSpec{});
        writer.PixelData(std::vector<uint8_t>(24, 1), 16);
        return writer.Bytes();
    };
    DICOMFileInfo info;
    EXPECT_TRUE(ParseBytes(withSequence(DICOMHeaderParser::s_maxSequenceNesting, false), info));
    EXPECT_FALSE(ParseBytes(withSequence(DICOMHeaderParser::s_maxSequenceNesting + 1, false), info));
    EXPECT_FALSE(ParseBytes(withSequence(5000, false), info));

    DICOMTestWriter malformed(DICOMTestWriter::ExplicitLittle);
    malformed.Text(0x0008, 0x0060, "CS", "CT");
    malformed.BeginSequence(0x0008, 0x1140);
    malformed.US(0x0028, 0x0010, 3); // no item around it
    malformed.EndSequence();
    WriteImageElements(malformed, DICOMImageSpec{});
    malformed.PixelData(std::vector<uint8_t>(24, 1), 16);
    EXPECT_FALSE(ParseBytes(malformed.Bytes(), info));

    // Lengths that run past the end: every truncation of a valid file is handled.
    const std::vector<uint8_t> whole = MakeDICOM(DICOMTestWriter::ExplicitLittle, DICOMImageSpec{}, Ramp(24));
    for (size_t size = 0; size < whole.size(); ++size)
    {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        DICOMFileInfo truncated;
        ParseBytes(cut, truncated);
    }
    // A string element claiming 3 GiB.
    DICOMTestWriter liar(DICOMTestWriter::ExplicitLittle);
    liar.Text(0x0008, 0x0060, "CS", "CT");
    liar.Raw(0x0008, 0x1030, "UT", {});
    std::vector<uint8_t> bytes = liar.Bytes();
    const uint32_t claimed = 0xC0000000u;
    std::memcpy(bytes.data() + bytes.size() - 4, &claimed, 4);
    bytes.resize(bytes.size() + 64, 0);
    EXPECT_FALSE(ParseBytes(bytes, info));
}

TEST(DICOMFileInfo, GetDataReportsShortReadsAndBoundsTheDestination)
{
    TempDir folder;
    const std::vector<uint8_t> pixels = Ramp(24, 3);
    std::vector<uint8_t> bytes = MakeDICOM(DICOMTestWriter::ExplicitLittle, DICOMImageSpec{}, pixels);
    const boost::filesystem::path path = folder / "f.dcm";
    SaveBytes(path, bytes);

    DICOMFileInfo info;
    Parser parser;
    ASSERT_TRUE(parser.GetDICOMFileInfo(path.string(), info));
    std::vector<uint8_t> data;
    ASSERT_TRUE(info.GetData(data));
    EXPECT_EQ(data, pixels);

    std::vector<uint8_t> small(4);
    EXPECT_FALSE(info.GetData(small, 8, 0));
    EXPECT_TRUE(info.GetData(small, 4, 20));
    EXPECT_EQ(small, std::vector<uint8_t>(pixels.begin() + 20, pixels.end()));

    bytes.erase(bytes.end() - 5, bytes.end());
    SaveBytes(path, bytes);
    EXPECT_FALSE(info.GetData(data));

    info.m_iAllocated = 16;
    info.m_ivSize = glm::ivec3(10, 20, 3);
    info.m_iComponentCount = 3;
    info.SetOffsetToData(77);
    EXPECT_EQ(info.GetOffsetToData(), 77u);
    EXPECT_EQ(info.GetDataSize(), 2u * 10 * 20 * 3 * 3);

    info.m_strFileName = (folder / "missing.dcm").string();
    EXPECT_FALSE(info.GetData(data));
    EXPECT_FALSE(parser.GetDICOMFileInfo(info.m_strFileName, info));
}
