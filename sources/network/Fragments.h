#pragma once

#include "network/UDPPacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Network
{
// The largest record or world-state message a peer joins from fragments.
constexpr size_t kMaxJoinedSize = 8388608;
// Relayed voice fragments repeat the sender slot after the state id.
constexpr int32_t kVoiceStateId = 400;

// One datagram, exactly as long as its bytes.
using Datagram = std::vector<char>;

// The most fragments a group may have when its first fragment carries up to
// firstRoom bytes of payload, each further one up to room bytes, and the whole,
// header included, is at most kMaxJoinedSize bytes.
size_t MaxGroupSize(size_t firstRoom, size_t room);

// Every fragment of a group is refused unless it is at least prefix bytes long, no
// longer than a datagram, its groupID is below its groupSize and that groupSize is
// at most maxGroupSize. Throws the serialisation read error otherwise.
void CheckFragment(size_t size, const UDPPacketHeader& header, size_t prefix, size_t maxGroupSize);
} // namespace Network
