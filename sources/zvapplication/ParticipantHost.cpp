#include "zvapplication/ParticipantHost.h"

#include "audio/AudioScene.h"
#include "core/Core.h"
#include "tqframework/tqtexture/TextureManager.h"

float ParticipantHost::GetUserAmplitude(int slot) const
{
    const AudioScene* audio = m_core.GetAudioScene();
    return audio ? float(audio->GetUserAmplitude(slot)) : 0.0f;
}

TQ::TexturePtr ParticipantHost::GetTexture(const char* name) const
{
    return TextureManager::GetInstance().GetTexture(name, false);
}
