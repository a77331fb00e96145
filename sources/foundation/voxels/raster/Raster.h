#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/ProjectTypes.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

// A typed 3-D voxel buffer: what every reader returns, every project block holds
// and the renderer uploads. Voxels lie x fastest, then y, then z; every row is
// padded to a multiple of 4 bytes, slices are not. A raster is a handle: copies
// share the bytes and the memory reservation they are counted against.
class Raster
{
public:
    enum DataType : int32_t
    {
        R8 = 0,
        R16 = 1,
        R32 = 2,
        RG8 = 3,
        RG16 = 4,
        RG32 = 5,
        RGB8 = 6,
        RGB16 = 7,
        RGB32 = 8,
        RGBA8 = 9,
        RGBA16 = 10,
        RGBA32 = 11,
        RF = 12,
        RGF = 13,
        RGBF = 14,
        RGBAF = 15,
        RHF = 16,
        RGHF = 17,
        RGBHF = 18,
        RGBAHF = 19,
    };

    Raster() = default;
    Raster(const Raster&) = default;
    Raster& operator=(const Raster&) = default;
    // Moving leaves the source an empty raster.
    Raster(Raster&& other) noexcept;
    Raster& operator=(Raster&& other) noexcept;
    ~Raster() = default;

    // A new zero-filled buffer of the standard byte size.
    static Raster ConstructEmpty(DataType type, const glm::ivec3& size);
    // A new zero-filled raster of r's type and size, counted against r's reservation.
    static Raster ConstructEmpty(const Raster& r);
    // A raster over the caller's buffer, shared, not copied; it must hold the
    // standard byte size.
    static Raster ConstructFromData(DataType type, const glm::ivec3& size, std::shared_ptr<uint8_t> data);
    // A raster over a file mapped into memory, not counted against the RAM budget;
    // the file is deleted with the last raster sharing it. Empty on failure.
    static Raster ConstructEmptyFileMapped(DataType type, const glm::ivec3& size, const std::string& path);

    glm::ivec3 GetSize() const { return m_size; }
    DataType GetDataType() const { return m_dataType; }
    uint64_t GetDataSize() const { return m_dataSize; }
    // Reinterprets the bytes as another type; size and bytes stay.
    void SetDataType(DataType type) { m_dataType = type; }
    // Bytes of the raster as a record: the byte size plus its four 32-bit header fields.
    uint64_t size() const { return m_dataSize + 16; }
    bool IsFileMapped() const { return m_isFileMapped; }
    const MemoryReservation& GetReservation() const { return m_reservation; }

    uint64_t GetBytesPerVoxel() const { return GetBytesPerVoxel(m_dataType); }
    static uint64_t GetBytesPerVoxel(DataType type);
    uint64_t GetScanLineSize() const;
    uint64_t GetScanLineSizeAligned() const;
    // Row (y, z) with the padded stride (aligned) or the packed one. No bounds check.
    uint8_t* GetScanLinePtr(int y, int z, bool aligned);
    const uint8_t* GetScanLinePtr(int y, int z, bool aligned) const;
    uint8_t* GetData() { return m_data.get(); }
    const uint8_t* GetData() const { return m_data.get(); }
    const std::shared_ptr<uint8_t>& GetSharedData() const { return m_data; }

    // Offset of octant i of a 2 x 2 x 2 cube: bit 0 is x, bit 1 y, bit 2 z.
    static glm::ivec3 GetMask(int i);
    // Holds bytes, exactly the standard byte size of its size and type.
    bool Valid() const;
    // Counts this raster's bytes against a share split off r; r keeps the rest.
    void AssignMemoryReservation(MemoryReservation r);

    // Padded row size times rows; 0 for a negative extent or an unknown type.
    static uint64_t StandardByteSize(DataType type, const glm::ivec3& size);
    // Rows without padding.
    static uint64_t PackedByteSize(DataType type, const glm::ivec3& size);

    // Conversions of the samples to another sample type, same channels.
    Raster ConvertTo8Bit() const;
    Raster ConvertTo16Bit() const;
    Raster ConvertToFloat() const;
    // One channel as 16-bit samples.
    Raster ConvertToR16Bit(int channel) const;
    Raster Inverse() const;
    Raster LinearTransform(float scale, float offset) const;

    // The channels of a, then b, c and d in one raster.
    static Raster Combine(Raster a, Raster b);
    static Raster Combine(Raster a, Raster b, Raster c);
    static Raster Combine(Raster a, Raster b, Raster c, Raster d);
    Raster ExtractChannel(int channel) const;

    Raster Crop(glm::ivec3 pos, glm::ivec3 size) const;
    void Clear(glm::ivec3 pos, glm::ivec3 size);
    // Copies r with its voxel (0,0,0) at pos.
    void Place(Raster r, glm::ivec3 pos);
    // Copies r resampled to size into the region at pos.
    void PlaceResized(Raster r, glm::ivec3 pos, glm::ivec3 size);
    // Copies r enlarged by whole factors into the region at pos, clipped to this raster.
    void PlaceUpSampled(Raster r, glm::ivec3 factor, glm::ivec3 pos);
    Raster Resize(const glm::ivec3& size, bool aligned = true) const;
    Raster MirrorY() const;
    // Half the size on every axis: the mean of each 2 x 2 x 2 cube, or its most
    // frequent value in label mode. Within border voxels of the far edge the even
    // source voxel stands for the whole cube.
    Raster DownSample2X(const glm::ivec3& border = glm::ivec3(0), bool labelMode = false) const;
    // What DownSample2X computes, written into target at pos without building the
    // half-size raster: on each axis, target voxels at or beyond limit (in target
    // coordinates) take only the even source voxel. Lets a caller down-sample the
    // parts of a large raster separately. False when the types differ, the region
    // leaves target or the type has no mean.
    bool DownSample2XInto(Raster& target, const glm::ivec3& pos, const glm::ivec3& limit, bool labelMode) const;

    // The raster file: five 32-bit header fields and one compressed block. Import
    // leaves the raster as it was when the file is missing, is not a raster file or
    // is damaged (a block that does not decode to its byte size), and says so.
    void Export(std::string path) const;
    void Import(std::string path);

private:
    // A known type of padded rows that is not half float; says so for half floats.
    bool HasConvertibleSamples() const;
    Raster ConvertSamplesTo(ProjectIO::DataType target) const;
    static Raster CombineAll(const Raster* const* rasters, int count);
    // The standard byte size, or the largest value when it does not fit 64 bits.
    uint64_t StandardByteSize() const noexcept;
    // The bytes cover every padded row of the raster's size (always true without voxels).
    bool HoldsPaddedRows() const;
    // The row stride that the byte size implies: packed when the bytes per row are
    // not a multiple of 4, else padded; 0 when the bytes do not cover the rows.
    uint64_t StrideFromByteSize() const;

    std::shared_ptr<uint8_t> m_data;
    uint64_t m_dataSize = 0;
    MemoryReservation m_reservation;
    bool m_isFileMapped = false;
    glm::ivec3 m_size{0};
    DataType m_dataType = R8;
};
