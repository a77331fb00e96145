#include "projectfileio/metadata/DBValueCodec.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"

namespace ProjectIO::DBValueCodec
{
std::string EncodeRawInt(int32_t value)
{
    std::string bytes(4, '\0');
    TQ::ByteWriter(bytes.data(), bytes.size()).I32(value);
    return bytes;
}

bool DecodeRawInt(const std::string& bytes, int32_t& value)
{
    TQ::ByteReader in(bytes.data(), bytes.size());
    const int32_t stored = in.I32();
    if (!in.Ok())
        return false;
    value = stored;
    return true;
}
} // namespace ProjectIO::DBValueCodec
