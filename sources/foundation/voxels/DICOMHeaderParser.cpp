#include "foundation/voxels/DICOMHeaderParser.h"

#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMItemTags.h"
#include "tqframework/StringConversion.h"
#include "tqframework/tqfilesystem/ByteReader.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>

namespace
{
constexpr uint16_t s_metaGroup = 0x0002;
constexpr uint16_t s_pixelGroup = 0x7FE0;

// The pixel data's element: the first of its group after the group length and the
// extended offset table with its lengths, which some writers put before it.
bool IsPixelDataElement(uint16_t group, uint16_t element)
{
    return group == s_pixelGroup && element > 0x0002;
}

uint16_t Swap16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t Swap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Little-endian reads; the caller swaps for big-endian data sets. A read cut short
// by the end of the stream fails it and gives 0.
template <typename T>
bool ReadLittleEndian(std::istream& stream, T& value)
{
    char bytes[sizeof(T)] = {};
    stream.read(bytes, sizeof(T));
    value = TQ::ByteReader(bytes, static_cast<size_t>(stream.gcount())).Value<T>();
    return static_cast<bool>(stream);
}

bool Read16(std::istream& stream, uint16_t& value)
{
    return ReadLittleEndian(stream, value);
}

bool Read32(std::istream& stream, uint32_t& value)
{
    return ReadLittleEndian(stream, value);
}

uint64_t Tell(std::istream& stream)
{
    const std::streamoff position = stream.tellg();
    return position < 0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(position);
}

bool SeekTo(std::istream& stream, uint64_t position)
{
    stream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return static_cast<bool>(stream);
}

struct TransferSyntax
{
    const char* uid;
    bool implicitVR;
    bool bigEndian;
    bool encapsulated; // compressed pixel data: m_bIsJPEGEncoded
    bool j2k;
    bool deflated;     // the whole data set is deflated
    uint8_t marker;    // the second byte of the stream's first marker (FF xx); 0: none
};

// JPEG and JPEG-LS streams open with SOI (FF D8), JPEG 2000 codestreams with SOC
// (FF 4F); RLE data opens with its segment table and has no marker.
constexpr TransferSyntax s_transferSyntaxes[] = {
    {"1.2.840.10008.1.2", true, false, false, false, false, 0},
    {"1.2.840.10008.1.2.1", false, false, false, false, false, 0},
    {"1.2.840.10008.1.2.2", false, true, false, false, false, 0},
    {"1.2.840.10008.1.2.1.99", false, false, false, false, true, 0},
    {"1.2.840.10008.1.2.4.50", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.51", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.53", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.55", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.57", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.58", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.70", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.80", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.81", false, false, true, false, false, 0xD8},
    {"1.2.840.10008.1.2.4.90", false, false, true, true, false, 0x4F},
    {"1.2.840.10008.1.2.4.91", false, false, true, true, false, 0x4F},
    {"1.2.840.10008.1.2.5", false, false, true, false, false, 0},
};

const TransferSyntax* FindTransferSyntax(const std::string& uid)
{
    for (const TransferSyntax& syntax : s_transferSyntaxes)
        if (uid == syntax.uid)
            return &syntax;
    return nullptr;
}

bool IsLongLengthType(DICOM_eType type)
{
    return type == VR_OB || type == VR_OW || type == VR_OF || type == VR_SQ || type == VR_UT;
}

float ToFloat(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}

// "a\b\c": the numbers before the first, between the first and second and after
// the second backslash; missing ones are 0.
void SplitNumbers(const std::string& text, float* values, int count)
{
    size_t start = 0;
    for (int i = 0; i < count; ++i)
    {
        if (start > text.size())
        {
            values[i] = 0.0f;
            continue;
        }
        const size_t end = (i + 1 < count) ? text.find('\\', start) : std::string::npos;
        values[i] = ToFloat(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = (end == std::string::npos) ? text.size() + 1 : end + 1;
    }
}
} // namespace

bool DICOMHeaderParser::GetFileStats(const std::string& path, uint64_t& fileSize)
{
    boost::system::error_code error;
    const boost::filesystem::path native = StringToPath(path);
    if (native.empty() || !boost::filesystem::is_regular_file(native, error))
        return false;
    fileSize = boost::filesystem::file_size(native, error);
    return !error;
}

uint64_t DICOMHeaderParser::Remaining(std::istream& stream) const
{
    const uint64_t position = Tell(stream);
    return position > m_streamSize ? 0 : m_streamSize - position;
}

bool DICOMHeaderParser::ReadSizedElement(std::istream& stream, std::string& value, uint32_t length)
{
    if (!stream || length > Remaining(stream))
    {
        stream.setstate(std::ios::failbit);
        return false;
    }
    value.resize(length);
    stream.read(value.data(), length);
    return static_cast<bool>(stream);
}

bool DICOMHeaderParser::SkipUnusedElement(std::istream& stream, std::string& /*scratch*/, uint32_t length)
{
    // Skipped by seeking: nothing is allocated for values the parser does not use.
    if (!stream || length > Remaining(stream))
    {
        stream.setstate(std::ios::failbit);
        return false;
    }
    stream.seekg(length, std::ios::cur);
    return static_cast<bool>(stream);
}

void DICOMHeaderParser::ReadHeaderElemStart(std::istream& stream, uint16_t& group, uint16_t& element,
                                            DICOM_eType& type, uint32_t& length, bool implicitVR, bool bigEndian)
{
    group = element = 0;
    type = VR_UN;
    length = 0;
    if (!Read16(stream, group) || !Read16(stream, element))
        return;
    if (group == s_metaGroup)
    {
        implicitVR = false;
        bigEndian = false;
    }
    else if (bigEndian)
    {
        group = Swap16(group);
        element = Swap16(element);
    }

    if (implicitVR)
    {
        type = VR_Implicit;
        Read32(stream, length);
        if (bigEndian)
            length = Swap32(length);
        return;
    }

    char code[2] = {};
    stream.read(code, 2);
    if (!stream)
        return;
    if (code[0] == 'U' && code[1] == 'N')
    {
        uint16_t reserved = 0;
        Read16(stream, reserved);
        Read32(stream, length);
        if (bigEndian)
            length = Swap32(length);
        type = VR_UN;
        return;
    }

    uint16_t shortLength = 0;
    Read16(stream, shortLength);
    if (bigEndian)
        shortLength = Swap16(shortLength);
    length = shortLength;
    type = DICOMElementTypeFromCode(code[0], code[1]);
    if (IsLongLengthType(type) && shortLength == 0)
    {
        // The 16 bits just read are the reserved field; the real length follows.
        Read32(stream, length);
        if (bigEndian)
            length = Swap32(length);
    }
}

uint32_t DICOMHeaderParser::GetUInt(std::istream& stream, DICOM_eType type, uint32_t length, bool bigEndian)
{
    std::string scratch;
    if (type == VR_IS || type == VR_Implicit)
    {
        if (!ReadSizedElement(stream, scratch, length))
            return 0;
        return static_cast<uint32_t>(std::atoi(scratch.c_str()));
    }

    uint32_t value = 0;
    uint32_t used = 0;
    if (type == VR_UL && length >= 4)
    {
        Read32(stream, value);
        if (bigEndian)
            value = Swap32(value);
        used = 4;
    }
    else if (type == VR_US && length >= 2)
    {
        uint16_t shortValue = 0;
        Read16(stream, shortValue);
        value = bigEndian ? Swap16(shortValue) : shortValue;
        used = 2;
    }
    // Further values of a multi-valued element, and any other representation, are skipped.
    SkipUnusedElement(stream, scratch, length - used);
    return stream ? value : 0;
}

bool DICOMHeaderParser::ParseUndefLengthSequence(std::istream& stream, uint16_t group, uint16_t element,
                                                 DICOMFileInfo& info, bool implicitVR, bool bigEndian, int nesting)
{
    (void)group;
    (void)element;
    if (nesting >= s_maxSequenceNesting)
        return false;

    std::string scratch;
    int depth = 0;
    while (stream)
    {
        uint16_t tagGroup = 0;
        uint16_t tagElement = 0;
        if (!Read16(stream, tagGroup) || !Read16(stream, tagElement))
            return false;
        if (bigEndian)
        {
            tagGroup = Swap16(tagGroup);
            tagElement = Swap16(tagElement);
        }

        if (tagGroup == DICOMItemTags::s_group)
        {
            uint32_t itemLength = 0;
            if (!Read32(stream, itemLength))
                return false;
            if (bigEndian)
                itemLength = Swap32(itemLength);
            if (tagElement == DICOMItemTags::s_sequenceDelimitation)
                return true;
            if (tagElement == DICOMItemTags::s_item)
            {
                // An item of defined length holds nothing the summary uses (or
                // is a fragment of encapsulated data): skip it whole.
                if (itemLength == s_undefinedLength)
                    ++depth;
                else if (!SkipUnusedElement(stream, scratch, itemLength))
                    return false;
                continue;
            }
            if (tagElement == DICOMItemTags::s_itemDelimitation)
            {
                if (depth > 0)
                    --depth;
                continue;
            }
            return false;
        }

        // An element outside any item: the sequence is malformed and cannot be walked.
        if (depth == 0)
            return false;

        stream.seekg(-4, std::ios::cur);
        uint16_t innerGroup = 0;
        uint16_t innerElement = 0;
        DICOM_eType type = VR_UN;
        uint32_t length = 0;
        ReadHeaderElemStart(stream, innerGroup, innerElement, type, length, implicitVR, bigEndian);
        if (!stream)
            return false;
        if (length == s_undefinedLength)
        {
            const bool innerImplicit = implicitVR || type == VR_UN;
            if (!ParseUndefLengthSequence(stream, innerGroup, innerElement, info, innerImplicit, bigEndian,
                                          nesting + 1))
                return false;
        }
        else if (!SkipUnusedElement(stream, scratch, length))
            return false;
    }
    return false;
}

bool DICOMHeaderParser::GetDICOMFileInfo(const std::string& path, DICOMFileInfo& info)
{
    info.m_bIsJPEGEncoded = false;
    info.m_strFileName = path;
    info.m_ivSize.z = 1;
    m_deflated = false;

    uint64_t fileSize = 0;
    if (!GetFileStats(path, fileSize) || fileSize < 132)
        return false;
    std::ifstream file(StringToPath(path).native(), std::ios::binary | std::ios::in);
    if (!file)
        return false;
    return ParseDICOMStream(file, fileSize, info);
}

bool DICOMHeaderParser::ParseDICOMStream(std::istream& stream, uint64_t streamSize, DICOMFileInfo& info)
{
    info.m_bIsJPEGEncoded = false;
    info.m_ivSize.z = 1;
    m_streamSize = streamSize;
    m_deflated = false;
    m_streamMarker = 0;
    m_pixelItemsOffset = 0;
    m_pixelItemsEnd = 0;
    if (streamSize < 132)
        return false;

    bool implicitVR = false;
    bool bigEndian = info.m_bIsBigEndian;
    uint16_t group = 0;
    uint16_t element = 0;
    DICOM_eType type = VR_UN;
    uint32_t length = 0;
    std::string scratch;

    char prefix[4] = {};
    SeekTo(stream, 128);
    stream.read(prefix, 4);
    if (stream && std::memcmp(prefix, "DICM", 4) == 0)
    {
        // Without a transfer syntax the data set is explicit VR little endian.
        implicitVR = false;
        bigEndian = false;
        info.m_bIsBigEndian = false;
        for (;;)
        {
            ReadHeaderElemStart(stream, group, element, type, length, false, false);
            if (!stream)
                return false;
            if (group != s_metaGroup)
                break;
            if (element == 0x0000)
            {
                // Its value places nothing: the meta elements are walked to their end,
                // so a wrong group length moves no element.
                if (length != 4 || !SkipUnusedElement(stream, scratch, length))
                    return false;
            }
            else if (element == 0x0010)
            {
                std::string uid;
                if (!ReadSizedElement(stream, uid, length))
                    return false;
                if (!uid.empty() && uid.back() == '\0')
                    uid.pop_back();
                const TransferSyntax* syntax = FindTransferSyntax(uid);
                if (!syntax)
                    return false;
                if (syntax->deflated)
                {
                    m_deflated = true;
                    return false;
                }
                implicitVR = syntax->implicitVR;
                bigEndian = syntax->bigEndian;
                info.m_bIsBigEndian = syntax->bigEndian;
                info.m_bIsJPEGEncoded = syntax->encapsulated;
                info.m_isJ2K = syntax->j2k;
                m_streamMarker = syntax->marker;
                // The meta elements that follow are read (always as explicit little
                // endian) and skipped by the main walk.
                ReadHeaderElemStart(stream, group, element, type, length, implicitVR, bigEndian);
                break;
            }
            else if (!SkipUnusedElement(stream, scratch, length))
                return false;
        }
    }
    else
    {
        stream.clear();
        SeekTo(stream, 0);
        implicitVR = true;
        bigEndian = false;
        ReadHeaderElemStart(stream, group, element, type, length, true, false);
        if (!stream || group != 0x0008)
            return false;
        info.m_bIsBigEndian = false;
        info.m_isJ2K = false;
    }

    while (stream && !IsPixelDataElement(group, element))
    {
        bool ok = true;
        if (type == VR_SQ)
        {
            ok = (length == s_undefinedLength)
                     ? ParseUndefLengthSequence(stream, group, element, info, false, bigEndian)
                     : SkipUnusedElement(stream, scratch, length);
        }
        else if ((type == VR_Implicit || type == VR_UN) && length == s_undefinedLength)
            ok = ParseUndefLengthSequence(stream, group, element, info, true, bigEndian);
        else
            ok = ReadKnownElement(stream, group, element, type, length, implicitVR, bigEndian, info);
        if (!ok)
            return false;
        ReadHeaderElemStart(stream, group, element, type, length, implicitVR, bigEndian);
    }
    if (!stream)
        return false;

    if (info.m_ivSize.x <= 0 || info.m_ivSize.y <= 0 || info.m_ivSize.z <= 0)
        return false;
    return LocatePixelData(stream, element, type, length, implicitVR, bigEndian, info);
}

bool DICOMHeaderParser::ReadKnownElement(std::istream& stream, uint16_t group, uint16_t element, DICOM_eType type,
                                         uint32_t length, bool implicitVR, bool bigEndian, DICOMFileInfo& info)
{
    std::string value;
    const auto readText = [&](std::string& field) { return ReadSizedElement(stream, field, length); };
    const auto readFloat = [&](float& field) {
        if (!ReadSizedElement(stream, value, length))
            return false;
        field = ToFloat(value);
        return true;
    };
    // Integers of group 0x0028 in an implicit data set are binary, except Number of Frames.
    const DICOM_eType binary = implicitVR ? VR_US : type;
    const auto readInt = [&](int32_t& field, DICOM_eType as) {
        field = static_cast<int32_t>(GetUInt(stream, as, length, bigEndian));
        return static_cast<bool>(stream);
    };

    const uint32_t tag = (static_cast<uint32_t>(group) << 16) | element;
    switch (tag)
    {
    case 0x00080022: return readText(info.m_strAcquDate);
    case 0x00080032: return readText(info.m_strAcquTime);
    case 0x00080060: return readText(info.m_strModality);
    case 0x00081030: return readText(info.m_strDesc);
    case 0x0008103E: return readText(info.m_strSeriesDesc);
    case 0x00200010: return readText(info.m_strStudyID);
    case 0x00180050:
        if (!readFloat(info.m_fvfAspect.z))
            return false;
        m_sliceThickness = info.m_fvfAspect.z;
        return true;
    case 0x00180088: return readFloat(info.m_fsliceSpacing);
    case 0x00200011: return readInt(info.m_iSeries, type);
    case 0x00200013:
        info.m_iImageIndex = GetUInt(stream, type, length, bigEndian);
        info.m_hasImageIndex = true;
        return static_cast<bool>(stream);
    case 0x00200032:
    {
        if (!ReadSizedElement(stream, value, length))
            return false;
        float position[3];
        SplitNumbers(value, position, 3);
        info.m_fvPatientPosition = glm::vec3(position[0], position[1], position[2]);
        return true;
    }
    case 0x00201041: return readFloat(info.m_fSliceLocation);
    case 0x00280002: return readInt(info.m_iComponentCount, binary);
    case 0x00280006: return readInt(info.m_iPlanarConfig, binary);
    case 0x00280008: return readInt(info.m_ivSize.z, implicitVR ? VR_IS : type);
    case 0x00280010: return readInt(info.m_ivSize.y, binary);
    case 0x00280011: return readInt(info.m_ivSize.x, binary);
    case 0x00280030:
    {
        if (!ReadSizedElement(stream, value, length))
            return false;
        // Row spacing first (the distance between rows, along y), then column spacing
        // (between columns, along x).
        float spacing[2];
        SplitNumbers(value, spacing, 2);
        info.m_fvfAspect.x = spacing[1];
        info.m_fvfAspect.y = spacing[0];
        m_pixelSpacingX = spacing[1];
        m_pixelSpacingY = spacing[0];
        return true;
    }
    case 0x00280100: return readInt(info.m_iAllocated, binary);
    case 0x00280101: return readInt(info.m_iStored, binary);
    case 0x00280103:
    {
        int32_t representation = 0;
        if (!readInt(representation, binary))
            return false;
        info.m_bSigned = representation == 1;
        return true;
    }
    case 0x00281050: return readFloat(info.m_fWindowCenter);
    case 0x00281051: return readFloat(info.m_fWindowWidth);
    case 0x00281052: return readFloat(info.m_fBias);
    case 0x00281053: return readFloat(info.m_fScale);
    default: return SkipUnusedElement(stream, value, length);
    }
}

bool DICOMHeaderParser::LocatePixelData(std::istream& stream, uint16_t element, DICOM_eType type, uint32_t length,
                                        bool implicitVR, bool bigEndian, DICOMFileInfo& info)
{
    (void)element;
    std::string scratch;
    const uint64_t sampleBytes = static_cast<uint64_t>(info.m_iAllocated < 0 ? 0 : info.m_iAllocated / 8);
    const uint64_t samples = static_cast<uint64_t>(info.m_iComponentCount < 0 ? 0 : info.m_iComponentCount);
    const uint64_t columns = static_cast<uint64_t>(info.m_ivSize.x);
    const uint64_t rows = static_cast<uint64_t>(info.m_ivSize.y);
    const uint64_t frames = static_cast<uint64_t>(info.m_ivSize.z);
    const uint64_t expected = columns * static_cast<uint64_t>(info.m_iAllocated < 0 ? 0 : info.m_iAllocated) *
                              samples * frames * rows / 8;
    const uint64_t dataSize = sampleBytes * samples * columns * frames * rows;
    constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
    // Sizes and offsets are 32-bit: an image of 4 GiB or more is not supported.
    if (expected > limit || dataSize > limit)
        return false;

    uint64_t offset = 0;
    if (implicitVR)
    {
        uint16_t group = s_pixelGroup;
        while (length < 5)
        {
            if (!SkipUnusedElement(stream, scratch, length))
                return false;
            ReadHeaderElemStart(stream, group, element, type, length, implicitVR, bigEndian);
            if (!stream)
                return false;
        }
        offset = Tell(stream);
    }
    else if (type == VR_UN)
        return FallbackPixelSearch(stream, expected, dataSize, bigEndian, info);
    else
    {
        if (length == 0)
        {
            Read32(stream, length);
            if (bigEndian)
                length = Swap32(length);
        }
        if (!stream)
            return false;
        if (!info.m_bIsJPEGEncoded)
        {
            // An odd byte count is padded to even length: the data still starts at the value.
            const bool padded = (expected % 2 == 1) && length == expected + 1;
            if (length != expected && !padded)
                return FallbackPixelSearch(stream, expected, dataSize, bigEndian, info);
            offset = Tell(stream);
        }
        else
        {
            // The value is a run of items: the offset table, then the fragments.
            m_pixelItemsOffset = Tell(stream);
            offset = m_pixelItemsOffset;
            m_pixelItemsEnd = length == s_undefinedLength ? m_streamSize
                                                          : std::min(m_streamSize, m_pixelItemsOffset + length);
            if (m_streamMarker != 0)
            {
                // The stream starts at its first marker, FF D8 (JPEG, JPEG-LS) or FF 4F (JPEG 2000).
                bool found = false;
                unsigned char pair[2] = {};
                while (!found && stream.read(reinterpret_cast<char*>(pair), 2))
                    found = pair[0] == 0xFF && pair[1] == m_streamMarker;
                offset = found ? Tell(stream) - 2 : 0;
            }
        }
    }
    if (offset > limit)
        offset = 0;

    info.m_iOffsetToData = static_cast<uint32_t>(offset);
    info.m_iDataSize = static_cast<uint32_t>(dataSize);
    return true;
}

bool DICOMHeaderParser::FallbackPixelSearch(std::istream& stream, uint64_t expected, uint64_t dataSize,
                                            bool bigEndian, DICOMFileInfo& info)
{
    // The pixel data is not where its header says: look for the last OB, OW or OF
    // element of group 0x7FE0 whose length fits the image.
    std::string scratch;
    const uint64_t fileSize = m_streamSize;
    if (expected > fileSize)
        return false;
    bool matched = false;
    uint64_t matchOffset = 0;
    uint16_t word = 0;
    for (;;)
    {
        const uint64_t position = Tell(stream);
        if (!stream || position + expected >= fileSize)
            break;
        if (!Read16(stream, word))
            break;
        if ((bigEndian ? Swap16(word) : word) != s_pixelGroup)
            continue;
        stream.seekg(-2, std::ios::cur);
        uint16_t group = 0;
        uint16_t element = 0;
        DICOM_eType type = VR_UN;
        uint32_t length = 0;
        ReadHeaderElemStart(stream, group, element, type, length, false, bigEndian);
        if (!stream)
            break;
        if (type == VR_OB || type == VR_OW || type == VR_OF)
        {
            matched = length == expected;
            if (matched)
                matchOffset = Tell(stream);
        }
        else
        {
            matched = false;
            if (!SkipUnusedElement(stream, scratch, length))
                break;
        }
    }

    const uint64_t offset = matched ? matchOffset : fileSize - expected;
    if (offset > std::numeric_limits<uint32_t>::max())
        return false;
    info.m_iOffsetToData = static_cast<uint32_t>(offset);
    info.m_iDataSize = static_cast<uint32_t>(dataSize);
    return true;
}
