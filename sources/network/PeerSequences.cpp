#include "network/PeerSequences.h"

namespace Network
{
UDPPacketHeader PeerSequences::NewHeader(PacketType type)
{
    UDPPacketHeader header;
    header.sequence = m_nextSequence++;
    header.ack = m_ack;
    header.ackBitfield = GetAckBitfield();
    header.type = type;
    return header;
}

void PeerSequences::Received(uint32_t sequence)
{
    if (m_received.empty() || sequence > m_ack)
        m_ack = sequence;
    m_received.push_back(sequence);
    if (m_received.size() > kKept)
        m_received.pop_front();
}

uint32_t PeerSequences::GetAckBitfield() const
{
    return MakeAckBitfield(m_ack, m_received);
}

void PeerSequences::RestoreArrivals(const Arrivals& arrivals)
{
    m_ack = arrivals.ack;
    m_received = arrivals.received;
}

void PeerSequences::Reset()
{
    *this = PeerSequences();
}

uint32_t MakeAckBitfield(uint32_t ack, const std::deque<uint32_t>& received)
{
    uint32_t bits = 0;
    for (const uint32_t sequence : received)
    {
        const int32_t d = static_cast<int32_t>(ack - sequence - 1);
        if (d >= 0 && d <= 31)
            bits |= 1u << d;
    }
    return bits;
}

std::vector<uint32_t> AcknowledgedSequences(const UDPPacketHeader& header)
{
    const uint32_t ack = header.ack;
    const uint32_t bits = header.ackBitfield;
    std::vector<uint32_t> sequences{ack};
    for (uint32_t d = 0; d < 32; ++d)
        if (bits & (1u << d))
            sequences.push_back(ack - d - 1);
    return sequences;
}
} // namespace Network
