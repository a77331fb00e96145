#include "foundation/voxels/HDF5Reader.h"

#include "foundation/voxels/HDF5Groups.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <glm/common.hpp>
#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<hid_t, HDF5Reader::Handle>, "HDF5Reader::Handle must be hid_t");

namespace
{
// Attribute texts longer than this are not descriptions but damage.
constexpr hsize_t kMaxAttributeBytes = 1 << 20;
// Histograms hold 256 bins; anything far larger is not read.
constexpr hssize_t kMaxHistogramBins = 1 << 16;
// Probing for groups stops here, far beyond any real file.
constexpr int kMaxProbe = 1 << 16;
constexpr int kMaxLevels = 8;

std::string LevelName(int level)
{
    char name[32];
    std::snprintf(name, sizeof(name), "ResolutionLevel %d", level);
    return name;
}

// The text of an attribute at its stored length: an array of one-byte characters
// (as Imaris writes them), a fixed or variable-length string, or a single number.
// False when the attribute is missing or unreadable.
bool ReadAttributeText(hid_t object, const char* name, std::string& text)
{
    text.clear();
    if (object < 0 || H5Aexists(object, name) <= 0)
        return false;
    const hid_t attribute = H5Aopen(object, name, H5P_DEFAULT);
    if (attribute < 0)
        return false;
    const hid_t type = H5Aget_type(attribute);
    const hid_t space = H5Aget_space(attribute);
    const hssize_t points = space >= 0 ? H5Sget_simple_extent_npoints(space) : -1;
    bool ok = false;
    if (type >= 0 && points > 0)
    {
        const H5T_class_t typeClass = H5Tget_class(type);
        if (typeClass == H5T_STRING && H5Tis_variable_str(type) > 0)
        {
            std::vector<char*> strings(static_cast<size_t>(std::min<hssize_t>(points, 1024)), nullptr);
            const hid_t memoryType = H5Tcopy(H5T_C_S1);
            H5Tset_size(memoryType, H5T_VARIABLE);
            H5Tset_cset(memoryType, H5Tget_cset(type));
            if (static_cast<size_t>(points) == strings.size() && H5Aread(attribute, memoryType, strings.data()) >= 0)
            {
                ok = true;
                if (strings[0])
                    text = strings[0];
                H5Dvlen_reclaim(memoryType, space, H5P_DEFAULT, strings.data());
            }
            H5Tclose(memoryType);
        }
        else if (typeClass == H5T_STRING)
        {
            const hsize_t bytes = static_cast<hsize_t>(points) * H5Tget_size(type);
            if (bytes > 0 && bytes <= kMaxAttributeBytes)
            {
                std::string buffer(static_cast<size_t>(bytes), '\0');
                ok = H5Aread(attribute, type, buffer.data()) >= 0;
                if (ok)
                    text.assign(buffer.c_str());
            }
        }
        else if ((typeClass == H5T_INTEGER || typeClass == H5T_FLOAT) && points == 1)
        {
            double value = 0;
            ok = H5Aread(attribute, H5T_NATIVE_DOUBLE, &value) >= 0;
            char buffer[64];
            if (typeClass == H5T_INTEGER)
                std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
            else
                std::snprintf(buffer, sizeof(buffer), "%.9g", value);
            if (ok)
                text = buffer;
        }
    }
    if (space >= 0)
        H5Sclose(space);
    if (type >= 0)
        H5Tclose(type);
    H5Aclose(attribute);
    return ok;
}

float ParseFloat(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}

std::string FirstWord(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_first_of(" \t\r\n\f\v", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

hid_t MemoryType(ProjectIO::DataType type)
{
    switch (type)
    {
    case ProjectIO::UINT16: return H5T_NATIVE_UINT16;
    case ProjectIO::UINT32: return H5T_NATIVE_UINT32;
    case ProjectIO::FLOAT: return H5T_NATIVE_FLOAT;
    default: return H5T_NATIVE_UINT8;
    }
}
} // namespace

HDF5Reader::~HDF5Reader()
{
    if (m_currentDataSet >= 0)
        H5Dclose(m_currentDataSet);
    HDF5Groups::Close(m_dataSetGroup);
    HDF5Groups::Close(m_infoGroup);
    if (mFileId >= 0)
        H5Fclose(mFileId);
}

void HDF5Reader::OpenFile(const std::string& path)
{
    HDF5Groups::SilenceErrors();
    const std::string native = TQ::FileSystem::GetNativePathString(path);
    mFileId = H5Fopen(native.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ZVASSERT(-1 != mFileId, "Can not open file!");
    if (mFileId < 0)
        mFileId = -1;

    m_dataSetGroup = HDF5Groups::Open(mFileId, "DataSet");
    m_infoGroup = HDF5Groups::Open(mFileId, "DataSetInfo");

    m_resolutionLayers = 0;
    while (m_resolutionLayers < kMaxLevels && HDF5Groups::Exists(m_dataSetGroup, LevelName(m_resolutionLayers)))
        ++m_resolutionLayers;

    // Sample type, from the first channel of the full-resolution level.
    const hid_t level0 = HDF5Groups::Open(m_dataSetGroup, LevelName(0));
    const hid_t timePoint0 = HDF5Groups::Open(level0, "TimePoint 0");
    {
        const hid_t channel0 = HDF5Groups::Open(timePoint0, "Channel 0");
        m_currentDataSet = HDF5Groups::Exists(channel0, "Data") ? H5Dopen2(channel0, "Data", H5P_DEFAULT) : -1;
        const hid_t type = m_currentDataSet >= 0 ? H5Dget_type(m_currentDataSet) : -1;
        const H5T_class_t typeClass = type >= 0 ? H5Tget_class(type) : H5T_NO_CLASS;
        const size_t size = type >= 0 ? H5Tget_size(type) : 0;
        // Anything the table does not know reads as 8-bit samples.
        m_dataType = ProjectIO::UINT8;
        if (typeClass == H5T_INTEGER && (size == 1 || size == 2 || size == 4))
            m_dataType = size == 1 ? ProjectIO::UINT8 : size == 2 ? ProjectIO::UINT16 : ProjectIO::UINT32;
        else if (typeClass == H5T_FLOAT)
        {
            m_dataType = ProjectIO::FLOAT;
            ZVASSERT(size == 4, "Only 32b floats supported");
        }
        else
            ZVASSERT(false, "Data type is not supported");
        if (type >= 0)
            H5Tclose(type);
        if (m_currentDataSet >= 0)
            H5Dclose(m_currentDataSet);
        m_currentDataSet = -1;
        HDF5Groups::Close(channel0);
    }

    // Frame count; a file without a usable "FileTimePoints" has as many frames as
    // its full-resolution level has time points.
    {
        const hid_t timeInfo = HDF5Groups::Open(m_infoGroup, "TimeInfo");
        std::string text;
        char* end = nullptr;
        long frames = 0;
        if (ReadAttributeText(timeInfo, "FileTimePoints", text))
            frames = std::strtol(text.c_str(), &end, 10);
        if (!end || end == text.c_str() || frames < 0 || frames > kMaxProbe)
        {
            frames = 0;
            while (frames < kMaxProbe && HDF5Groups::Exists(level0, "TimePoint " + std::to_string(frames)))
                ++frames;
        }
        m_frameCount = static_cast<int32_t>(frames);
        HDF5Groups::Close(timeInfo);
    }

    const hid_t image = HDF5Groups::Open(m_infoGroup, "Image");
    std::string text;
    try
    {
        ReadAttributeText(image, "X", text);
        m_size.x = std::stoi(text);
        ReadAttributeText(image, "Y", text);
        m_size.y = std::stoi(text);
        ReadAttributeText(image, "Z", text);
        m_size.z = std::stoi(text);
    }
    catch (...)
    {
        HDF5Groups::Close(image);
        HDF5Groups::Close(timePoint0);
        HDF5Groups::Close(level0);
        throw;
    }

    m_channelCount = 0;
    while (m_channelCount < kMaxProbe && HDF5Groups::Exists(timePoint0, "Channel " + std::to_string(m_channelCount)))
        ++m_channelCount;
    HDF5Groups::Close(timePoint0);
    HDF5Groups::Close(level0);

    glm::vec3 extMin(0.0f), extMax(0.0f);
    const char* maxNames[] = {"ExtMax0", "ExtMax1", "ExtMax2"};
    const char* minNames[] = {"ExtMin0", "ExtMin1", "ExtMin2"};
    const char* sizeNames[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        extMax[axis] = ReadAttributeText(image, maxNames[axis], text) ? ParseFloat(text) : 0.0f;
        extMin[axis] = ReadAttributeText(image, minNames[axis], text) ? ParseFloat(text) : 0.0f;
        m_imageSizeF[axis] = ReadAttributeText(image, sizeNames[axis], text) ? ParseFloat(text) : 0.0f;
    }
    m_voxelUnit = ReadAttributeText(image, "Unit", text) ? FirstWord(text) : std::string();
    m_originOffset = -extMin;
    m_voxelSize = (extMax - extMin) / m_imageSizeF;
    // Micrometres in the Latin-1 spelling that the rest of the system uses.
    if (m_voxelUnit == "um")
        m_voxelUnit = "\xB5m";
    HDF5Groups::Close(image);
}

ProjectIO::Channels HDF5Reader::GetChannelsCount()
{
    return static_cast<ProjectIO::Channels>(std::min(m_channelCount, 4));
}

void HDF5Reader::SetIncludedChannels(const std::vector<int>& channels)
{
    IReader::SetIncludedChannels(channels);
    m_channelCount = static_cast<int32_t>(channels.size());
}

Raster HDF5Reader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    return ReadBlock(offset, size, frame, 0);
}

Raster HDF5Reader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame, int resolutionLayer)
{
    const int resolutionLayers = m_resolutionLayers;
    const bool validLevel = resolutionLayer >= 0 && resolutionLayer < resolutionLayers;
    ZVASSERT(validLevel, "Wrong resolution layer");
    if (!validLevel)
        return Raster();

    std::vector<int> channels = m_includedChannels;
    if (channels.empty())
        for (int c = 0; c < m_channelCount; ++c)
            channels.push_back(c);
    // Only the first four channels make it into a raster.
    if (channels.size() > 4)
        channels.resize(4);

    std::vector<Raster> rasters;
    for (int channel : channels)
        rasters.push_back(ReadBlockOfChannel(offset, size, frame, channel, resolutionLayer));
    switch (rasters.size())
    {
    case 0: return Raster();
    case 1: return rasters[0];
    case 2: return Raster::Combine(rasters[0], rasters[1]);
    case 3: return Raster::Combine(rasters[0], rasters[1], rasters[2]);
    default: return Raster::Combine(rasters[0], rasters[1], rasters[2], rasters[3]);
    }
}

HDF5Reader::Handle HDF5Reader::Acquire(Handle parent, const std::string& name, bool dataSet, std::mutex& lock,
                                       std::map<Handle, int32_t>& table)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!HDF5Groups::Exists(parent, name))
        return -1;
    const hid_t handle = dataSet ? H5Dopen2(parent, name.c_str(), H5P_DEFAULT) : H5Gopen2(parent, name.c_str(), H5P_DEFAULT);
    if (handle >= 0)
        ++table[handle];
    return handle;
}

void HDF5Reader::Release(Handle handle, bool dataSet, std::mutex& lock, std::map<Handle, int32_t>& table)
{
    if (handle < 0)
        return;
    std::lock_guard<std::mutex> guard(lock);
    auto entry = table.find(handle);
    if (entry != table.end() && --entry->second > 0)
        return;
    if (entry != table.end())
        table.erase(entry);
    if (dataSet)
        H5Dclose(handle);
    else
        H5Gclose(handle);
}

bool HDF5Reader::ReadSamples(Handle dataSet, glm::ivec3 offset, glm::ivec3 size, Raster& raster)
{
    const hid_t fileSpace = H5Dget_space(dataSet);
    if (fileSpace < 0)
        return false;
    hsize_t dims[3] = {0, 0, 0};
    const bool threeD = H5Sget_simple_extent_ndims(fileSpace) == 3 && H5Sget_simple_extent_dims(fileSpace, dims, nullptr) == 3;
    // Only the part of the box inside the stored array is read; the rest stays zero.
    const glm::ivec3 stored(static_cast<int>(std::min<hsize_t>(dims[2], INT32_MAX)),
                            static_cast<int>(std::min<hsize_t>(dims[1], INT32_MAX)),
                            static_cast<int>(std::min<hsize_t>(dims[0], INT32_MAX)));
    const glm::ivec3 begin = glm::max(offset, glm::ivec3(0));
    const glm::ivec3 end(glm::min(glm::i64vec3(offset) + glm::i64vec3(size), glm::i64vec3(stored)));
    if (!threeD)
    {
        H5Sclose(fileSpace);
        return false;
    }
    if (end.x <= begin.x || end.y <= begin.y || end.z <= begin.z)
    {
        H5Sclose(fileSpace);
        return true;
    }
    const glm::ivec3 count = end - begin;
    const glm::ivec3 inRaster = begin - offset;
    const hsize_t fileStart[3] = {hsize_t(begin.z), hsize_t(begin.y), hsize_t(begin.x)};
    const hsize_t counts[3] = {hsize_t(count.z), hsize_t(count.y), hsize_t(count.x)};
    // The memory array is the raster itself: rows padded to 4 bytes hold a whole
    // number of samples for every sample size read here.
    const hsize_t rowSamples = raster.GetScanLineSizeAligned() / raster.GetBytesPerVoxel();
    const hsize_t memoryDims[3] = {hsize_t(size.z), hsize_t(size.y), rowSamples};
    const hsize_t memoryStart[3] = {hsize_t(inRaster.z), hsize_t(inRaster.y), hsize_t(inRaster.x)};
    const hid_t memorySpace = H5Screate_simple(3, memoryDims, nullptr);
    bool ok = memorySpace >= 0 &&
              H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, fileStart, nullptr, counts, nullptr) >= 0 &&
              H5Sselect_hyperslab(memorySpace, H5S_SELECT_SET, memoryStart, nullptr, counts, nullptr) >= 0 &&
              H5Dread(dataSet, MemoryType(m_dataType), memorySpace, fileSpace, H5P_DEFAULT, raster.GetData()) >= 0;
    if (memorySpace >= 0)
        H5Sclose(memorySpace);
    H5Sclose(fileSpace);
    return ok;
}

Raster HDF5Reader::ReadBlockOfChannel(glm::ivec3 offset, glm::ivec3 size, int frame, int channel, int level)
{
    HDF5Groups::SilenceErrors();
    Raster raster = Raster::ConstructEmpty(RasterTypes::Compose(m_dataType, 1), size);
    if (frame < 0 || frame >= m_frameCount || !raster.Valid() || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return raster;

    const Handle levelGroup = Acquire(m_dataSetGroup, LevelName(level), false, m_levelLock, m_levelTable);
    const Handle timePoint =
        Acquire(levelGroup, "TimePoint " + std::to_string(frame), false, m_timePointLock, m_timePointTable);
    const Handle channelGroup =
        Acquire(timePoint, "Channel " + std::to_string(channel), false, m_channelLock, m_channelTable);
    const Handle dataSet = Acquire(channelGroup, "Data", true, m_dataSetLock, m_dataSetTable);

    const bool ok = dataSet >= 0 && ReadSamples(dataSet, offset, size, raster);

    Release(dataSet, true, m_dataSetLock, m_dataSetTable);
    Release(channelGroup, false, m_channelLock, m_channelTable);
    Release(levelGroup, false, m_levelLock, m_levelTable);
    Release(timePoint, false, m_timePointLock, m_timePointTable);

    if (!ok)
    {
        LogMessage(LogError, "Could not read channel %d of time point %d at level %d (%d, %d, %d) + (%d, %d, %d).",
                   channel, frame, level, offset.x, offset.y, offset.z, size.x, size.y, size.z);
        // A partial read must not show through: the block reads as zeros.
        raster = Raster::ConstructEmpty(raster.GetDataType(), size);
    }
    return raster;
}

std::vector<std::string> HDF5Reader::GetChannelNames()
{
    HDF5Groups::SilenceErrors();
    std::vector<std::string> names;
    for (int k = 0; k < m_channelCount; ++k)
    {
        const std::string group = "Channel " + std::to_string(k);
        const hid_t channel = HDF5Groups::Open(m_infoGroup, group);
        std::string name;
        ReadAttributeText(channel, "Name", name);
        HDF5Groups::Close(channel);
        names.push_back(group + ": " + name);
    }
    return names;
}

float HDF5Reader::GetDataRangeUsage()
{
    HDF5Groups::SilenceErrors();
    const hid_t level0 = HDF5Groups::Open(m_dataSetGroup, LevelName(0));
    hssize_t highest = 0;
    hssize_t bins = 256;
    for (int t = 0; t < m_frameCount; ++t)
    {
        const hid_t timePoint = HDF5Groups::Open(level0, "TimePoint " + std::to_string(t));
        for (int c = 0; c < m_channelCount; ++c)
        {
            const hid_t channel = HDF5Groups::Open(timePoint, "Channel " + std::to_string(c));
            const hid_t histogram =
                HDF5Groups::Exists(channel, "Histogram") ? H5Dopen2(channel, "Histogram", H5P_DEFAULT) : -1;
            const hid_t space = histogram >= 0 ? H5Dget_space(histogram) : -1;
            const hssize_t n = space >= 0 ? H5Sget_simple_extent_npoints(space) : 0;
            if (n > 1 && n <= kMaxHistogramBins)
            {
                std::vector<int32_t> counts(static_cast<size_t>(n), 0);
                if (H5Dread(histogram, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, counts.data()) >= 0)
                {
                    bins = n;
                    for (hssize_t i = n - 1; i > highest; --i)
                        if (counts[static_cast<size_t>(i)] > 0)
                        {
                            highest = i;
                            break;
                        }
                }
            }
            if (space >= 0)
                H5Sclose(space);
            if (histogram >= 0)
                H5Dclose(histogram);
            HDF5Groups::Close(channel);
        }
        HDF5Groups::Close(timePoint);
    }
    HDF5Groups::Close(level0);
    return std::min(1.0f, static_cast<float>(highest) / static_cast<float>(bins - 1));
}

DataProvider OpenHDF5(const std::string& path)
{
    auto reader = std::make_shared<HDF5Reader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}
