#pragma once

// Needs zv_voxels: include it only from tests that link the voxel module.
#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include <glm/glm.hpp>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace ZvTest
{
// An in-memory source whose sample at (x, y, z, channel, frame) is a function of
// those five numbers, in any sample type and channel count. Voxels outside the
// volume read as 0. A read at level L samples every 2^L-th voxel of level 0, so a
// level read is told apart from a full-resolution one. Half-float samples hold the
// low 16 bits of the value as raw bits.
class PatternReader : public IReader
{
public:
    using Pattern = std::function<double(int x, int y, int z, int channel, int frame)>;

    // Distinct small values for every coordinate, wrapped into a byte.
    static double DefaultPattern(int x, int y, int z, int channel, int frame)
    {
        return static_cast<double>((x + 3 * y + 7 * z + 31 * channel + 101 * frame) % 256);
    }

    PatternReader(glm::ivec3 size, ProjectIO::DataType dataType, ProjectIO::Channels channels, int frames = 1,
                  Pattern pattern = DefaultPattern)
        : m_size(size), m_dataType(dataType), m_channels(channels), m_frames(frames), m_pattern(std::move(pattern))
    {
    }

    void SetVoxelDimensions(glm::vec3 dimensions, std::string unit)
    {
        m_voxelDimensions = dimensions;
        m_unit = std::move(unit);
    }
    void SetResolutionLayers(int layers) { m_layers = layers; }
    void SetArbitraryReads(bool arbitrary) { m_arbitrary = arbitrary; }
    int LastLevelRead() const { return m_lastLevel.load(); }
    int ReadCount() const { return m_reads.load(); }

    // The sample the pattern gives, converted to the reader's sample type as a read does.
    double Expected(int x, int y, int z, int channel, int frame) const
    {
        return Convert(m_pattern(x, y, z, channel, frame));
    }

    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame, int level) override
    {
        m_lastLevel = level;
        return Read(offset, size, frame, level);
    }
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override
    {
        m_lastLevel = 0;
        return Read(offset, size, frame, 0);
    }
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return m_frames; }
    glm::vec3 GetVoxelDimensions() override { return m_voxelDimensions; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    ProjectIO::Channels GetChannelsCount() override { return m_channels; }
    bool HasSupportOfArbitraryReads() override { return m_arbitrary; }
    int GetResolutionLayersCount() override { return m_layers; }
    std::string GetVoxelUnit() override { return m_unit; }

    static DataProvider Open(glm::ivec3 size, ProjectIO::DataType dataType, ProjectIO::Channels channels,
                             int frames = 1, Pattern pattern = DefaultPattern)
    {
        return DataProvider(std::make_shared<PatternReader>(size, dataType, channels, frames, std::move(pattern)));
    }

private:
    double Convert(double value) const
    {
        switch (m_dataType)
        {
        case ProjectIO::UINT8: return static_cast<uint8_t>(static_cast<int64_t>(value));
        case ProjectIO::UINT16:
        case ProjectIO::HALF_FLOAT: return static_cast<uint16_t>(static_cast<int64_t>(value));
        case ProjectIO::UINT32: return static_cast<uint32_t>(static_cast<int64_t>(value));
        case ProjectIO::FLOAT: return static_cast<float>(value);
        }
        return 0.0;
    }

    void Store(uint8_t* p, double value) const
    {
        const double v = Convert(value);
        switch (m_dataType)
        {
        case ProjectIO::UINT8: *p = static_cast<uint8_t>(v); return;
        case ProjectIO::UINT16:
        case ProjectIO::HALF_FLOAT: { const uint16_t s = static_cast<uint16_t>(v); std::memcpy(p, &s, 2); return; }
        case ProjectIO::UINT32: { const uint32_t s = static_cast<uint32_t>(v); std::memcpy(p, &s, 4); return; }
        case ProjectIO::FLOAT: { const float s = static_cast<float>(v); std::memcpy(p, &s, 4); return; }
        }
    }

    Raster Read(glm::ivec3 offset, glm::ivec3 size, int frame, int level)
    {
        ++m_reads;
        Raster r = Raster::ConstructEmpty(RasterTypes::Compose(m_dataType, m_channels), size);
        if (!r.Valid())
            return r;
        const int channels = static_cast<int>(m_channels);
        const int sampleBytes = RasterTypes::SampleBytes(m_dataType);
        const int step = 1 << level;
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
            {
                uint8_t* row = r.GetScanLinePtr(y, z, true);
                for (int x = 0; x < size.x; ++x)
                {
                    const glm::ivec3 p = (offset + glm::ivec3(x, y, z)) * step;
                    if (glm::any(glm::lessThan(p, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(p, m_size)))
                        continue;
                    for (int c = 0; c < channels; ++c)
                        Store(row + (x * channels + c) * sampleBytes, m_pattern(p.x, p.y, p.z, c, frame));
                }
            }
        return r;
    }

    glm::ivec3 m_size;
    ProjectIO::DataType m_dataType;
    ProjectIO::Channels m_channels;
    int m_frames;
    Pattern m_pattern;
    glm::vec3 m_voxelDimensions{1.0f};
    std::string m_unit;
    int m_layers = 1;
    bool m_arbitrary = true;
    std::atomic<int> m_lastLevel{-1};
    std::atomic<int> m_reads{0};
};
} // namespace ZvTest
