#pragma once

#include "audio/AudioSceneHost.h"

class Core;

// What the audio scene reads and feeds, answered from Core's managers when it asks:
// a manager that is not there answers as idle.
class CoreAudioSceneHost : public IAudioSceneHost
{
public:
    explicit CoreAudioSceneHost(Core& core) : m_core(core) {}

    int GetNarrationState() const override;
    bool GetIsRedubbingAudio() const override;
    void UpdateNarrationAudio(const char* bytes, size_t byteCount, double time) override;
    int GetClientState() const override;
    bool IsClientActive() const override;
    uint32_t GetClientSlots() const override;
    int GetUserId() const override;
    void SendVoice(const short* samples, size_t byteCount, double time) override;
    const StateSync::WorldState* GetWorldState() const override;
    glm::mat4 ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const override;
    bool GetIsDroneEnabled() const override;
    bool GetIsKeyFrameCapturing() const override;
    void PushCaptureAudio(const char* bytes, int32_t byteCount) override;
    IAudioRecorderInput* GetAudioRecorder() const override;
    glm::vec3 GetHeadPosition() const override;

private:
    Core& m_core;
};
