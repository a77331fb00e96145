#include "network/PacketBody.h"

#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace
{
TQ::FileHandle ViewOf(const char* data, size_t size)
{
    // An empty datagram still needs a readable view so that the first read fails cleanly.
    static const char kNothing = 0;
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(size ? data : &kNothing, size), {});
}
} // namespace

namespace Network
{
bool HasPacketTag(const char* data, size_t size)
{
    return size >= sizeof(kPacketTag) && std::memcmp(data, kPacketTag, sizeof(kPacketTag)) == 0;
}

UDPPacketHeader ReadPacketHeader(const char* data, size_t size)
{
    UDPPacketHeader header;
    TQ::FileHandle file = ViewOf(data, size);
    file.Seek(std::min(size, sizeof(kPacketTag)));
    TQSerialisation::ReadUDPPacketHeader(file, header);
    return header;
}

TQ::FileHandle OpenPacketPayload(const char* data, size_t size)
{
    TQ::FileHandle file = ViewOf(data, size);
    file.Seek(std::min(size, kPacketHeaderSize));
    return file;
}
} // namespace Network

TQ::FileHandle ConstructPacketBody(std::vector<char>& buffer, UDPPacketHeader header)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileNoCopy>(buffer.data(), buffer.size()), {});
    file.Write(Network::kPacketTag, sizeof(Network::kPacketTag));
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    header.time = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    TQSerialisation::WriteUDPPacketHeader(file, header);
    return file;
}
