#pragma once

// An audio scene on the scripted OpenAL, with the narration player, the session,
// the studio camera, video capture and the recorder played by the test.

#include "audio/AudioRecorderInput.h"
#include "audio/AudioScene.h"
#include "audio/AudioSceneHost.h"
#include "configsettings/ConfigManager.h"
#include "platform/audio/FakeAudioApi.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/XorScramble.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace AudioTest
{
constexpr const char* kVoiceKey = "0123456789abcdefghijABCDEFGHIJ!?";

// A block whose samples all have the value.
inline std::vector<int16_t> Block(int16_t value, size_t count = AudioScene::kSamples)
{
    return std::vector<int16_t>(count, value);
}

struct Handoff
{
    std::vector<int16_t> samples;
    size_t bytes = 0;
    double time = 0.0;
};

class FakeRecorder : public IAudioRecorderInput
{
public:
    int GetState() const override { return state; }
    void EncodeSamples(const char* samples, size_t byteCount) override
    {
        blocks.emplace_back(reinterpret_cast<const int16_t*>(samples),
                            reinterpret_cast<const int16_t*>(samples + byteCount));
    }
    int state = kIdle;
    std::vector<std::vector<int16_t>> blocks;
};

class FakeHost : public IAudioSceneHost
{
public:
    int GetNarrationState() const override { return narrationState; }
    bool GetIsRedubbingAudio() const override { return redubbing; }
    void UpdateNarrationAudio(const char* bytes, size_t byteCount, double time) override
    {
        const auto* samples = reinterpret_cast<const int16_t*>(bytes);
        narrationBlocks.push_back({{samples, samples + byteCount / 2}, byteCount, time});
    }
    int GetClientState() const override { return clientState; }
    bool IsClientActive() const override { return clientState == 2 || clientState == 3; }
    uint32_t GetClientSlots() const override { return slots; }
    int GetUserId() const override { return userId; }
    void SendVoice(const short* samples, size_t byteCount, double time) override
    {
        sentVoice.push_back({{samples, samples + byteCount / 2}, byteCount, time});
    }
    const StateSync::WorldState* GetWorldState() const override { return &world; }
    glm::mat4 ComputeSeatTransform(const glm::mat4& head, int, int) const override
    {
        return glm::translate(glm::mat4(1.0f), seatOffset) * head;
    }
    bool GetIsDroneEnabled() const override { return drone; }
    bool GetIsKeyFrameCapturing() const override { return keyFrameCapturing; }
    void PushCaptureAudio(const char* bytes, int32_t byteCount) override
    {
        const auto* samples = reinterpret_cast<const int16_t*>(bytes);
        capturedAudio.emplace_back(samples, samples + byteCount / 2);
    }
    IAudioRecorderInput* GetAudioRecorder() const override { return recorder.get(); }
    glm::vec3 GetHeadPosition() const override { return head; }

    int narrationState = 0;
    bool redubbing = false;
    int clientState = 0;
    uint32_t slots = 0;
    int userId = -1;
    bool drone = false;
    bool keyFrameCapturing = false;
    glm::vec3 head{0.0f};
    glm::vec3 seatOffset{0.0f};
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    StateSync::WorldState world;

    std::vector<Handoff> sentVoice;
    std::vector<Handoff> narrationBlocks;
    std::vector<std::vector<int16_t>> capturedAudio;
};

// Settings as a fresh installation has them, with spatial audio on.
inline void DefaultAudioSettings()
{
    ConfigManager::SetBoolVariable("useSpatialAudio", true);
    ConfigManager::SetStringVariable("defaultAudioInput", "");
    ConfigManager::SetStringVariable("defaultAudioOutput", "");
}

struct Rig
{
    explicit Rig(std::shared_ptr<FakeAudioApi> fake = std::make_shared<FakeAudioApi>()) : api(std::move(fake))
    {
        scene = std::make_unique<AudioScene>(host, api);
        scene->SetVoiceKey(kVoiceKey);
    }

    // Joined at the own slot with the others given as occupied.
    void Join(int own, uint32_t others)
    {
        host.clientState = 2;
        host.userId = own;
        host.slots = others | (1u << own);
    }

    // A slot's head: at the position, looking along -z (backward axis +z).
    void PlaceHead(int slot, const glm::vec3& position)
    {
        const glm::mat4 head = glm::translate(glm::mat4(1.0f), position);
        std::memcpy(host.world.GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) + slot * 64, &head,
                    sizeof(head));
    }

    // A peer's block as the session stores it: scrambled, except slot 0's.
    void Speak(int slot, int16_t value, double time)
    {
        AudioScene::AudioBuffer block;
        for (int16_t& sample : block.buffer)
            sample = value;
        if (slot != 0)
            XorScramble(block.buffer, AudioScene::kBlockBytes, kVoiceKey);
        block.timestamp = time;
        std::memcpy(host.world.GetUserAudioBytes() + slot * sizeof(block), &block, sizeof(block));
    }

    void SetSharedMean(int slot, int32_t mean)
    {
        std::memcpy(host.world.GetGlobalBytes() + offsetof(StateSync::GlobalState, userAudioMeans) + slot * 4, &mean,
                    sizeof(mean));
    }

    void SetMirrorMode(bool on)
    {
        host.world.GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] = on ? 1 : 0;
    }

    // The voice sources and the tone source, in the order the scene made them.
    FakeAudioApi::Source& VoiceSource(int slot) { return api->sources.at(api->CurrentSources().at(slot)); }
    FakeAudioApi::Source& ToneSource() { return api->sources.at(api->CurrentSources().at(AudioScene::kSlots)); }

    std::shared_ptr<FakeAudioApi> api;
    FakeHost host;
    std::unique_ptr<AudioScene> scene;
};
} // namespace AudioTest
