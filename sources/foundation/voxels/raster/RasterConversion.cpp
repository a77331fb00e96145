#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterSamples.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

using RasterSamples::Map;
using RasterSamples::TruncateClamped;

namespace
{
// The single-precision values nearest 1/255 and 1/65535.
constexpr float kInv255 = std::bit_cast<float>(0x3B808081u);
constexpr float kInv65535 = std::bit_cast<float>(0x37800080u);

// What one step of an integer sample type stands for as a float: 1/255, 1/65535,
// and 2^-32 for 32-bit samples.
template <typename T>
constexpr float kStep = sizeof(T) == 1 ? kInv255 : sizeof(T) == 2 ? kInv65535 : 0x1p-32f;

template <typename T>
constexpr uint32_t kTop = std::numeric_limits<T>::max();

// One sample as another sample type. A narrower integer keeps the high bits, a wider
// one takes the sample into its high bits; an integer becomes a float of [0, 1] and
// a float of [0, 1] spans the integer range, truncated, clamped outside it and 0 for
// NaN.
template <typename To, typename From>
To ConvertSample(From v)
{
    if constexpr (std::is_same_v<To, From>)
        return v;
    else if constexpr (std::is_same_v<To, float>)
        return static_cast<float>(v) * kStep<From>;
    else if constexpr (std::is_same_v<From, float>)
        return static_cast<To>(TruncateClamped(v * static_cast<float>(kTop<To>), kTop<To>));
    else if constexpr (sizeof(To) < sizeof(From))
        return static_cast<To>(v >> (8 * (sizeof(From) - sizeof(To))));
    else
        return static_cast<To>(static_cast<To>(v) << (8 * (sizeof(To) - sizeof(From))));
}

// Calls f with a zero of the C++ type of the sample type; nothing for half floats,
// which no operation here reads.
template <typename F>
void VisitSampleType(ProjectIO::DataType sample, F&& f)
{
    switch (sample)
    {
    case ProjectIO::UINT8: f(uint8_t{}); break;
    case ProjectIO::UINT16: f(uint16_t{}); break;
    case ProjectIO::UINT32: f(uint32_t{}); break;
    case ProjectIO::FLOAT: f(float{}); break;
    case ProjectIO::HALF_FLOAT: break;
    }
}
} // namespace

bool Raster::HasConvertibleSamples() const
{
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return false;
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
    return sample != ProjectIO::HALF_FLOAT;
}

// Conversions to another sample type share the source's reservation: the caller
// usually replaces the source with the result. Empty on failure, a copy for the same
// type.
Raster Raster::ConvertSamplesTo(ProjectIO::DataType target) const
{
    if (!HasConvertibleSamples())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    Raster result = ConstructEmpty(RasterTypes::Compose(target, RasterTypes::ChannelCount(m_dataType)), m_size);
    result.m_reservation = m_reservation;
    if (sample == target)
    {
        if (m_data && result.m_data)
            std::memcpy(result.m_data.get(), m_data.get(), std::min(m_dataSize, result.m_dataSize));
        return result;
    }
    VisitSampleType(sample, [&](auto from) {
        VisitSampleType(target, [&](auto to) {
            using From = decltype(from);
            using To = decltype(to);
            Map<From, To>(*this, result, ConvertSample<To, From>);
        });
    });
    return result;
}

Raster Raster::ConvertTo8Bit() const
{
    return ConvertSamplesTo(ProjectIO::UINT8);
}

Raster Raster::ConvertTo16Bit() const
{
    return ConvertSamplesTo(ProjectIO::UINT16);
}

Raster Raster::ConvertToFloat() const
{
    return ConvertSamplesTo(ProjectIO::FLOAT);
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
    VisitSampleType(sample, [&](auto zero) {
        using From = decltype(zero);
        for (int z = 0; z < m_size.z; ++z)
            for (int y = 0; y < m_size.y; ++y)
            {
                const uint8_t* in = GetScanLinePtr(y, z, true);
                uint8_t* out = result.GetScanLinePtr(y, z, true);
                for (int x = 0; x < m_size.x; ++x)
                {
                    const uint64_t index = static_cast<uint64_t>(x) * channels + static_cast<uint64_t>(channel);
                    const From value = RasterSamples::Load<From>(in + index * sizeof(From));
                    RasterSamples::Store<uint16_t>(out + 2 * x, ConvertSample<uint16_t>(value));
                }
            }
    });
    return result;
}

Raster Raster::Inverse() const
{
    if (!HasConvertibleSamples())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    Raster result = ConstructEmpty(m_dataType, m_size);
    result.m_reservation = m_reservation;
    VisitSampleType(sample, [&](auto zero) {
        using T = decltype(zero);
        Map<T, T>(*this, result, [](T v) -> T {
            if constexpr (std::is_same_v<T, float>)
                return 1.0f - v;
            else
                return static_cast<T>(kTop<T> - v);
        });
    });
    return result;
}

Raster Raster::LinearTransform(float scale, float offset) const
{
    if (!HasConvertibleSamples())
        return Raster();
    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    // The product is rounded to single precision before the offset is added.
    const auto transform = [scale, offset](float v) {
        const float product = v * scale;
        return product + offset;
    };
    Raster result = ConstructEmpty(m_dataType, m_size);
    result.m_reservation = m_reservation;
    VisitSampleType(sample, [&](auto zero) {
        using T = decltype(zero);
        Map<T, T>(*this, result, [&](T v) -> T {
            const float t = transform(static_cast<float>(v));
            if constexpr (std::is_same_v<T, float>)
                return t;
            else if constexpr (std::is_same_v<T, uint32_t>)
            {
                // Truncated to 64 bits and wrapped to the low 32, as the values may leave the range.
                if (std::isnan(t))
                    return 0;
                const float bounded = std::clamp(t, -0x1p63f, 0x1p63f - 0x1p40f);
                return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(bounded)));
            }
            else
                return static_cast<T>(TruncateClamped(t, kTop<T>));
        });
    });
    return result;
}
