#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "misc/MemoryStatus.h"
#include "platform/filemapping/FileMapping.h"
#include "tqframework/tqassert.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr uint64_t kCriticalMemoryLoad = 96;
constexpr auto kThrottleDelay = std::chrono::milliseconds(10);

// pos and size are non-negative and pos + size stays within extent on every axis.
bool RegionInside(const glm::ivec3& pos, const glm::ivec3& size, const glm::ivec3& extent)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (pos[axis] < 0 || size[axis] < 0)
            return false;
        if (int64_t(pos[axis]) + int64_t(size[axis]) > int64_t(extent[axis]))
            return false;
    }
    return true;
}

bool HasVoxels(const glm::ivec3& size)
{
    return size.x > 0 && size.y > 0 && size.z > 0;
}

uint64_t RowIndex(int y, int z, const glm::ivec3& size)
{
    return static_cast<uint64_t>(z) * static_cast<uint64_t>(size.y) + static_cast<uint64_t>(y);
}

// Writing a mapped volume larger than physical memory: let the written pages go,
// and slow down while the machine is almost out of memory.
void AfterMappedWrite(const uint8_t* written, uint64_t bytes)
{
    TQ::Platform::ReleaseFromWorkingSet(written, static_cast<size_t>(bytes));
    if (GetMemoryStatus().memoryLoad >= kCriticalMemoryLoad)
        std::this_thread::sleep_for(kThrottleDelay);
}

// Source index of target voxel i when an extent is resampled by scale.
int ResampledIndex(int i, float scale, int sourceExtent)
{
    const int index = static_cast<int>((static_cast<float>(i) + 0.5f) * scale);
    return std::min(index, sourceExtent - 1);
}
} // namespace

Raster Raster::Crop(glm::ivec3 pos, glm::ivec3 size) const
{
    const bool inside = RegionInside(pos, size, m_size);
    ZVASSERT(inside, "Can not crop, out of bounds!");
    if (!inside || !HoldsPaddedRows())
        return Raster();

    Raster result = ConstructEmpty(m_dataType, size);
    if (pos == glm::ivec3(0) && size == m_size)
    {
        if (m_data && result.m_data)
            std::memcpy(result.m_data.get(), m_data.get(), std::min(m_dataSize, result.m_dataSize));
    }
    else
    {
        const uint64_t voxel = GetBytesPerVoxel();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                std::memcpy(result.GetScanLinePtr(y, z, true), GetScanLinePtr(pos.y + y, pos.z + z, true) + pos.x * voxel,
                            size.x * voxel);
    }
    if (m_isFileMapped)
        TQ::Platform::ReleaseFromWorkingSet(m_data.get(), static_cast<size_t>(m_dataSize));
    return result;
}

void Raster::Clear(glm::ivec3 pos, glm::ivec3 size)
{
    const bool inside = RegionInside(pos, size, m_size);
    ZVASSERT(inside, "Can not clear region, out of bounds!");
    if (!inside || !HoldsPaddedRows())
        return;
    const uint64_t voxel = GetBytesPerVoxel();
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            std::memset(GetScanLinePtr(pos.y + y, pos.z + z, true) + pos.x * voxel, 0, size.x * voxel);
}

void Raster::Place(Raster r, glm::ivec3 pos)
{
    ZVASSERT(r.m_dataType == m_dataType, "Different datatypes!");
    if (r.m_dataType != m_dataType)
        return;
    const bool inside = RegionInside(pos, r.m_size, m_size);
    ZVASSERT(inside, "Can not place, out of bounds!");
    if (!inside || r.m_dataSize == 0)
        return;

    // The whole raster at once, when both lay out their rows alike.
    if (pos == glm::ivec3(0) && r.m_size == m_size && r.m_dataSize == m_dataSize)
    {
        if (m_data && r.m_data && m_data != r.m_data)
            std::memcpy(m_data.get(), r.m_data.get(), m_dataSize);
        if (m_isFileMapped)
            TQ::Platform::ReleaseFromWorkingSet(m_data.get(), static_cast<size_t>(m_dataSize));
        return;
    }

    // Either raster may hold packed rows (bytes imported from a file).
    const uint64_t sourceStride = r.StrideFromByteSize();
    const uint64_t targetStride = StrideFromByteSize();
    if (sourceStride == 0 || targetStride == 0)
        return;
    const uint64_t voxel = GetBytesPerVoxel();
    const uint64_t rowBytes = static_cast<uint64_t>(r.m_size.x) * voxel;
    for (int z = 0; z < r.m_size.z; ++z)
        for (int y = 0; y < r.m_size.y; ++y)
        {
            uint8_t* target = m_data.get() + targetStride * RowIndex(pos.y + y, pos.z + z, m_size) + pos.x * voxel;
            // memmove: r may share this raster's buffer.
            std::memmove(target, r.m_data.get() + sourceStride * RowIndex(y, z, r.m_size), rowBytes);
            if (m_isFileMapped)
                AfterMappedWrite(target, rowBytes);
        }
}

void Raster::PlaceResized(Raster r, glm::ivec3 pos, glm::ivec3 size)
{
    const bool sameType = r.m_dataType == m_dataType;
    ZVASSERT(sameType, "Different datatypes!");
    const bool inside = RegionInside(pos, size, m_size);
    ZVASSERT(inside, "Can not place, out of bounds!");
    if (!sameType || !inside)
        return;

    if (pos == glm::ivec3(0) && r.m_size == size && size == m_size && r.m_dataSize == m_dataSize)
    {
        if (m_data && r.m_data && m_data != r.m_data)
            std::memcpy(m_data.get(), r.m_data.get(), m_dataSize);
        return;
    }
    if (!HasVoxels(r.m_size) || !HasVoxels(size) || !r.HoldsPaddedRows() || !HoldsPaddedRows())
        return;
    // Resampling reads voxels it may already have written when r shares this buffer.
    if (r.m_data == m_data)
        r = r.Crop(glm::ivec3(0), r.m_size);

    const glm::vec3 scale = glm::vec3(r.m_size) / glm::vec3(size);
    const uint64_t voxel = GetBytesPerVoxel();
    for (int k = 0; k < size.z; ++k)
    {
        const int sz = ResampledIndex(k, scale.z, r.m_size.z);
        for (int j = 0; j < size.y; ++j)
        {
            const int sy = ResampledIndex(j, scale.y, r.m_size.y);
            const uint8_t* in = r.GetScanLinePtr(sy, sz, true);
            uint8_t* out = GetScanLinePtr(pos.y + j, pos.z + k, true) + pos.x * voxel;
            for (int i = 0; i < size.x; ++i)
                std::memcpy(out + i * voxel, in + ResampledIndex(i, scale.x, r.m_size.x) * voxel, voxel);
        }
    }
    if (m_isFileMapped)
        TQ::Platform::ReleaseFromWorkingSet(m_data.get(), static_cast<size_t>(m_dataSize));
}

void Raster::PlaceUpSampled(Raster r, glm::ivec3 factor, glm::ivec3 pos)
{
    if (factor == glm::ivec3(1))
    {
        Place(std::move(r), pos);
        return;
    }
    ZVASSERT(r.m_dataType == m_dataType, "Different datatypes!");
    if (r.m_dataType != m_dataType)
        return;
    // Clipped to this raster; factors and positions outside the range place nothing.
    if (glm::any(glm::lessThan(factor, glm::ivec3(1))) || glm::any(glm::lessThan(pos, glm::ivec3(0))))
        return;
    glm::ivec3 n;
    for (int axis = 0; axis < 3; ++axis)
        n[axis] = static_cast<int>(std::min<int64_t>(int64_t(m_size[axis]) - pos[axis],
                                                     int64_t(factor[axis]) * r.m_size[axis]));
    if (r.m_dataSize == 0 || !HasVoxels(n))
        return;

    const uint64_t sourceStride = r.StrideFromByteSize();
    const uint64_t targetStride = StrideFromByteSize();
    if (sourceStride == 0 || targetStride == 0)
        return;
    // Enlarging reads voxels it may already have written when r shares this buffer.
    if (r.m_data == m_data)
    {
        const uint64_t bytes = r.m_dataSize;
        std::shared_ptr<uint8_t> copy(new uint8_t[bytes], std::default_delete<uint8_t[]>());
        std::memcpy(copy.get(), r.m_data.get(), bytes);
        r.m_data = copy;
    }
    const uint64_t voxel = GetBytesPerVoxel();
    for (int k = 0; k < n.z; ++k)
        for (int j = 0; j < n.y; ++j)
        {
            const uint8_t* in = r.m_data.get() + sourceStride * RowIndex(j / factor.y, k / factor.z, r.m_size);
            uint8_t* out = m_data.get() + targetStride * RowIndex(pos.y + j, pos.z + k, m_size) + pos.x * voxel;
            for (int i = 0; i < n.x; ++i)
                std::memcpy(out + i * voxel, in + (i / factor.x) * voxel, voxel);
            if (m_isFileMapped)
                AfterMappedWrite(out, n.x * voxel);
        }
}

Raster Raster::Resize(const glm::ivec3& size, bool aligned) const
{
    Raster result = ConstructEmpty(m_dataType, size);
    if (!HasVoxels(size) || !HasVoxels(m_size))
        return result;
    const bool covered = aligned ? HoldsPaddedRows() : (m_data && m_dataSize >= PackedByteSize(m_dataType, m_size));
    if (!covered)
        return Raster();

    // Packed addressing leaves the result's rows packed at the start of its buffer.
    const uint64_t sourceStride = aligned ? GetScanLineSizeAligned() : GetScanLineSize();
    const uint64_t targetStride = aligned ? result.GetScanLineSizeAligned() : result.GetScanLineSize();
    const glm::vec3 scale = glm::vec3(m_size) / glm::vec3(size);
    const uint64_t voxel = GetBytesPerVoxel();
    for (int k = 0; k < size.z; ++k)
    {
        const int sz = ResampledIndex(k, scale.z, m_size.z);
        for (int j = 0; j < size.y; ++j)
        {
            const int sy = ResampledIndex(j, scale.y, m_size.y);
            const uint8_t* in = m_data.get() + sourceStride * RowIndex(sy, sz, m_size);
            uint8_t* out = result.m_data.get() + targetStride * RowIndex(j, k, size);
            for (int i = 0; i < size.x; ++i)
                std::memcpy(out + i * voxel, in + ResampledIndex(i, scale.x, m_size.x) * voxel, voxel);
        }
    }
    return result;
}

Raster Raster::MirrorY() const
{
    if (!HoldsPaddedRows())
        return Raster();
    Raster result = ConstructEmpty(m_dataType, m_size);
    result.m_reservation = m_reservation;
    const uint64_t stride = GetScanLineSizeAligned();
    for (int z = 0; z < m_size.z; ++z)
        for (int y = 0; y < m_size.y; ++y)
            std::memcpy(result.GetScanLinePtr(m_size.y - 1 - y, z, true), GetScanLinePtr(y, z, true), stride);
    return result;
}
