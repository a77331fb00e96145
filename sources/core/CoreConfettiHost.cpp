#include "core/CoreConfettiHost.h"

#include "core/Core.h"
#include "narration/player/NarrationPlayer.h"

GeometryRenderer* CoreConfettiHost::GetGeometryRenderer()
{
    return m_core.GetGeometryRenderer();
}

const TQ::VRWorldTransform* CoreConfettiHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

const StateSync::WorldState* CoreConfettiHost::GetWorldState() const
{
    return m_core.GetWorldState();
}

bool CoreConfettiHost::IsNarrationPlaying() const
{
    return m_shared.GetNarrationState() == NarrationPlayer::Playing;
}
