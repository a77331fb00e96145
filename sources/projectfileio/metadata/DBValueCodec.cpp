#include "projectfileio/metadata/DBValueCodec.h"

namespace ProjectIO::DBValueCodec
{
std::string EncodeRawInt(int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

bool DecodeRawInt(const std::string& bytes, int32_t& value)
{
    if (bytes.size() < 4)
        return false;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)])) << (8 * i);
    value = static_cast<int32_t>(bits);
    return true;
}
} // namespace ProjectIO::DBValueCodec
