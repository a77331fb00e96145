#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Network
{
// One datagram, or one piece of a TCP stream, with the endpoint it came from or
// goes to. Copies share the bytes. An empty packet has no bytes and every field 0.
class Packet
{
public:
    // The longest packet: its length is 16 bits.
    static constexpr size_t kMaxLength = 65535;

    Packet() = default;
    // Copies the bytes. More than kMaxLength of them are refused with a log line,
    // leaving an empty packet, rather than losing the tail.
    Packet(const char* bytes, size_t length);

    const char* GetData() const { return m_data.get(); }
    uint16_t GetLength() const { return m_length; }
    // IPv4, first octet in the high byte; host order.
    uint32_t GetAddress() const { return m_address; }
    uint16_t GetPort() const { return m_port; }
    void SetEndpoint(uint16_t port, uint32_t address);
    void SetBroadcast(bool broadcast) { m_broadcast = broadcast; }
    bool IsBroadcast() const { return m_broadcast; }

private:
    std::shared_ptr<const char[]> m_data;
    uint32_t m_address = 0;
    uint16_t m_length = 0;
    uint16_t m_port = 0;
    bool m_broadcast = false;
};
} // namespace Network
