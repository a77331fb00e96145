#pragma once

#include "zvapplication/ParticipantHeads.h"

#include <vector>

class Core;

// The participants' drawing as the application answers it: voices from the audio
// scene, textures from the texture manager, avatar models and mirror-mode seats from
// the avatars. The models themselves are drawn in every view of the frame, so the
// host only lists them.
class ParticipantHost : public ParticipantHeads::IHost
{
public:
    // One participant's model as the frame draws it.
    struct AvatarDraw
    {
        int slot = 0;
        glm::mat4 head{1.0f};
        float mouth = 0.0f;
        int expression = 0;
    };

    ParticipantHost(const Core& core, std::vector<AvatarDraw>& avatarDraws)
        : m_core(core), m_avatarDraws(avatarDraws)
    {
    }

    float GetUserAmplitude(int slot) const override;
    bool HasUserAvatar(int slot) const override;
    void DrawAvatar(int slot, const glm::mat4& head, float mouth, int expression) override
    {
        m_avatarDraws.push_back({slot, head, mouth, expression});
    }
    glm::mat4 ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const override;
    TQ::TexturePtr GetTexture(const char* name) const override;

private:
    const Core& m_core;
    std::vector<AvatarDraw>& m_avatarDraws;
};
