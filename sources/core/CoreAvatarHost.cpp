#include "core/CoreAvatarHost.h"

#include "core/Core.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"

int CoreAvatarHost::GetUserId() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetUserId() : -1;
}

uint32_t CoreAvatarHost::GetClientSlots() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetClientSlots() : 0;
}

int CoreAvatarHost::GetNarrationState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetState() : 0;
}

const StateSync::WorldState* CoreAvatarHost::GetWorldState() const
{
    return m_core.GetWorldState();
}
