#pragma once

#include "foundation/oniontrackingmanager/IOnionTrackingHost.h"
#include "projects/IProjectManager.h"

#include <memory>

class IProjectHost;

// The tracking store as one of the project's managers: it loads when the project's
// database opens, updates every frame of a volume project, and reaches the world
// state and the session through the project's host.
class OnionTrackingSlot final : public IProjectManager, public IOnionTrackingHost
{
public:
    OnionTrackingSlot(std::shared_ptr<OnionTrackingManager> store, IProjectHost* host);
    // Leaves the store without a host.
    ~OnionTrackingSlot() override;
    OnionTrackingSlot(const OnionTrackingSlot&) = delete;
    OnionTrackingSlot& operator=(const OnionTrackingSlot&) = delete;

    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;

    StateSync::WorldState* GetWorldState() override;
    bool IsClientActive() const override;
    bool IsNarrationPlaying() const override;
    void PublishSeries(const std::string& hash, const OnionTrackingManager& store) override;

private:
    std::shared_ptr<OnionTrackingManager> m_store;
    IProjectHost* m_host;
};
