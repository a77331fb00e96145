#include "zvapplication/ParticipantHost.h"

#include "audio/AudioScene.h"
#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarSeats.h"
#include "core/Core.h"
#include "tqframework/tqtexture/TextureManager.h"

float ParticipantHost::GetUserAmplitude(int slot) const
{
    const AudioScene* audio = m_core.GetAudioScene();
    return audio ? float(audio->GetUserAmplitude(slot)) : 0.0f;
}

bool ParticipantHost::HasUserAvatar(int slot) const
{
    const AvatarManager* avatars = m_core.GetAvatarManager();
    return avatars && avatars->HasUserAvatar(slot);
}

glm::mat4 ParticipantHost::ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const
{
    glm::mat4 seat = head;
    ::ComputeSeatTransform(seat, slot, ownSlot, m_core.GetRoom());
    return seat;
}

TQ::TexturePtr ParticipantHost::GetTexture(const char* name) const
{
    return TextureManager::GetInstance().GetTexture(name, false);
}
