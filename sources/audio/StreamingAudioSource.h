#pragma once

#include "platform/audio/AudioApi.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <deque>
#include <memory>

// One source of the current context fed by a queue of 8 buffers. A block queued
// while all 8 are on the source is dropped; played buffers come back to the free
// list only when they are reclaimed. Its source and buffers end with the context
// they were made in, not one by one.
class StreamingAudioSource
{
public:
    static constexpr int kBufferCount = 8;
    static constexpr int kSampleRate = 12000;
    // Voices are panned by direction and never attenuated by distance.
    static constexpr float kGain = 10.0f;

    explicit StreamingAudioSource(std::shared_ptr<AudioApi> api);

    // 16-bit mono samples at 12000 Hz; starts the source when it is not playing.
    void QueueBuffer(const void* samples, size_t byteCount);
    void ReclaimProcessedBuffers();
    // At the origin unless the setting "useSpatialAudio" is on.
    void SetPosition(const glm::vec3& position);
    void SetDirection(const glm::vec3& direction);
    float GetGain() const;
    void SetGain(float gain);

    AudioApi::Name GetSource() const { return m_source; }
    size_t GetFreeBufferCount() const { return m_freeBuffers.size(); }

private:
    std::shared_ptr<AudioApi> m_api;
    std::deque<AudioApi::Name> m_freeBuffers;
    AudioApi::Name m_source = 0;
};
