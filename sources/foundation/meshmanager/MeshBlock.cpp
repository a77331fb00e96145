#include "foundation/meshmanager/MeshBlock.h"

#include <lz4.h>
#include <lz4hc.h>

namespace
{
constexpr int kHighCompressionLevel = 9;
} // namespace

namespace MeshBlock
{
std::vector<uint8_t> Compress(const void* data, size_t size)
{
    if (size == 0 || size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return {};
    std::vector<uint8_t> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
    const int written = LZ4_compress_HC(static_cast<const char*>(data), reinterpret_cast<char*>(block.data()),
                                        static_cast<int>(size), static_cast<int>(block.size()), kHighCompressionLevel);
    block.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return block;
}

bool Decompress(const std::vector<uint8_t>& block, int32_t size, std::vector<uint8_t>& out)
{
    if (size < 0)
        return false;
    if (size == 0)
    {
        out.clear();
        return true;
    }
    // LZ4 expands at most 255-fold: a larger stated size is damage, not data.
    if (block.empty() || static_cast<uint64_t>(size) > static_cast<uint64_t>(block.size()) * 255u + 16u)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                            reinterpret_cast<char*>(bytes.data()), static_cast<int>(block.size()),
                                            size);
    if (decoded != size)
        return false;
    out = std::move(bytes);
    return true;
}
} // namespace MeshBlock
