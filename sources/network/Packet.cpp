#include "network/Packet.h"

#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cstring>

namespace Network
{
Packet::Packet(const char* bytes, size_t length)
{
    if (length > kMaxLength)
    {
        LogMessage(LogError, "A packet of %zu bytes is longer than %zu bytes and is not sent", length, kMaxLength);
        ZVLOG_LOCATION();
        return;
    }
    // Even an empty datagram gets a buffer, so that it is told apart from "no packet".
    std::shared_ptr<char[]> copy(new char[std::max<size_t>(length, 1)]);
    if (length > 0)
        std::memcpy(copy.get(), bytes, length);
    m_data = std::move(copy);
    m_length = static_cast<uint16_t>(length);
}

void Packet::SetEndpoint(uint16_t port, uint32_t address)
{
    m_port = port;
    m_address = address;
}
} // namespace Network
