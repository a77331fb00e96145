#pragma once

#include <cstdint>
#include <span>

// One row per state record a sender of MultiplayerClient writes: the rule of the
// sender is the same for all of them (guard, room, ids, payload, local write), and
// this table holds what differs.
namespace MultiplayerSenders
{
// When a narration plays back, what the sender leaves alone.
enum class Guard : uint8_t
{
    // Global state is driven by the narration: nothing happens.
    Global,
    // Nothing happens unless a session is joined (Connected, Paused): a user's own
    // pose and identity still go out.
    User,
    // Never held back.
    None,
};

enum class Path : uint8_t
{
    // Appended to the datagram being filled.
    Small,
    // Built apart and split over as many datagrams as it needs.
    Large,
    // Item 700, a TCP message.
    TCP,
};

// What the sender does alone (Idle, Paused).
enum class Local : uint8_t
{
    Nothing,
    // Stores the value where the item's processor stores it; per-user values at slot 0.
    Writes,
    // Per-user values at the own slot, slot 0 while none is given.
    WritesAtUserSlot,
};

struct Row
{
    uint32_t id;
    const char* sender;
    Guard guard;
    Path path;
    // The record carries the sender's user slot after the id.
    bool hasSlot;
    Local local;
};

std::span<const Row> Rows();
// The row of a state id; null for an id no sender writes.
const Row* Find(uint32_t id);
} // namespace MultiplayerSenders
