#include "core/CoreUserGeometryHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "multiplayer/MultiplayerClient.h"

GeometryRenderer* CoreUserGeometryHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

int CoreUserGeometryHost::GetClientState() const
{
    return CoreSharedAnswers(m_core).GetClientState();
}

int CoreUserGeometryHost::GetClientUserId() const
{
    return CoreSharedAnswers(m_core).GetClientUserId();
}

uint32_t CoreUserGeometryHost::GetClientSlots() const
{
    return CoreSharedAnswers(m_core).GetClientSlots();
}

int CoreUserGeometryHost::GetNarrationState() const
{
    return CoreSharedAnswers(m_core).GetNarrationState();
}

const StateSync::WorldState* CoreUserGeometryHost::GetWorldState() const
{
    return m_core.GetWorldState();
}

void CoreUserGeometryHost::UpdateUserGeometry(const std::string& text)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateUserGeometry(text);
}
