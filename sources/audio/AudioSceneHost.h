#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

class IAudioRecorderInput;

namespace StateSync
{
class WorldState;
}

// What the audio scene reads and feeds each frame: the narration player, the
// session and its shared state, the studio camera, video capture, the MP3 recorder
// and the tracked head. Core answers for the application; tests script it.
class IAudioSceneHost
{
public:
    // The narration player's states.
    static constexpr int kNarrationRecording = 1;
    static constexpr int kNarrationPlaying = 2;
    static constexpr int kNarrationPaused = 3;
    // The session client's state while joined.
    static constexpr int kClientConnected = 2;

    virtual ~IAudioSceneHost() = default;

    // The narration player: its state, whether it re-dubs a narration's voice, and
    // the block it takes for that.
    virtual int GetNarrationState() const = 0;
    virtual bool GetIsRedubbingAudio() const = 0;
    virtual void UpdateNarrationAudio(const char* bytes, size_t byteCount, double time) = 0;

    // The session client: its state, whether a session (or its recording) runs, the
    // occupied slots, the own slot, and the voice sender.
    virtual int GetClientState() const = 0;
    virtual bool IsClientActive() const = 0;
    virtual uint32_t GetClientSlots() const = 0;
    virtual int GetUserId() const = 0;
    virtual void SendVoice(const short* samples, size_t byteCount, double time) = 0;
    // The live shared state; null when there is none.
    virtual const StateSync::WorldState* GetWorldState() const = 0;
    // A remote user's head moved to that user's seat at the table (mirror mode).
    virtual glm::mat4 ComputeSeatTransform(const glm::mat4& head, int slot, int ownSlot) const = 0;

    // Whether the studio camera is on.
    virtual bool GetIsDroneEnabled() const = 0;

    // Whether a key-frame video capture runs, and the voice blocks it records.
    virtual bool GetIsKeyFrameCapturing() const = 0;
    virtual void PushCaptureAudio(const char* bytes, int32_t byteCount) = 0;

    // The MP3 recorder; null when there is none.
    virtual IAudioRecorderInput* GetAudioRecorder() const = 0;

    // The tracked head in world coordinates: the listener.
    virtual glm::vec3 GetHeadPosition() const = 0;
};
