#pragma once

#include <string>

class OnionTrackingManager;

namespace StateSync
{
class WorldState;
}

// What the tracking store needs of the application around it: the shared world
// state it follows, whether a session or a narration owns the state, and the
// session sharing that carries its series to the peers.
class IOnionTrackingHost
{
public:
    virtual ~IOnionTrackingHost() = default;
    // The shared world state, or null.
    virtual StateSync::WorldState* GetWorldState() = 0;
    // The multiplayer client takes part in a session: the store leaves the project
    // database alone.
    virtual bool IsClientActive() const = 0;
    // A narration plays back: the shared state is its, and nothing is sent.
    virtual bool IsNarrationPlaying() const = 0;
    // Sends the series' hash (64 lowercase hexadecimal digits) and then the series.
    virtual void PublishSeries(const std::string& hash, const OnionTrackingManager& store) = 0;
};
