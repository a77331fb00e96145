#pragma once

#include "network/UDPPacketHeader.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstddef>
#include <vector>

namespace Network
{
// Every datagram: the tag, the header, then at most what fits in 1400 bytes.
constexpr char kPacketTag[4] = {'z', 'v', '0', '1'};
constexpr size_t kMaxPacketSize = 1400;
constexpr size_t kPacketHeaderSize = sizeof(kPacketTag) + sizeof(UDPPacketHeader);

// False when the bytes do not start with the tag: such datagrams are no one's and
// are dropped unread.
bool HasPacketTag(const char* data, size_t size);
// The header of a tagged datagram; throws the serialisation error when the
// datagram is too short for it.
UDPPacketHeader ReadPacketHeader(const char* data, size_t size);
// A handle over a received datagram's bytes, positioned after the header.
TQ::FileHandle OpenPacketPayload(const char* data, size_t size);
} // namespace Network

// Starts a datagram in the buffer (its whole size, normally 1400 bytes; writes past
// the end fail): the tag, then the header with the current time. The handle stands
// after the 34 bytes; its position is the datagram's length so far.
TQ::FileHandle ConstructPacketBody(std::vector<char>& buffer, UDPPacketHeader header);
