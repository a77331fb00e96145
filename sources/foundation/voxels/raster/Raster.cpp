#include "foundation/voxels/raster/Raster.h"

#include "foundation/voxels/raster/RasterTypes.h"
#include "platform/filemapping/FileMapping.h"
#include "platform/memory/LargeBuffers.h"
#include "tqframework/tqassert.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
uint64_t CheckedProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    // A size that does not fit 64 bits cannot be allocated either.
    if (__builtin_mul_overflow(a, b, &product))
        throw std::bad_alloc();
    return product;
}

bool HasNegativeExtent(const glm::ivec3& size)
{
    return size.x < 0 || size.y < 0 || size.z < 0;
}

// Zero-filled bytes, handed out lazily by the system as they are first touched.
std::shared_ptr<uint8_t> AllocateZeroed(uint64_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes > SIZE_MAX)
        throw std::bad_alloc();
    const size_t size = static_cast<size_t>(bytes);
    void* memory = TQ::Platform::AllocateLargeBuffer(size);
    if (!memory)
        throw std::bad_alloc();
    return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(memory),
                                    [size](uint8_t* p) { TQ::Platform::FreeLargeBuffer(p, size); });
}
} // namespace

Raster::Raster(Raster&& other) noexcept
    : m_data(std::move(other.m_data)), m_dataSize(other.m_dataSize), m_reservation(std::move(other.m_reservation)),
      m_isFileMapped(other.m_isFileMapped), m_size(other.m_size), m_dataType(other.m_dataType)
{
    other = Raster();
}

Raster& Raster::operator=(Raster&& other) noexcept
{
    if (this != &other)
    {
        m_data = std::move(other.m_data);
        m_dataSize = other.m_dataSize;
        m_reservation = std::move(other.m_reservation);
        m_isFileMapped = other.m_isFileMapped;
        m_size = other.m_size;
        m_dataType = other.m_dataType;
        other.m_data.reset();
        other.m_dataSize = 0;
        other.m_reservation = MemoryReservation();
        other.m_isFileMapped = false;
        other.m_size = glm::ivec3(0);
        other.m_dataType = R8;
    }
    return *this;
}

uint64_t Raster::GetBytesPerVoxel(DataType type)
{
    if (!RasterTypes::IsKnown(type))
        return 0;
    return static_cast<uint64_t>(RasterTypes::SampleBytes(RasterTypes::SampleType(type)) *
                                 RasterTypes::ChannelCount(type));
}

uint64_t Raster::StandardByteSize(DataType type, const glm::ivec3& size)
{
    if (HasNegativeExtent(size))
        return 0;
    const uint64_t row = CheckedProduct(GetBytesPerVoxel(type), static_cast<uint64_t>(size.x));
    const uint64_t stride = (row + 3) & ~uint64_t(3);
    return CheckedProduct(CheckedProduct(stride, static_cast<uint64_t>(size.y)), static_cast<uint64_t>(size.z));
}

uint64_t Raster::PackedByteSize(DataType type, const glm::ivec3& size)
{
    if (HasNegativeExtent(size))
        return 0;
    const uint64_t row = CheckedProduct(GetBytesPerVoxel(type), static_cast<uint64_t>(size.x));
    return CheckedProduct(CheckedProduct(row, static_cast<uint64_t>(size.y)), static_cast<uint64_t>(size.z));
}

Raster Raster::ConstructEmpty(DataType type, const glm::ivec3& size)
{
    Raster raster;
    ZVASSERT(!HasNegativeExtent(size), "Raster size can not be negative");
    if (HasNegativeExtent(size))
        return raster;
    raster.m_size = size;
    raster.m_dataType = type;
    raster.m_dataSize = StandardByteSize(type, size);
    raster.m_data = AllocateZeroed(raster.m_dataSize);
    return raster;
}

Raster Raster::ConstructEmpty(const Raster& r)
{
    Raster raster = ConstructEmpty(r.m_dataType, r.m_size);
    raster.m_reservation = r.m_reservation;
    return raster;
}

Raster Raster::ConstructFromData(DataType type, const glm::ivec3& size, std::shared_ptr<uint8_t> data)
{
    Raster raster;
    ZVASSERT(!HasNegativeExtent(size), "Raster size can not be negative");
    if (HasNegativeExtent(size))
        return raster;
    raster.m_size = size;
    raster.m_dataType = type;
    raster.m_dataSize = StandardByteSize(type, size);
    raster.m_data = std::move(data);
    return raster;
}

Raster Raster::ConstructEmptyFileMapped(DataType type, const glm::ivec3& size, const std::string& path)
{
    ZVASSERT(!HasNegativeExtent(size), "Raster size can not be negative");
    if (HasNegativeExtent(size))
        return Raster();
    const uint64_t bytes = StandardByteSize(type, size);

    // Every mapped raster gets a mapping of its own; a failed one leaves neither a
    // half-built raster nor the file behind.
    const TQ::Platform::FileMappingResult mapping = TQ::Platform::MapFileReadWrite(path, bytes);
    if (mapping.error == TQ::Platform::FileMappingError::CreateMapping)
    {
        ZVASSERT(false, "Could not create file mapping object (%d).\n", mapping.systemError);
        return Raster();
    }
    if (mapping.error == TQ::Platform::FileMappingError::MapView)
    {
        ZVASSERT(false, "Could not map view of file (%d).\n", mapping.systemError);
        return Raster();
    }

    Raster raster;
    raster.m_size = size;
    raster.m_dataType = type;
    raster.m_dataSize = bytes;
    raster.m_data = mapping.data;
    raster.m_isFileMapped = true;
    return raster;
}

uint64_t Raster::GetScanLineSize() const
{
    return GetBytesPerVoxel() * static_cast<uint64_t>(m_size.x > 0 ? m_size.x : 0);
}

uint64_t Raster::GetScanLineSizeAligned() const
{
    return (GetScanLineSize() + 3) & ~uint64_t(3);
}

uint8_t* Raster::GetScanLinePtr(int y, int z, bool aligned)
{
    const uint64_t stride = aligned ? GetScanLineSizeAligned() : GetScanLineSize();
    return m_data.get() + stride * (static_cast<uint64_t>(z) * static_cast<uint64_t>(m_size.y) + static_cast<uint64_t>(y));
}

const uint8_t* Raster::GetScanLinePtr(int y, int z, bool aligned) const
{
    return const_cast<Raster*>(this)->GetScanLinePtr(y, z, aligned);
}

glm::ivec3 Raster::GetMask(int i)
{
    if (i < 0 || i > 7)
        return glm::ivec3(-1000);
    return glm::ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
}

bool Raster::Valid() const
{
    return m_dataSize != 0 && m_dataSize == StandardByteSize();
}

void Raster::AssignMemoryReservation(MemoryReservation r)
{
    m_reservation = r.SplitOff(m_dataSize);
}

uint64_t Raster::StandardByteSize() const noexcept
{
    try
    {
        return StandardByteSize(m_dataType, m_size);
    }
    catch (const std::bad_alloc&)
    {
        return UINT64_MAX;
    }
}

bool Raster::HoldsPaddedRows() const
{
    const uint64_t needed = StandardByteSize();
    return needed == 0 || (m_data && m_dataSize >= needed);
}

uint64_t Raster::StrideFromByteSize() const
{
    if (m_size.x <= 0 || m_size.y <= 0 || m_size.z <= 0 || !m_data)
        return 0;
    const uint64_t rowBytes = m_dataSize / static_cast<uint64_t>(m_size.y) / static_cast<uint64_t>(m_size.z);
    const uint64_t stride = rowBytes % 4 != 0 ? GetScanLineSize() : GetScanLineSizeAligned();
    // Bytes that do not cover the rows (a truncated import, a reinterpreted type)
    // are never walked.
    uint64_t needed = 0;
    if (__builtin_mul_overflow(stride, static_cast<uint64_t>(m_size.y), &needed) ||
        __builtin_mul_overflow(needed, static_cast<uint64_t>(m_size.z), &needed) || needed > m_dataSize)
        return 0;
    return stride;
}
