#pragma once

#include "audio/AudioDeviceSelector.h"
#include "audio/StreamingAudioSource.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IAudioSceneHost;

// The voices of a session in the room. Every frame it takes one block of microphone
// samples and hands it to the session, a narration re-dub and the MP3 recorder, and
// plays the other users' blocks from the shared state, each from a source at that
// user's head; it sounds a rising tone where a user joins and a falling one where a
// user leaves, and measures how loud each voice is. Frame thread only.
class AudioScene
{
public:
    static constexpr size_t kSamples = 1354;
    static constexpr size_t kBlockBytes = kSamples * sizeof(int16_t);
    static constexpr int kSlots = 32;

    // One voice block and the sender's clock when it was captured: the layout of a
    // slot of the shared state's voice record (2708 + 4 + 8 bytes, no padding).
    struct AudioBuffer
    {
        int16_t buffer[kSamples] = {};
        uint8_t unused[4] = {};
        double timestamp = 0.0;
    };

    // The host interface's own copy of the voice key text: Core fills it from the
    // setting, and writing it changes nothing the engine uses.
    static std::string s_audioEncryptionKey;

    // With OpenAL when api is null. Starts capturing when a capture device opened.
    AudioScene(IAudioSceneHost& host, std::shared_ptr<AudioApi> api = nullptr);
    ~AudioScene();
    AudioScene(const AudioScene&) = delete;
    AudioScene& operator=(const AudioScene&) = delete;

    // The key that peers' voice blocks are unscrambled with; the client's key.
    void SetVoiceKey(const std::string& key) { m_voiceKey = key; }

    void Update(float frameTime);
    // Kind 0: the joined tone; any other kind: the left tone.
    void QueueTone(int kind);
    // The settings menu's form: true is the left tone.
    void QueueTone(bool left) { QueueTone(left ? 1 : 0); }
    void SetListenerPosition(const glm::vec3& position);
    void SetListenerOrientation(const glm::vec3& at, const glm::vec3& up);

    // Slots outside 0..31 are ignored: no effect, or 0.
    float GetUserGain(int slot) const;
    void SetUserGain(int slot, float gain);
    int GetUserAmplitude(int slot) const;
    int GetCaptureAmplitude() const { return m_captureAmplitude; }
    int GetMicrophoneLevel() const { return GetCaptureAmplitude(); }
    AudioDeviceSelector* GetDeviceSelector() const { return m_deviceSelector.get(); }

    const AudioBuffer& GetCaptureBuffer() const { return m_captureBuffer; }

private:
    struct SlotFrame;

    void BuildSources();
    void Capture(bool narrationPlaying);
    void PlaySlot(const SlotFrame& frame, int slot, bool audible);
    void SoundTone(int kind, const glm::mat4& head);
    StreamingAudioSource* Voice(int slot) const;
    glm::mat4 HeadTransform(int slot) const;
    int32_t SharedMean(int slot) const;
    bool IsMirrorModeEnabled() const;
    bool ReadSharedBlock(int slot, AudioBuffer& block) const;

    IAudioSceneHost& m_host;
    double m_clock = 0.0;
    std::shared_ptr<AudioDeviceSelector> m_deviceSelector;
    AudioBuffer m_captureBuffer;
    // Empty, and the tone source null, while there is no playback context.
    std::vector<std::unique_ptr<StreamingAudioSource>> m_voiceSources;
    std::unique_ptr<StreamingAudioSource> m_toneSource;
    std::array<int, kSlots> m_userAmplitudes{};
    std::array<double, kSlots> m_lastTimestamps{};
    int m_captureAmplitude = 0;
    uint32_t m_lastClientSlots = 0;
    std::string m_voiceKey;
};
