#pragma once

#include "network/UDPPacketHeader.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Network
{
// The sequence numbers between this peer and one other: the count of datagrams
// sent to it, and which of its datagrams have arrived, for the acknowledgement
// fields of the next header.
class PeerSequences
{
public:
    // The header of the next datagram to the peer; time is filled in when the body is built.
    UDPPacketHeader NewHeader(PacketType type);
    // Notes a datagram that arrived from the peer.
    void Received(uint32_t sequence);
    uint32_t GetAck() const { return m_ack; }
    uint32_t GetAckBitfield() const;
    // Starts counting again from 0, as for a new connection.
    void Reset();

    // What has arrived, so that a datagram whose content could not be taken in
    // can be taken out of the acknowledgements again.
    struct Arrivals
    {
        uint32_t ack = 0;
        std::deque<uint32_t> received;
    };
    Arrivals GetArrivals() const { return {m_ack, m_received}; }
    void RestoreArrivals(const Arrivals& arrivals);

private:
    // Sequences kept for the bitfield: ack itself and the 32 before it.
    static constexpr size_t kKept = 33;

    uint32_t m_nextSequence = 0;
    uint32_t m_ack = 0;
    std::deque<uint32_t> m_received;
};

// Bit d set for each received sequence ack - d - 1, d = 0..31; sequences above ack
// and more than 32 below it set nothing.
uint32_t MakeAckBitfield(uint32_t ack, const std::deque<uint32_t>& received);
// The sender's own sequences that a header acknowledges: ack, then ack - d - 1 for
// every set bit d.
std::vector<uint32_t> AcknowledgedSequences(const UDPPacketHeader& header);
} // namespace Network
