#pragma once

#include "usergeometrysync/UserGeometryHost.h"

class Core;

// The session around the user geometry sync: Core's renderer, multiplayer client,
// narration player and shared state, read when asked.
class CoreUserGeometryHost : public IUserGeometryHost
{
public:
    explicit CoreUserGeometryHost(const Core& core) : m_core(core) {}

    GeometryRenderer* GetGeometryRenderer() const override;
    int GetClientState() const override;
    int GetClientUserId() const override;
    uint32_t GetClientSlots() const override;
    int GetNarrationState() const override;
    const StateSync::WorldState* GetWorldState() const override;
    void UpdateUserGeometry(const std::string& text) override;

private:
    const Core& m_core;
};
