#include "audio/StreamingAudioSource.h"

#include "configsettings/ConfigManager.h"

#include <algorithm>

StreamingAudioSource::StreamingAudioSource(std::shared_ptr<AudioApi> api) : m_api(std::move(api))
{
    m_source = m_api->GenSource();
    for (int i = 0; i < kBufferCount; ++i)
        m_freeBuffers.push_back(m_api->GenBuffer());
    m_api->SetSourceFloat(m_source, AudioApi::SourceFloat::Gain, kGain);
    m_api->SetSourceFloat(m_source, AudioApi::SourceFloat::MaxGain, kGain);
    m_api->SetSourceFloat(m_source, AudioApi::SourceFloat::RolloffFactor, 0.0f);
}

void StreamingAudioSource::QueueBuffer(const void* samples, size_t byteCount)
{
    if (m_freeBuffers.empty())
        return;
    const AudioApi::Name buffer = m_freeBuffers.front();
    m_freeBuffers.pop_front();
    m_api->BufferData(buffer, samples, byteCount, kSampleRate);
    m_api->QueueBuffer(m_source, buffer);
    if (!m_api->IsPlaying(m_source))
        m_api->Play(m_source);
}

void StreamingAudioSource::ReclaimProcessedBuffers()
{
    int processed = 0;
    if (!m_api->GetBuffersProcessed(m_source, processed) || processed < 1)
        return;
    // Never more than the source holds, whatever the library answers.
    const int queued = kBufferCount - static_cast<int>(m_freeBuffers.size());
    for (AudioApi::Name buffer : m_api->UnqueueBuffers(m_source, std::min(processed, queued)))
        m_freeBuffers.push_back(buffer);
}

void StreamingAudioSource::SetPosition(const glm::vec3& position)
{
    const glm::vec3 placed = ConfigManager::GetBoolVariable("useSpatialAudio") ? position : glm::vec3(0.0f);
    m_api->SetSourceVector(m_source, AudioApi::SourceVector::Position, placed.x, placed.y, placed.z);
}

void StreamingAudioSource::SetDirection(const glm::vec3& direction)
{
    m_api->SetSourceVector(m_source, AudioApi::SourceVector::Direction, direction.x, direction.y, direction.z);
}

float StreamingAudioSource::GetGain() const
{
    return m_api->GetSourceFloat(m_source, AudioApi::SourceFloat::Gain);
}

void StreamingAudioSource::SetGain(float gain)
{
    m_api->SetSourceFloat(m_source, AudioApi::SourceFloat::Gain, gain);
}
