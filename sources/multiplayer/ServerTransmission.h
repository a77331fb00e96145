#pragma once

// What the server's per-client transmissions of one tick share.

#include "multiplayer/MultiplayerServer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One tick's state as sent: the fixed record with its snapshot id and client count
// written in, and the dynamic block in its serialised form. Kept as a snapshot
// afterwards, so later deltas need not serialise it again.
struct MultiplayerServer::Snapshot
{
    std::vector<char> record;
    std::vector<char> block;
};

struct MultiplayerServer::Transmission
{
    std::shared_ptr<const Snapshot> current;
    // The user audio record as it stood when the tick began sending.
    std::vector<char> audio;
    // The slots whose new voice goes to every client: 0, then the clients' slots in key order.
    std::vector<uint32_t> voiceSlots;
    uint32_t snapshotCounter = 0;
    uint32_t clientSlots = 0;

    // Serialises the datagram assembly: client counters, pending acknowledgements
    // and the queueing on the transport.
    std::mutex sendLock;
    // Set, under the send lock, when the tick stops waiting for transmissions that
    // never ran: those left then touch nothing of the server.
    bool abandoned = false;

    std::mutex doneLock;
    std::condition_variable doneSignal;
    size_t done = 0;
};

// One client's part of the tick, fixed before its task starts.
struct MultiplayerServer::Delivery
{
    uint64_t key = 0;
    uint32_t slot = 0;
    int32_t ackedSnapshot = 0;
    // The snapshot the client acknowledged, when it can serve as the base of deltas.
    std::shared_ptr<const Snapshot> base;
};
