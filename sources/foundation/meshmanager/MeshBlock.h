#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The geometry blocks of a mesh record: one LZ4 block each, written with the
// high-compression coder at level 9.
namespace MeshBlock
{
std::vector<uint8_t> Compress(const void* data, size_t size);
// Decodes a block into exactly size bytes. False when the size is negative, larger
// than the block can hold or not what the block decodes to.
bool Decompress(const std::vector<uint8_t>& block, int32_t size, std::vector<uint8_t>& out);
} // namespace MeshBlock
