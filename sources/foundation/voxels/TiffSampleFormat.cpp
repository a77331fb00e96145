#include "foundation/voxels/TiffSampleFormat.h"

#include "foundation/voxels/raster/RasterTypes.h"

#include <glm/gtc/packing.hpp>

#include <cstring>

namespace TiffSampleFormat
{
namespace
{
template <typename Sample, typename Convert>
void WidenRows(const Raster& stored, Raster& widened, Convert convert)
{
    const glm::ivec3 size = stored.GetSize();
    const size_t samples = static_cast<size_t>(size.x) * RasterTypes::ChannelCount(stored.GetDataType());
    for (int y = 0; y < size.y; ++y)
    {
        const uint8_t* from = stored.GetScanLinePtr(y, 0, true);
        float* to = reinterpret_cast<float*>(widened.GetScanLinePtr(y, 0, true));
        for (size_t i = 0; i < samples; ++i)
        {
            Sample value;
            std::memcpy(&value, from + i * sizeof(Sample), sizeof(Sample));
            to[i] = convert(value);
        }
    }
}
} // namespace

bool Widens(uint16_t bitsPerSample, uint16_t format)
{
    return (format == kSigned && bitsPerSample < 32) || (format == kFloat && bitsPerSample == 16);
}

ProjectIO::DataType DecodedType(uint16_t bitsPerSample, uint16_t format, ProjectIO::DataType delivered)
{
    return Widens(bitsPerSample, format) ? StoredType(bitsPerSample) : delivered;
}

ProjectIO::DataType StoredType(uint16_t bitsPerSample)
{
    return bitsPerSample == 8 ? ProjectIO::UINT8 : bitsPerSample == 16 ? ProjectIO::UINT16 : ProjectIO::UINT32;
}

bool DeliveredType(uint16_t bitsPerSample, uint16_t format, ProjectIO::DataType& type, std::string& reason)
{
    switch (format)
    {
    case kUnsigned:
    case kUndefined: type = StoredType(bitsPerSample); return true;
    case kSigned:
        if (bitsPerSample == 32)
        {
            reason = "Does not support signed 32-bit samples: no sample type of a project holds them exactly";
            return false;
        }
        type = ProjectIO::FLOAT;
        return true;
    case kFloat:
        if (bitsPerSample == 8)
        {
            reason = "Does not support 8-bit floating-point samples";
            return false;
        }
        type = ProjectIO::FLOAT;
        return true;
    }
    reason = "Does not support sample format " + std::to_string(format);
    return false;
}

Raster Widen(const Raster& stored, uint16_t bitsPerSample, uint16_t format)
{
    if (!Widens(bitsPerSample, format) || !stored.Valid())
        return stored;
    const int channels = RasterTypes::ChannelCount(stored.GetDataType());
    Raster widened = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::FLOAT, channels), stored.GetSize());
    if (!widened.Valid())
        return Raster();
    if (format == kFloat)
        WidenRows<uint16_t>(stored, widened, [](uint16_t half) { return glm::unpackHalf1x16(half); });
    else if (bitsPerSample == 8)
        WidenRows<int8_t>(stored, widened, [](int8_t value) { return static_cast<float>(value); });
    else
        WidenRows<int16_t>(stored, widened, [](int16_t value) { return static_cast<float>(value); });
    return widened;
}
} // namespace TiffSampleFormat
