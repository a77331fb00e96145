#pragma once

#include "network/UDPPacketHeader.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Network
{
// The longest TCP message a peer takes, its length field included.
constexpr uint64_t kMaxTCPMessageSize = 8388608;
// The length field that opens every TCP message.
constexpr size_t kTCPHeaderSize = sizeof(TCPPacketHeader);
// Senders write a message in pieces of at most this many bytes.
constexpr size_t kTCPChunkSize = 32768;
// The one record that travels over TCP.
constexpr int32_t kSupplementalImageStateId = 700;

// A message around one state record: dataSize, then the record. Throws
// std::length_error for a message longer than kMaxTCPMessageSize.
std::vector<char> BuildTCPMessage(std::span<const char> record);
// The supplemental image record as a message: the state id, the name as an i32
// length and its bytes, the image length as u64 and the image bytes.
std::vector<char> BuildSupplementalImageMessage(const std::string& name, std::span<const char> image);

// Collects the bytes of one TCP connection into whole messages, whatever pieces
// they arrive in. Keep-alives (dataSize 0) are skipped; the bytes of an incomplete
// message are kept for the next piece.
class TCPMessageCollector
{
public:
    using RecordHandler = std::function<void(const char* record, size_t size)>;

    // Adds bytes and hands each record they complete to onRecord, in order. A
    // dataSize of 1 to 7 or above kMaxTCPMessageSize throws the serialisation read
    // error after the records before it were handed on: the connection cannot be
    // framed any more and is to be closed.
    void Add(const char* data, size_t size, const RecordHandler& onRecord);
    // Bytes held of a message not yet complete.
    size_t GetPending() const { return m_pending.size(); }

private:
    std::vector<char> m_pending;
};
} // namespace Network
