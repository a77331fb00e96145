#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterSamples.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <cstring>

using RasterSamples::Load;
using RasterSamples::Store;

namespace
{
// The four source rows of one target row, in octant order of (y, z): (0,0),
// (1,0), (0,1), (1,1). Near the far edge a pair collapses onto its even row.
struct SourceRows
{
    const uint8_t* rows[4];
};

// Integer mean rounded half away from zero; for non-negative sums this is
// (sum + 4) / 8, exactly what rounding sum / 8 in double precision gives.
template <typename T, typename Sum>
struct RoundedMean
{
    static T Reduce(const T (&v)[8])
    {
        Sum sum = 0;
        for (T value : v)
            sum += value;
        return static_cast<T>((sum + 4) >> 3);
    }
};

struct FloatMean
{
    static float Reduce(const float (&v)[8])
    {
        // Summed in octant order; the fraction is kept: float samples are usually in [0, 1].
        float sum = 0.0f;
        for (float value : v)
            sum += value;
        return sum * 0.125f;
    }
};

// The most frequent value; among equal counts the one that reached its count first.
template <typename T>
struct MostFrequent
{
    static T Reduce(const T (&v)[8])
    {
        T chosen{};
        int chosenCount = 0;
        int counts[8] = {};
        for (int i = 0; i < 8; ++i)
        {
            int first = i;
            for (int j = 0; j < i; ++j)
                if (v[j] == v[i])
                {
                    first = j;
                    break;
                }
            const int count = ++counts[first];
            if (count > chosenCount)
            {
                chosen = v[i];
                chosenCount = count;
            }
        }
        return chosen;
    }
};

// One target row: `count` voxels of `channels` samples of T from the four source
// rows. Voxels at or beyond limitX take only the even source voxel along x.
template <typename T, typename Reducer>
void ReduceRow(const SourceRows& source, uint8_t* out, int count, int channels, int limitX)
{
    for (int x = 0; x < count; ++x)
    {
        const uint64_t even = static_cast<uint64_t>(2 * x) * channels;
        const uint64_t odd = even + (x < limitX ? channels : 0);
        for (int c = 0; c < channels; ++c)
        {
            T v[8];
            for (int r = 0; r < 4; ++r)
            {
                v[2 * r] = Load<T>(source.rows[r] + (even + c) * sizeof(T));
                v[2 * r + 1] = Load<T>(source.rows[r] + (odd + c) * sizeof(T));
            }
            Store<T>(out + (static_cast<uint64_t>(x) * channels + c) * sizeof(T), Reducer::Reduce(v));
        }
    }
}

// The common case of one integer channel, in a form the compiler vectorises; the
// same sums and rounding as RoundedMean.
template <typename T, typename Sum>
void MeanRowOneChannel(const SourceRows& source, uint8_t* out, int count, int channels, int limitX)
{
    if (channels != 1)
    {
        ReduceRow<T, RoundedMean<T, Sum>>(source, out, count, channels, limitX);
        return;
    }
    const int paired = std::clamp(limitX, 0, count);
    const uint8_t* const r0 = source.rows[0];
    const uint8_t* const r1 = source.rows[1];
    const uint8_t* const r2 = source.rows[2];
    const uint8_t* const r3 = source.rows[3];
    const auto at = [](const uint8_t* row, int i) { return static_cast<Sum>(Load<T>(row + i * sizeof(T))); };
    for (int x = 0; x < paired; ++x)
    {
        const int e = 2 * x;
        const Sum sum = at(r0, e) + at(r0, e + 1) + at(r1, e) + at(r1, e + 1) + at(r2, e) + at(r2, e + 1) +
                        at(r3, e) + at(r3, e + 1);
        Store<T>(out + x * sizeof(T), static_cast<T>((sum + 4) >> 3));
    }
    for (int x = paired; x < count; ++x)
    {
        const int e = 2 * x;
        const Sum sum = 2 * (at(r0, e) + at(r1, e) + at(r2, e) + at(r3, e));
        Store<T>(out + x * sizeof(T), static_cast<T>((sum + 4) >> 3));
    }
}

using RowFunction = void (*)(const SourceRows&, uint8_t*, int, int, int);

RowFunction PickRow(ProjectIO::DataType sample, uint64_t sampleBytes, bool labelMode)
{
    if (labelMode)
    {
        // Labels compare bit for bit, whatever the sample type.
        switch (sampleBytes)
        {
        case 1: return &ReduceRow<uint8_t, MostFrequent<uint8_t>>;
        case 2: return &ReduceRow<uint16_t, MostFrequent<uint16_t>>;
        default: return &ReduceRow<uint32_t, MostFrequent<uint32_t>>;
        }
    }
    switch (sample)
    {
    case ProjectIO::UINT8: return &MeanRowOneChannel<uint8_t, int32_t>;
    case ProjectIO::UINT16: return &MeanRowOneChannel<uint16_t, int32_t>;
    case ProjectIO::UINT32: return &MeanRowOneChannel<uint32_t, uint64_t>;
    case ProjectIO::FLOAT: return &ReduceRow<float, FloatMean>;
    case ProjectIO::HALF_FLOAT: break;
    }
    return nullptr;
}
} // namespace

Raster Raster::DownSample2X(const glm::ivec3& border, bool labelMode) const
{
    if (!RasterTypes::IsKnown(m_dataType) || !HoldsPaddedRows())
        return Raster();
    const glm::ivec3 size = m_size / 2;
    Raster result = ConstructEmpty(m_dataType, size);
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
        return result;
    // A type without a mean leaves the result zero.
    DownSample2XInto(result, glm::ivec3(0), size - border, labelMode);
    return result;
}

bool Raster::DownSample2XInto(Raster& target, const glm::ivec3& pos, const glm::ivec3& limit, bool labelMode) const
{
    if (!RasterTypes::IsKnown(m_dataType) || target.m_dataType != m_dataType || !HoldsPaddedRows() ||
        !target.HoldsPaddedRows())
        return false;
    const glm::ivec3 size = m_size / 2;
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
        return true;
    for (int axis = 0; axis < 3; ++axis)
        if (pos[axis] < 0 || int64_t(pos[axis]) + size[axis] > int64_t(target.m_size[axis]))
            return false;

    const ProjectIO::DataType sample = RasterTypes::SampleType(m_dataType);
    const uint64_t sampleBytes = static_cast<uint64_t>(RasterTypes::SampleBytes(sample));
    const RowFunction reduceRow = PickRow(sample, sampleBytes, labelMode);
    if (!reduceRow)
    {
        // No arithmetic on half floats.
        ZVASSERT(sample != ProjectIO::HALF_FLOAT, "Data type not supported");
        return false;
    }

    const int channels = RasterTypes::ChannelCount(m_dataType);
    const uint64_t voxel = GetBytesPerVoxel();
    for (int z = 0; z < size.z; ++z)
    {
        const int z0 = 2 * z;
        const int z1 = z0 + (pos.z + z < limit.z ? 1 : 0);
        for (int y = 0; y < size.y; ++y)
        {
            const int y0 = 2 * y;
            const int y1 = y0 + (pos.y + y < limit.y ? 1 : 0);
            const SourceRows rows{{GetScanLinePtr(y0, z0, true), GetScanLinePtr(y1, z0, true),
                                   GetScanLinePtr(y0, z1, true), GetScanLinePtr(y1, z1, true)}};
            uint8_t* out = target.GetScanLinePtr(pos.y + y, pos.z + z, true) + pos.x * voxel;
            // Source voxels are counted from this raster's origin, the limit from target's.
            reduceRow(rows, out, size.x, channels, limit.x - pos.x);
        }
    }
    return true;
}
