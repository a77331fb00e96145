#pragma once

#include "support/LittleEndianText.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZvTest
{
// A mask octree file put together byte by byte, as its layout says: the two
// headers, records back to back, then the index table with its offset and "INDX".
struct MaskFileBytes
{
    static constexpr uint64_t kHeaderLength = 36;

    int32_t magic = 0x5EDA8A6D;
    int32_t version = 2;
    glm::ivec3 blockSize{4, 4, 4};
    int32_t frames = 1;
    int32_t height = 1;
    int32_t perFrame = 9;
    std::vector<uint64_t> entries = std::vector<uint64_t>(16, 0);
    std::string records;

    // The payload of one record of this block size.
    uint64_t PayloadSize() const
    {
        return uint64_t((2 * blockSize.x + 3) / 4 * 4) * uint64_t(blockSize.y) * uint64_t(blockSize.z);
    }

    // Labels that differ from node to node and voxel to voxel.
    std::string Payload(int node) const
    {
        std::string bytes(PayloadSize(), '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(node) * 13 + 1) & 0xFF);
        return bytes;
    }

    // Appends a record for the node and enters it in the table; its offset.
    uint64_t AddRecord(int node, const std::string& payload, int32_t timepoint = 0)
    {
        const uint64_t offset = kHeaderLength + records.size();
        records += "fvgu" + Le32(static_cast<uint32_t>(payload.size())) + Le32(static_cast<uint32_t>(timepoint)) +
                   Le32(static_cast<uint32_t>(node)) + Le32(2) + payload + "ixhF";
        entries[static_cast<size_t>(node)] = offset;
        return offset;
    }

    std::string Headers() const
    {
        return Le32(static_cast<uint32_t>(magic)) + Le32(static_cast<uint32_t>(version)) +
               Le32(static_cast<uint32_t>(blockSize.x)) + Le32(static_cast<uint32_t>(blockSize.y)) +
               Le32(static_cast<uint32_t>(blockSize.z)) + Le32(static_cast<uint32_t>(frames)) +
               Le32(static_cast<uint32_t>(height)) + Le32(1) + Le32(1);
    }

    std::string Table(uint64_t at) const
    {
        std::string table = Le32(static_cast<uint32_t>(entries.size())) + Le32(static_cast<uint32_t>(perFrame)) +
                            Le32(static_cast<uint32_t>(entries.size()));
        for (uint64_t entry : entries)
            table += Le64(entry);
        return table + Le64(at) + "INDX";
    }

    std::string Bytes() const
    {
        return Headers() + records + Table(kHeaderLength + records.size());
    }
};

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace ZvTest
