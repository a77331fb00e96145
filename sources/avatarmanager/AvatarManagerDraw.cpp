#include "avatarmanager/AvatarManager.h"

#include "avatarmanager/AvatarGpu.h"
#include "tqframework/camera/Camera.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>

namespace
{
// One row of the face table: the morph targets of the four morph slots (mouth,
// eyelids, two more) for each morph layout, their weights, and whether the eyes blink.
struct AvatarFace
{
    std::array<int, 4> sevenTargets;
    std::array<int, 4> otherTargets;
    glm::vec4 weights;
    bool blinks;
};

const AvatarFace& FaceOf(Avatar::Emotion emotion)
{
    static const AvatarFace s_happy{{0, 6, 1, 0}, {0, 2, 1, 0}, {2.0f, 0.0f, 0.45f, 0.0f}, true};
    static const AvatarFace s_sad{{0, 6, 5, 2}, {0, 2, 30, 40}, {2.0f, 0.0f, 0.5f, 0.5f}, true};
    static const AvatarFace s_angry{{0, 5, 3, 4}, {0, 30, 41, 42}, {2.0f, 0.75f, 0.5f, 0.5f}, false};
    static const AvatarFace s_inactive{{0, 6, 0, 0}, {0, 2, 0, 0}, {2.0f, 1.0f, 0.0f, 0.0f}, false};
    static const AvatarFace s_neutral{{0, 6, 0, 0}, {0, 2, 0, 0}, {2.0f, 0.0f, 0.0f, 0.0f}, true};
    switch (emotion)
    {
    case Avatar::Happy:
    case Avatar::Party:
        return s_happy;
    case Avatar::Sad:
        return s_sad;
    case Avatar::Angry:
        return s_angry;
    case Avatar::Inactive:
        return s_inactive;
    default:
        return s_neutral;
    }
}
} // namespace

void AvatarManager::Draw(const TQ::Camera* camera, int slot, const glm::mat4& headTransform, float mouthOpen,
                         Avatar::Emotion emotion)
{
    m_currentSlot = slot;
    m_headTransform = headTransform;
    m_mouthOpenness = std::clamp(mouthOpen * 2.0f, 0.0f, 1.0f);

    const std::string& key = slot < 0 ? std::string(kLocalKey) : GetUserModelName(slot);
    const auto found = key.empty() ? m_models.end() : m_models.find(key);
    if (found == m_models.end())
        return;
    const tinygltf::Model& model = *found->second;

    const AvatarFace& face = FaceOf(emotion);
    m_morphTargetIndices =
        AvatarGpu::GetMorphLayout(model) == AvatarGpu::kSevenTargetLayout ? face.sevenTargets : face.otherTargets;
    m_morphWeights = face.weights;
    if (face.blinks)
    {
        const auto timer = m_blinkTimers.find(slot);
        if (timer == m_blinkTimers.end())
            m_blinkTimers[slot] = RandomBlinkDelay();
        else
            m_morphWeights.y = 1.0f - std::min(std::fabs(1.0f - 5.0f * timer->second), 1.0f);
    }

    if (!m_gpu)
        return;
    AvatarGpu::DrawState state;
    if (camera)
    {
        state.viewProjection = camera->GetProjection() * camera->GetView();
        state.eyePosition = camera->GetPosition();
    }
    state.headTransform = m_headTransform;
    state.mouthOpenness = m_mouthOpenness;
    state.morphTargetIndices = m_morphTargetIndices;
    state.morphWeights = m_morphWeights;
    m_gpu->Draw(key, model, state);
}
