#include "foundation/voxels/DICOMReader.h"

#include "foundation/voxels/DICOMCodecs.h"
#include "foundation/voxels/DICOMFileInfo.h"
#include "foundation/voxels/DICOMFragments.h"
#include "foundation/voxels/DICOMSamples.h"
#include "foundation/voxels/WindowScale.h"
#include "foundation/voxels/j2khelper/j2khelper.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

DICOMReader::DICOMReader() = default;

DICOMReader::~DICOMReader()
{
    Cleanup();
}

void DICOMReader::RegisterDecoderCodecs()
{
    DICOMCodecs::Register();
}

void DICOMReader::CleanupDecoderCodecs()
{
    DICOMCodecs::Cleanup();
}

bool DICOMReader::GetDICOMFileInfo(const std::string& path, DICOMFileInfo& info)
{
    if (DICOMHeaderParser::GetDICOMFileInfo(path, info))
        return true;
    if (!IsDeflated())
        return false;
    std::string inflated;
    if (!DICOMCodecs::DecompressToExplicitLittleEndian(path, inflated))
        return false;
    std::istringstream stream(inflated);
    if (!ParseDICOMStream(stream, inflated.size(), info))
        return false;
    // The offsets found lie in the copy, not in the file.
    info.m_bIsJPEGEncoded = true;
    info.m_iOffsetToData = 0;
    m_pixelItemsOffset = 0;
    m_pixelItemsEnd = 0;
    return true;
}

void DICOMReader::Cleanup()
{
    delete[] m_description.m_pData;
    m_description.m_pData = nullptr;
}

void DICOMReader::OpenFiles(const std::vector<std::string>& files)
{
    m_files.clear();
    Cleanup();
    m_description = Description();

    std::map<float, std::string> byPosition;
    std::map<float, std::string> byInstance;
    float fileSpacing = 0.0f;
    for (const std::string& path : files)
    {
        DICOMFileInfo info(path);
        if (!GetDICOMFileInfo(path, info))
            continue;
        byPosition[info.m_fvPatientPosition.z] = path;
        byInstance[static_cast<float>(info.m_iImageIndex)] = path;
        fileSpacing = info.m_fsliceSpacing;
    }

    // Repeated positions make the position map the smaller one: then the
    // instance numbers give the order. Missing or repeated instance numbers
    // leave the order to the positions, so that no distinct slice is dropped.
    const std::map<float, std::string>& order = byPosition.size() >= byInstance.size() ? byPosition : byInstance;
    for (const auto& entry : order)
        m_files.push_back(entry.second);

    if (byPosition.size() > 1)
        m_sliceSpacing = std::fabs(byPosition.rbegin()->first - byPosition.begin()->first) /
                         static_cast<float>(byPosition.size() - 1);
    else
        m_sliceSpacing = fileSpacing != 0.0f ? fileSpacing : 1.0f;

    if (m_files.empty())
        return;
    m_description = ReadDICOM(m_files.front(), 0);
    Cleanup();
}

DICOMReader::Description DICOMReader::ReadDICOM(const std::string& path, int plane)
{
    Cleanup();
    DICOMFileInfo info(path);
    if (!GetDICOMFileInfo(path, info))
        return Description();

    std::vector<unsigned char> bytes;
    if (info.m_bIsJPEGEncoded && info.m_isJ2K)
    {
        // Each frame is a codestream of its own; a series of single-frame files
        // reads frame 0 of each.
        const int frames = info.m_ivSize.z;
        const int frame = frames >= 2 ? plane : 0;
        if (frame < 0 || frame >= frames)
            return Description();
        if (!ReadJ2kFrame(info, frame, bytes))
            return Description();
        try
        {
            Description description = DecodeJ2k(bytes.data(), bytes.size(), info);
            description.m_depth = info.m_ivSize.z;
            description.m_windowWidth = DICOMSamples::To16Bits(info.m_fWindowWidth);
            description.m_windowCenter = DICOMSamples::To16Bits(info.m_fWindowCenter);
            return description;
        }
        catch (const std::exception& error)
        {
            // A broken codestream spoils this plane only.
            LogMessage(LogError, "JPEG 2000 decoding of %s failed: %s", path.c_str(), error.what());
            ZVLOG_LOCATION();
            return Description();
        }
    }

    if (info.m_bIsJPEGEncoded)
    {
        // DCMTK rewrites the file decompressed; the copy stays in memory and is
        // summarised by the same parser.
        std::string decompressed;
        if (!DICOMCodecs::DecompressToExplicitLittleEndian(path, decompressed))
            return Description();
        std::istringstream stream(decompressed);
        DICOMFileInfo plain(path);
        if (!ParseDICOMStream(stream, decompressed.size(), plain) || plain.m_bIsJPEGEncoded)
            return Description();
        const uint64_t end = static_cast<uint64_t>(plain.GetOffsetToData()) + plain.GetDataSize();
        if (end > decompressed.size())
            return Description();
        bytes.assign(decompressed.begin() + plain.GetOffsetToData(), decompressed.begin() + static_cast<ptrdiff_t>(end));
        return DICOMSamples::DecodeUncompressed(bytes, plain, plane);
    }

    if (!info.GetData(bytes))
        return Description();
    return DICOMSamples::DecodeUncompressed(bytes, info, plane);
}

bool DICOMReader::ReadJ2kFrame(const DICOMFileInfo& info, int frame, std::vector<unsigned char>& codestream)
{
    // A codestream opens with SOC and SIZ; frames wrapped in JP2 boxes are read from there.
    static constexpr std::string_view s_codestreamStart("\xFF\x4F\xFF\x51", 4);
    const std::string& path = info.m_strFileName;
    uint64_t fileSize = 0;
    std::ifstream file;
    if (GetFileStats(path, fileSize))
        file.open(StringToPath(path).native(), std::ios::binary | std::ios::in);
    if (!file)
    {
        LogMessage(LogError, "%s cannot be opened", path.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    // The items end with the pixel data element when its length is given; the walk
    // stops there or at the end of the file, whether or not a delimitation follows.
    const uint64_t itemsEnd = m_pixelItemsEnd != 0 ? std::min(m_pixelItemsEnd, fileSize) : fileSize;
    DICOMFragments fragments;
    if (!fragments.Read(file, itemsEnd, m_pixelItemsOffset, s_codestreamStart))
    {
        LogMessage(LogError, "The compressed pixel data of %s is malformed or cut short", path.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    if (fragments.ReadFrame(file, info.m_ivSize.z, frame, codestream))
    {
        const auto start = std::search(codestream.begin(), codestream.end(), s_codestreamStart.begin(),
                                       s_codestreamStart.end(), [](unsigned char byte, char wanted) {
                                           return byte == static_cast<unsigned char>(wanted);
                                       });
        if (start != codestream.end())
        {
            codestream.erase(codestream.begin(), start);
            return true;
        }
    }
    LogMessage(LogError, "Frame %d of %s cannot be found in its pixel data", frame, path.c_str());
    ZVLOG_LOCATION();
    return false;
}

Raster DICOMReader::ReadImagePlane(int plane)
{
    const Raster::DataType type = RasterTypes::Compose(m_description.m_dataType, m_description.m_channels);
    Raster raster = Raster::ConstructEmpty(type, glm::ivec3(m_description.m_width, m_description.m_height, 1));
    const int fileCount = static_cast<int>(m_files.size());
    Description description = ReadDICOM(m_files[static_cast<size_t>(plane % fileCount)], plane);
    Read(raster, description);
    delete[] description.m_pData;
    return raster;
}

void DICOMReader::Read(Raster& raster, const Description& description)
{
    if (!description.m_pData || !raster.Valid())
        return;
    // A plane of another layout than the series cannot be copied sample by sample.
    if (RasterTypes::Compose(description.m_dataType, description.m_channels) != raster.GetDataType())
        return;
    const uint64_t voxelBytes = Raster::GetBytesPerVoxel(raster.GetDataType());
    const int rows = std::min(description.m_height, raster.GetSize().y);
    const uint64_t copyBytes = static_cast<uint64_t>(std::min(description.m_width, raster.GetSize().x)) * voxelBytes;
    const uint64_t sourceRowBytes = static_cast<uint64_t>(description.m_width) * voxelBytes;
    for (int y = 0; y < rows; ++y)
        std::memcpy(raster.GetScanLinePtr(y, 0, true), description.m_pData + y * sourceRowBytes, copyBytes);
}

Raster DICOMReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int /*frame*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const glm::ivec3 volume = GetSize();
    const bool wholePlane = offset.x == 0 && offset.y == 0 && size.z == 1 && size.x == m_description.m_width &&
                            size.y == m_description.m_height && offset.z >= 0 && offset.z < volume.z;
    if (!wholePlane || m_files.empty())
    {
        ZVASSERT(false, "Reading arbitrary block from dicom not supported");
        return Raster();
    }
    return ReadImagePlane(offset.z);
}

glm::ivec3 DICOMReader::GetSize()
{
    if (m_files.empty() || m_description.m_width <= 0 || m_description.m_height <= 0)
        return glm::ivec3(0);
    const int depth = m_files.size() == 1 ? m_description.m_depth : static_cast<int>(m_files.size());
    return glm::ivec3(m_description.m_width, m_description.m_height, depth);
}

int DICOMReader::GetFrameCount()
{
    return 1;
}

glm::vec3 DICOMReader::GetVoxelDimensions()
{
    const float z = std::fabs(m_sliceSpacing);
    return glm::vec3(m_pixelSpacingX, m_pixelSpacingY, z != 0.0f ? z : m_sliceThickness);
}

ProjectIO::DataType DICOMReader::GetDataType()
{
    return m_description.m_dataType;
}

ProjectIO::Channels DICOMReader::GetChannelsCount()
{
    return m_description.m_channels;
}

bool DICOMReader::HasSupportOfArbitraryReads()
{
    return false;
}

std::string DICOMReader::GetWindowString()
{
    const int full = m_description.m_dataType == ProjectIO::UINT16 ? 65535 : 255;
    const int centre = m_description.m_windowCenter;
    const int half = m_description.m_windowWidth / 2;
    const int upper = std::min(centre + half, full);
    const int lower = std::min(std::max(centre - half, 0), full);
    char text[64];
    std::snprintf(text, sizeof(text), "%f %f", static_cast<double>(WindowScale(lower, full)),
                  static_cast<double>(WindowScale(upper, full)));
    return text;
}

IReader::OpticalModel DICOMReader::GetDefaultOpticalModel()
{
    return ABSORPTION;
}
