#pragma once

#include "narration/player/NarrationPlayer.h"
#include "projects/IProjectManager.h"

// The project's narration slot: an opened project hands its database to the
// narration player, which keeps the last one for the host.
class NarrationSlot : public IProjectManager
{
public:
    explicit NarrationSlot(NarrationPlayer* player) : m_player(player) {}

    void InjectDB(ProjectIO::DBAccessor& db) override
    {
        if (m_player)
            m_player->InjectDB(db);
    }
    void Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/) override {}

private:
    NarrationPlayer* m_player;
};
