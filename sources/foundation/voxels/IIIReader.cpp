#include "foundation/voxels/IIIReader.h"

#include "foundation/voxels/VendorLibraries.h"
#include "foundation/voxels/WindowScale.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
// Longest name, comment or date text taken from the library.
constexpr int kMaxTextLength = 1 << 20;

// A text of the library: its length first, then the text into a buffer of that
// length (one more for a terminator the library may write).
template <typename Query>
std::string LibraryText(Query query)
{
    const int length = query(nullptr);
    if (length <= 0 || length > kMaxTextLength)
        return "";
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    query(buffer.data());
    return std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(length)));
}

std::string FormatFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}
} // namespace

void IIIReader::OpenFile(std::string path)
{
    m_file.Reset();
    std::shared_ptr<SlideBookSdk> sdk = VendorLibraries::SlideBook();
    if (!sdk->IsAvailable())
    {
        LogMessage(LogError, "Cannot open \"%s\": the SlideBook reading library %s is not installed (%s).",
                   path.c_str(), SlideBookSdk::kLibraryName, sdk->WhyUnavailable().c_str());
        return;
    }
    const std::string native = PathToString(StringToPath(path));
    SBReadFile* file = sdk->III_NewSBReadFile(native.c_str(), 0);
    if (file == nullptr)
    {
        LogMessage(LogError, "Cannot open the SlideBook file \"%s\".", path.c_str());
        return;
    }
    m_file = SBReadFileOwner(sdk, file);
}

glm::ivec3 IIIReader::GetSize()
{
    if (!m_file)
        return glm::ivec3(0);
    return {m_file->ColumnCount(m_selectedCapture), m_file->RowCount(m_selectedCapture),
            m_file->PlaneCount(m_selectedCapture)};
}

int IIIReader::GetFrameCount()
{
    return m_file ? m_file->TimepointCount(m_selectedCapture) : 0;
}

glm::vec3 IIIReader::GetVoxelDimensions()
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (m_file)
        m_file->VoxelSize(m_selectedCapture, &x, &y, &z);
    return {x, y, z};
}

ProjectIO::Channels IIIReader::GetChannelsCount()
{
    return static_cast<ProjectIO::Channels>(m_file ? m_file->ChannelCount(m_selectedCapture) : 0);
}

std::vector<std::string> IIIReader::GetChannelNames()
{
    std::vector<std::string> names;
    if (!m_file)
        return names;
    const int channels = m_file->ChannelCount(m_selectedCapture);
    for (int c = 0; c < channels; ++c)
        names.push_back(
            LibraryText([&](char* buffer) { return m_file->ChannelName(buffer, m_selectedCapture, c); }));
    return names;
}

int IIIReader::GetVolumeCount()
{
    return m_file ? m_file->CaptureCount() : 0;
}

std::vector<IReader::VolumeInfo> IIIReader::GetVolumeInfo()
{
    std::vector<VolumeInfo> volumes;
    if (!m_file)
        return volumes;
    const int captures = m_file->CaptureCount();
    for (int s = 0; s < captures; ++s)
    {
        VolumeInfo info;
        info.name = LibraryText([&](char* buffer) { return m_file->CaptureName(buffer, s); });
        info.comments = LibraryText([&](char* buffer) { return m_file->CaptureComments(buffer, s); });
        info.date = LibraryText([&](char* buffer) { return m_file->CaptureDate(buffer, s); });
        info.channelCount = std::to_string(m_file->ChannelCount(s));
        info.dimensions = std::to_string(m_file->ColumnCount(s)) + " x " + std::to_string(m_file->RowCount(s)) +
                          " x " + std::to_string(m_file->PlaneCount(s));
        volumes.push_back(std::move(info));
    }
    return volumes;
}

void IIIReader::SetSelectedVolume(int volume)
{
    m_selectedCapture = volume;
    m_windowString.clear();
    m_contrastString.clear();
    if (!m_file)
        return;
    const int channels = m_file->ChannelCount(volume);
    for (int c = 0; c < channels; ++c)
    {
        if (!m_windowString.empty())
            m_windowString += ' ';
        m_windowString += FormatFloat(WindowScale(m_file->DisplayLow(volume, c), 65535)) + ' ' +
                          FormatFloat(WindowScale(m_file->DisplayHigh(volume, c), 65535));
        if (!m_contrastString.empty())
            m_contrastString += ' ';
        m_contrastString += FormatFloat(m_file->ContrastValue(volume, c));
    }
}

Raster IIIReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    if (!m_file)
        return Raster();
    const int s = m_selectedCapture;
    const int channels = m_file->ChannelCount(s);
    const int width = m_file->ColumnCount(s);
    const int height = m_file->RowCount(s);
    const int indices = m_file->ReadIndexCount(s);
    if (channels < 1 || width <= 0 || height <= 0 || size.z <= 0)
        return Raster();
    if (offset.z < 0 || int64_t(offset.z) + size.z - 1 > 65535)
        throw std::runtime_error("SlideBook plane index outside 0 to 65535.");

    const glm::ivec3 blockSize(width, height, size.z);
    std::vector<Raster> planes;
    for (int c = 0; c < channels; ++c)
        planes.push_back(Raster::ConstructEmpty(Raster::R16, blockSize));

    // The library writes packed rows; raster rows are padded to 4 bytes, which for an
    // odd width needs a copy row by row.
    const uint64_t packedRow = uint64_t(width) * 2;
    const bool padded = planes[0].GetScanLineSizeAligned() != packedRow;
    std::vector<uint16_t> packed(padded ? size_t(width) * size_t(height) : 0);
    for (int i = 0; i < indices; ++i)
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < size.z; ++k)
            {
                const uint16_t z = static_cast<uint16_t>(offset.z + k);
                uint16_t* target = padded ? packed.data()
                                          : reinterpret_cast<uint16_t*>(planes[c].GetScanLinePtr(0, k, true));
                if (!m_file->ReadImagePlaneBuf(target, s, i, frame, z, c))
                    throw std::runtime_error("ReadImagePlaneBuf unexpectedly failed.");
                if (padded)
                    for (int y = 0; y < height; ++y)
                        std::memcpy(planes[c].GetScanLinePtr(y, k, true), packed.data() + size_t(y) * width,
                                    packedRow);
            }

    switch (channels)
    {
    case 1: return planes[0];
    case 2: return Raster::Combine(planes[0], planes[1]);
    case 3: return Raster::Combine(planes[0], planes[1], planes[2]);
    case 4: return Raster::Combine(planes[0], planes[1], planes[2], planes[3]);
    default: return Raster();
    }
}

DataProvider Open3i(std::string path)
{
    auto reader = std::make_shared<IIIReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
