#include "network/TCPMessages.h"

#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>
#include <stdexcept>

namespace Network
{
namespace
{
template <typename T>
void Append(std::vector<char>& message, const T& value)
{
    std::array<uint8_t, sizeof(T)> bytes;
    TQ::ByteWriter(bytes).Value(value);
    message.insert(message.end(), bytes.begin(), bytes.end());
}
} // namespace

std::vector<char> BuildTCPMessage(std::span<const char> record)
{
    // A peer refuses longer messages, so they are never sent.
    if (record.size() > kMaxTCPMessageSize - kTCPHeaderSize)
        throw std::length_error("A state record is too large for a TCP message");
    std::vector<char> message;
    message.reserve(kTCPHeaderSize + record.size());
    Append(message, static_cast<uint64_t>(kTCPHeaderSize + record.size()));
    message.insert(message.end(), record.begin(), record.end());
    return message;
}

std::vector<char> BuildSupplementalImageMessage(const std::string& name, std::span<const char> image)
{
    if (name.size() > INT32_MAX)
        throw std::length_error("A supplemental image name is too long for its length field");
    std::vector<char> record;
    record.reserve(16 + name.size() + image.size());
    Append(record, kSupplementalImageStateId);
    Append(record, static_cast<int32_t>(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    Append(record, static_cast<uint64_t>(image.size()));
    record.insert(record.end(), image.begin(), image.end());
    return BuildTCPMessage(record);
}

void TCPMessageCollector::Add(const char* data, size_t size, const RecordHandler& onRecord)
{
    m_pending.insert(m_pending.end(), data, data + size);
    size_t at = 0;
    // The consumed bytes go in one step, also when a handler or a bad length throws.
    struct Consume
    {
        std::vector<char>& pending;
        size_t& at;
        ~Consume() { pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at)); }
    } consume{m_pending, at};

    while (m_pending.size() - at >= kTCPHeaderSize)
    {
        const uint64_t dataSize = TQ::ByteReader(m_pending.data() + at, kTCPHeaderSize).Value<uint64_t>();
        if (dataSize == 0)
        {
            at += kTCPHeaderSize;
            continue;
        }
        if (dataSize < kTCPHeaderSize || dataSize > kMaxTCPMessageSize)
            TQSerialisation::FailRead(TQSerialisation::Primitive::UInt64);
        if (m_pending.size() - at < dataSize)
            break;
        const size_t start = at;
        at += static_cast<size_t>(dataSize);
        onRecord(m_pending.data() + start + kTCPHeaderSize, static_cast<size_t>(dataSize) - kTCPHeaderSize);
    }
}
} // namespace Network
