#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterSamples.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using RasterSamples::Map;
using RasterSamples::TruncateClamped;

namespace
{
// The single-precision values nearest 1/255 and 1/65535.
const float kInv255 = std::bit_cast<float>(0x3B808081u);
const float kInv65535 = std::bit_cast<float>(0x37800080u);

uint8_t FloatTo8(float v)
{
    return static_cast<uint8_t>(TruncateClamped(v * 255.0f, 255));
}

uint16_t FloatTo16(float v)
{
    return static_cast<uint16_t>(TruncateClamped(v * 65535.0f, 65535));
}

uint16_t To16(ProjectIO::DataType sample, const uint8_t* p)
{
    switch (sample)
    {
    case ProjectIO::UINT8: return static_cast<uint16_t>(RasterSamples::Load<uint8_t>(p) << 8);
    case ProjectIO::UINT16: return RasterSamples::Load<uint16_t>(p);
    case ProjectIO::UINT32: return static_cast<uint16_t>(RasterSamples::Load<uint32_t>(p) >> 16);
    case ProjectIO::FLOAT: return FloatTo16(RasterSamples::Load<float>(p));
    case ProjectIO::HALF_FLOAT: break;
    }
    return 0;
}
} // namespace

// Conversions to another sample type share the source's reservation: the caller
// usually replaces the source with the result. Returns the zero-filled result, or
// with finished set the final one (empty on failure, a copy for the same type).
Raster Raster::BeginConversion(ProjectIO::DataType target, bool& finished) const
{
    finished = true;
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    if (sample == ProjectIO::HALF_FLOAT)
    {
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
        return Raster();
    }
    Raster result = ConstructEmpty(RasterTypes::Compose(target, RasterTypes::ChannelCount(m_dataType)), m_size);
    result.m_reservation = m_reservation;
    if (sample == target)
    {
        if (m_data && result.m_data)
            std::memcpy(result.m_data.get(), m_data.get(), std::min(m_dataSize, result.m_dataSize));
        return result;
    }
    finished = false;
    return result;
}

Raster Raster::ConvertTo8Bit() const
{
    bool finished = false;
    Raster result = BeginConversion(ProjectIO::UINT8, finished);
    if (finished)
        return result;
    switch (RasterTypes::SampleType(m_dataType))
    {
    case ProjectIO::UINT16: Map<uint16_t, uint8_t>(*this, result, [](uint16_t v) { return uint8_t(v >> 8); }); break;
    case ProjectIO::UINT32: Map<uint32_t, uint8_t>(*this, result, [](uint32_t v) { return uint8_t(v >> 24); }); break;
    case ProjectIO::FLOAT: Map<float, uint8_t>(*this, result, FloatTo8); break;
    default: break;
    }
    return result;
}

Raster Raster::ConvertTo16Bit() const
{
    bool finished = false;
    Raster result = BeginConversion(ProjectIO::UINT16, finished);
    if (finished)
        return result;
    switch (RasterTypes::SampleType(m_dataType))
    {
    case ProjectIO::UINT8: Map<uint8_t, uint16_t>(*this, result, [](uint8_t v) { return uint16_t(v << 8); }); break;
    case ProjectIO::UINT32: Map<uint32_t, uint16_t>(*this, result, [](uint32_t v) { return uint16_t(v >> 16); }); break;
    case ProjectIO::FLOAT: Map<float, uint16_t>(*this, result, FloatTo16); break;
    default: break;
    }
    return result;
}

Raster Raster::ConvertToFloat() const
{
    bool finished = false;
    Raster result = BeginConversion(ProjectIO::FLOAT, finished);
    if (finished)
        return result;
    switch (RasterTypes::SampleType(m_dataType))
    {
    case ProjectIO::UINT8: Map<uint8_t, float>(*this, result, [](uint8_t v) { return v * kInv255; }); break;
    case ProjectIO::UINT16: Map<uint16_t, float>(*this, result, [](uint16_t v) { return v * kInv65535; }); break;
    case ProjectIO::UINT32:
        Map<uint32_t, float>(*this, result, [](uint32_t v) { return static_cast<float>(v) * 0x1p-32f; });
        break;
    default: break;
    }
    return result;
}

Raster Raster::ConvertToR16Bit(int channel) const
{
    ZVASSERT(m_dataType != R16 && m_dataType != RHF, "This conversion is redundant.");
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    if (sample == ProjectIO::HALF_FLOAT)
    {
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Wrong data type for conversion.");
        return Raster();
    }
    const int channels = RasterTypes::ChannelCount(m_dataType);
    if (channel < 0 || channel >= channels)
    {
        ZVASSERT(channel >= 0 && channel < channels, "Wrong channel to convert");
        return Raster();
    }

    Raster result = ConstructEmpty(R16, m_size);
    const uint64_t sampleBytes = static_cast<uint64_t>(RasterTypes::SampleBytes(sample));
    for (int z = 0; z < m_size.z; ++z)
        for (int y = 0; y < m_size.y; ++y)
        {
            const uint8_t* in = GetScanLinePtr(y, z, true);
            uint8_t* out = result.GetScanLinePtr(y, z, true);
            for (int x = 0; x < m_size.x; ++x)
            {
                const uint64_t index = static_cast<uint64_t>(x) * channels + static_cast<uint64_t>(channel);
                RasterSamples::Store<uint16_t>(out + 2 * x, To16(sample, in + index * sampleBytes));
            }
        }
    return result;
}

Raster Raster::Inverse() const
{
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    if (sample == ProjectIO::HALF_FLOAT)
    {
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
        return Raster();
    }
    Raster result = ConstructEmpty(m_dataType, m_size);
    result.m_reservation = m_reservation;
    switch (sample)
    {
    case ProjectIO::UINT8: Map<uint8_t, uint8_t>(*this, result, [](uint8_t v) { return uint8_t(255 - v); }); break;
    case ProjectIO::UINT16: Map<uint16_t, uint16_t>(*this, result, [](uint16_t v) { return uint16_t(65535 - v); }); break;
    case ProjectIO::UINT32: Map<uint32_t, uint32_t>(*this, result, [](uint32_t v) { return ~v; }); break;
    case ProjectIO::FLOAT: Map<float, float>(*this, result, [](float v) { return 1.0f - v; }); break;
    default: break;
    }
    return result;
}

Raster Raster::LinearTransform(float scale, float offset) const
{
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    if (sample == ProjectIO::HALF_FLOAT)
    {
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
        return Raster();
    }
    // The product is rounded to single precision before the offset is added.
    const auto transform = [scale, offset](float v) {
        const float product = v * scale;
        return product + offset;
    };
    Raster result = ConstructEmpty(m_dataType, m_size);
    result.m_reservation = m_reservation;
    switch (sample)
    {
    case ProjectIO::UINT8:
        Map<uint8_t, uint8_t>(*this, result,
                              [&](uint8_t v) { return uint8_t(TruncateClamped(transform(float(v)), 255)); });
        break;
    case ProjectIO::UINT16:
        Map<uint16_t, uint16_t>(*this, result,
                                [&](uint16_t v) { return uint16_t(TruncateClamped(transform(float(v)), 65535)); });
        break;
    case ProjectIO::UINT32:
        // Truncated to 64 bits and wrapped to the low 32, as the values may leave the range.
        Map<uint32_t, uint32_t>(*this, result, [&](uint32_t v) {
            const float t = transform(static_cast<float>(v));
            if (std::isnan(t))
                return uint32_t(0);
            const float bounded = std::clamp(t, -0x1p63f, 0x1p63f - 0x1p40f);
            return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(bounded)));
        });
        break;
    case ProjectIO::FLOAT: Map<float, float>(*this, result, transform); break;
    default: break;
    }
    return result;
}
