#pragma once

#include <map>
#include <memory>
#include <string>

class IMeshSetSink;

namespace StateSync
{
class WorldState;
}

// What a project's mesh store reaches around it: the shared state it follows in a
// session or a playing narration, the set of the project the tools work on, and
// the senders of its shared changes. Every answer has a neutral default.
class IMeshStoreHost
{
public:
    virtual ~IMeshStoreHost() = default;
    virtual StateSync::WorldState* GetWorldState() { return nullptr; }
    virtual bool IsSessionConnected() const { return false; }
    // 0 idle, 1 recording, 2 playing, 3 paused.
    virtual int GetNarrationState() const { return 0; }
    virtual bool HasCurrentProject() const { return false; }
    // The mesh set of the project the tools work on; null without one.
    virtual std::shared_ptr<IMeshSetSink> GetCurrentMeshSet() { return nullptr; }
    virtual void ShareTagOpacities(const std::map<std::string, float>& /*opacities*/) {}
    virtual void ShareGlobalOpacity(float /*opacity*/) {}
    virtual void ShareSelectedMesh(const std::string& /*name*/) {}
};
