#include "foundation/voxels/DICOMSamples.h"

#include <cmath>

namespace DICOMSamples
{
float ScaleFor16Bit(int precision)
{
    if (precision <= 0 || precision >= 16)
        return 1.0f;
    return static_cast<float>(65535.0 / static_cast<double>((1u << precision) - 1u));
}

uint16_t To16Bits(float value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= -2147483648.0 || truncated >= 2147483648.0)
        return 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(truncated)));
}

float InverseSlope(float slope)
{
    return slope == 0.0f ? 1.0f : 1.0f / slope;
}
} // namespace DICOMSamples

#include "foundation/voxels/DICOMFileInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace DICOMSamples
{
namespace
{
void SwapBigEndian(std::vector<unsigned char>& bytes, int allocated)
{
    if (allocated == 16)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    else if (allocated == 32 && bytes.size() > 3)
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
}

// Shifts signed samples so that the smallest becomes 0; returns the (negative or
// zero) minimum that was subtracted.
int32_t ShiftSigned(std::vector<unsigned char>& bytes, bool wide)
{
    int32_t minimum = 0;
    if (wide)
    {
        const size_t count = bytes.size() / 2;
        for (size_t i = 0; i < count; ++i)
        {
            int16_t sample;
            std::memcpy(&sample, &bytes[2 * i], 2);
            minimum = std::min<int32_t>(minimum, sample);
        }
        if (minimum < 0)
            for (size_t i = 0; i < count; ++i)
            {
                int16_t sample;
                std::memcpy(&sample, &bytes[2 * i], 2);
                const uint16_t shifted = static_cast<uint16_t>(sample - minimum);
                std::memcpy(&bytes[2 * i], &shifted, 2);
            }
    }
    else
    {
        for (unsigned char byte : bytes)
            minimum = std::min<int32_t>(minimum, static_cast<signed char>(byte));
        if (minimum < 0)
            for (unsigned char& byte : bytes)
                byte = static_cast<unsigned char>(static_cast<signed char>(byte) - minimum);
    }
    return minimum;
}

void Scale16(std::vector<unsigned char>& bytes, float factor)
{
    const size_t count = bytes.size() / 2;
    for (size_t i = 0; i < count; ++i)
    {
        uint16_t sample;
        std::memcpy(&sample, &bytes[2 * i], 2);
        const float scaled = std::min(static_cast<float>(sample) * factor, 65535.0f);
        const uint16_t result = static_cast<uint16_t>(scaled);
        std::memcpy(&bytes[2 * i], &result, 2);
    }
}
} // namespace

DICOMDescription DecodeUncompressed(std::vector<unsigned char>& bytes, DICOMFileInfo& info, int plane)
{
    DICOMDescription description;
    const int allocated = info.m_iAllocated;
    if (info.m_bIsBigEndian)
        SwapBigEndian(bytes, allocated);

    const float inverseSlope = InverseSlope(info.m_fScale);
    info.m_fWindowCenter = (info.m_fWindowCenter - info.m_fBias) * inverseSlope;
    info.m_fWindowWidth = info.m_fWindowWidth * inverseSlope;

    if (allocated != 8 && allocated != 16)
        return description;
    const bool wide = allocated == 16;
    if (info.m_bSigned)
        info.m_fWindowCenter -= static_cast<float>(ShiftSigned(bytes, wide));
    if (wide)
    {
        const int stored = (info.m_iStored > 0 && info.m_iStored < 16) ? info.m_iStored : 16;
        const float factor = ScaleFor16Bit(stored);
        if (factor != 1.0f)
        {
            Scale16(bytes, factor);
            info.m_fWindowCenter *= factor;
            info.m_fWindowWidth *= factor;
        }
    }

    const int samples = std::max(info.m_iComponentCount, 1);
    const bool colour = samples == 3;
    if (colour && info.m_iPlanarConfig != 0 && info.m_iPlanarConfig != 1)
        return description;
    if (!colour)
        info.m_iComponentCount = 1;
    description.m_dataType = wide ? ProjectIO::UINT16 : ProjectIO::UINT8;
    description.m_bitDepth = wide ? 16 : 8;
    description.m_width = info.m_ivSize.x;
    description.m_height = info.m_ivSize.y;
    description.m_depth = info.m_ivSize.z;
    description.m_channels = colour ? ProjectIO::ThreeChannels : ProjectIO::SingleChannel;
    description.m_colorchannels = colour ? 3 : 1;
    description.m_windowWidth = To16Bits(info.m_fWindowWidth);
    description.m_windowCenter = To16Bits(info.m_fWindowCenter);

    // The frame of the plane, within the decoded bytes.
    const uint64_t sampleBytes = wide ? 2 : 1;
    const uint64_t pixels = static_cast<uint64_t>(std::max(info.m_ivSize.x, 0)) * std::max(info.m_ivSize.y, 0);
    const uint64_t frameBytes = pixels * samples * sampleBytes;
    const int frames = info.m_ivSize.z;
    uint64_t first = 0;
    if (frames >= 2)
    {
        if (plane < 0 || plane >= frames)
            return description;
        first = static_cast<uint64_t>(plane) * (bytes.size() / frames);
    }
    if (pixels == 0 || first + frameBytes > bytes.size())
        return description;
    const unsigned char* frame = bytes.data() + first;

    const int channels = colour ? 3 : 1;
    std::unique_ptr<unsigned char[]> out(new unsigned char[pixels * channels * sampleBytes]);
    if (colour && info.m_iPlanarConfig == 1)
    {
        // All samples of one colour, then the next: interleave them.
        for (uint64_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                std::memcpy(&out[(i * 3 + c) * sampleBytes], frame + (c * pixels + i) * sampleBytes, sampleBytes);
    }
    else if (colour || samples == 1)
        std::memcpy(out.get(), frame, pixels * channels * sampleBytes);
    else
    {
        // One channel is declared: keep the first sample of each pixel.
        for (uint64_t i = 0; i < pixels; ++i)
            std::memcpy(&out[i * sampleBytes], frame + i * samples * sampleBytes, sampleBytes);
    }
    description.m_pData = out.release();
    return description;
}
} // namespace DICOMSamples
