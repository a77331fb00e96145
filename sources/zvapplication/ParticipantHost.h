#pragma once

#include "zvapplication/ParticipantHeads.h"

class Core;

// The participants' drawing as the application answers it: voices from the audio
// scene and textures from the texture manager. No participant has an avatar model
// until AvatarManager answers HasUserAvatar and draws them; mirror mode keeps each
// head's pose until a seat transform exists.
class ParticipantHost : public ParticipantHeads::IHost
{
public:
    explicit ParticipantHost(const Core& core) : m_core(core) {}

    float GetUserAmplitude(int slot) const override;
    bool HasUserAvatar(int /*slot*/) const override { return false; }
    void DrawAvatar(int /*slot*/, const glm::mat4& /*head*/, float /*mouth*/, int /*expression*/) override {}
    glm::mat4 ComputeSeatTransform(const glm::mat4& head, int /*slot*/, int /*ownSlot*/) const override
    {
        return head;
    }
    TQ::TexturePtr GetTexture(const char* name) const override;

private:
    const Core& m_core;
};
