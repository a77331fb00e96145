#include "audio/AudioScene.h"

#include "audio/AudioRecorderInput.h"
#include "audio/AudioSceneHost.h"
#include "audio/AudioTone.h"
#include "configsettings/ConfigManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/XorScramble.h"

#include <glm/geometric.hpp>

#include <cstdlib>
#include <cstring>

static_assert(sizeof(AudioScene::AudioBuffer) == sizeof(StateSync::UserAudioSlot));
static_assert(offsetof(AudioScene::AudioBuffer, timestamp) == offsetof(StateSync::UserAudioSlot, time));

std::string AudioScene::s_audioEncryptionKey;

namespace
{
// A voice this close to the listener's head is put at the head, so it is not panned.
constexpr float kSameHeadDistance = 0.1f;

bool IsSlot(int slot)
{
    return slot >= 0 && slot < AudioScene::kSlots;
}

int MeanAbsolute(const int16_t* samples)
{
    int64_t sum = 0;
    for (size_t i = 0; i < AudioScene::kSamples; ++i)
        sum += std::abs(static_cast<int32_t>(samples[i]));
    return static_cast<int>(sum / static_cast<int64_t>(AudioScene::kSamples));
}

glm::vec3 Position(const glm::mat4& transform)
{
    return glm::vec3(transform[3]);
}

// Column 2 of a head transform is the head's backward axis.
glm::vec3 Facing(const glm::mat4& transform)
{
    return -glm::vec3(transform[2]);
}
} // namespace

// What every slot of one frame is played against.
struct AudioScene::SlotFrame
{
    bool narrationPlaying = false;
    bool studio = false;
    bool connected = false;
    bool mirror = false;
    bool keyFrameCapturing = false;
    uint32_t slots = 0;
    uint32_t previous = 0;
    uint32_t changed = 0;
    int own = -1;
    glm::vec3 head{0.0f};
};

AudioScene::AudioScene(IAudioSceneHost& host, std::shared_ptr<AudioApi> api)
    : m_host(host), m_deviceSelector(std::make_shared<AudioDeviceSelector>(std::move(api)))
{
    BuildSources();
    if (AudioApi::Device capture = m_deviceSelector->GetCurrentInputDevice())
        m_deviceSelector->GetApi()->CaptureStart(capture);
}

AudioScene::~AudioScene() = default;

void AudioScene::BuildSources()
{
    m_voiceSources.clear();
    m_toneSource.reset();
    if (!m_deviceSelector->GetCurrentOutputContext())
        return;
    const std::shared_ptr<AudioApi>& api = m_deviceSelector->GetApi();
    for (int slot = 0; slot < kSlots; ++slot)
        m_voiceSources.push_back(std::make_unique<StreamingAudioSource>(api));
    m_toneSource = std::make_unique<StreamingAudioSource>(api);
}

StreamingAudioSource* AudioScene::Voice(int slot) const
{
    return IsSlot(slot) && static_cast<size_t>(slot) < m_voiceSources.size() ? m_voiceSources[slot].get() : nullptr;
}

void AudioScene::Update(float frameTime)
{
    m_clock += frameTime;
    if (m_deviceSelector->GetIsContextDirty())
    {
        // The old sources died with their context; gains set on them are gone too.
        BuildSources();
        m_deviceSelector->SetIsContextDirty(false);
    }

    SlotFrame frame;
    const int narration = m_host.GetNarrationState();
    frame.narrationPlaying =
        narration == IAudioSceneHost::kNarrationPlaying || narration == IAudioSceneHost::kNarrationPaused;
    Capture(frame.narrationPlaying);

    if (m_toneSource)
        m_toneSource->ReclaimProcessedBuffers();

    frame.studio = m_host.GetIsDroneEnabled();
    if (!m_host.IsClientActive() && !frame.narrationPlaying)
    {
        m_lastClientSlots = 0;
        if (!frame.studio)
            return;
    }

    frame.slots = m_host.GetClientSlots();
    // The first frame of a session sees no change.
    frame.previous = m_lastClientSlots != 0 ? m_lastClientSlots : frame.slots;
    frame.changed = frame.slots ^ frame.previous;
    m_lastClientSlots = frame.slots;

    if (m_host.GetIsRedubbingAudio())
        return;

    frame.own = m_host.GetUserId();
    frame.connected = m_host.GetClientState() == IAudioSceneHost::kClientConnected;
    frame.mirror = IsMirrorModeEnabled();
    frame.keyFrameCapturing = m_host.GetIsKeyFrameCapturing();
    frame.head = m_host.GetHeadPosition();

    for (int slot = 0; slot < kSlots; ++slot)
    {
        const uint32_t bit = 1u << slot;
        const bool absent = !frame.narrationPlaying && (frame.slots & bit) == 0;
        // During local narration playback only slot 0, the narrator, is heard.
        const bool muted = !frame.connected && frame.narrationPlaying && slot != 0;
        if (absent)
        {
            if (frame.changed & bit)
                SoundTone(1, HeadTransform(slot));
        }
        else if (slot != frame.own && !muted)
        {
            PlaySlot(frame, slot, true);
            continue;
        }
        // The studio camera animates every avatar's mouth, heard or not.
        if (frame.studio)
            PlaySlot(frame, slot, false);
    }
}

void AudioScene::Capture(bool narrationPlaying)
{
    AudioApi::Device device = m_deviceSelector->GetCurrentInputDevice();
    if (!device)
    {
        m_captureAmplitude = 0;
        return;
    }
    AudioApi& api = *m_deviceSelector->GetApi();
    // Only more than a whole block: a frame never waits for the microphone.
    if (api.GetCaptureSamples(device) <= static_cast<int>(kSamples))
        return;

    const bool recordingNarration = m_host.GetNarrationState() == IAudioSceneHost::kNarrationRecording;
    const bool connected = m_host.GetClientState() == IAudioSceneHost::kClientConnected;
    const bool studio = m_host.GetIsDroneEnabled();

    api.CaptureSamples(device, m_captureBuffer.buffer, static_cast<int>(kSamples));
    m_captureAmplitude = MeanAbsolute(m_captureBuffer.buffer);
    m_captureBuffer.timestamp = m_clock;
    const char* bytes = reinterpret_cast<const char*>(m_captureBuffer.buffer);

    if (connected || recordingNarration || studio)
        m_host.SendVoice(m_captureBuffer.buffer, kBlockBytes, m_clock);
    else if (narrationPlaying && m_host.GetIsRedubbingAudio())
        m_host.UpdateNarrationAudio(bytes, kBlockBytes, m_clock);

    IAudioRecorderInput* recorder = m_host.GetAudioRecorder();
    if (recorder && recorder->GetState() == IAudioRecorderInput::kRecording)
        recorder->EncodeSamples(bytes, kBlockBytes);
}

void AudioScene::PlaySlot(const SlotFrame& frame, int slot, bool audible)
{
    StreamingAudioSource* voice = Voice(slot);
    if (voice)
        voice->ReclaimProcessedBuffers();

    glm::mat4 head = HeadTransform(slot);
    if (frame.mirror)
        head = m_host.ComputeSeatTransform(head, slot, frame.own);
    if (voice)
    {
        voice->SetPosition(Position(head));
        voice->SetDirection(Facing(head));
        if (glm::distance(frame.head, Position(head)) < kSameHeadDistance)
            voice->SetPosition(frame.head);
    }

    AudioBuffer block;
    if (ReadSharedBlock(slot, block) && block.timestamp != m_lastTimestamps[slot])
    {
        // Slot 0 carries the local or recorded voice, which is kept unscrambled.
        if (slot != 0)
            XorScramble(block.buffer, kBlockBytes, m_voiceKey.c_str());
        const int32_t shared = SharedMean(slot);
        m_userAmplitudes[slot] = shared != 0 ? shared : MeanAbsolute(block.buffer);
        if (audible)
        {
            m_lastTimestamps[slot] = block.timestamp;
            // A running video capture records the voices it does not play.
            if (!frame.keyFrameCapturing && voice)
                voice->QueueBuffer(block.buffer, kBlockBytes);
            m_host.PushCaptureAudio(reinterpret_cast<const char*>(block.buffer), static_cast<int32_t>(kBlockBytes));
        }
    }

    const uint32_t bit = 1u << slot;
    if ((frame.changed & bit) && (frame.previous & bit) == 0)
        SoundTone(0, head);
}

void AudioScene::SoundTone(int kind, const glm::mat4& head)
{
    if (!m_toneSource)
        return;
    m_toneSource->SetPosition(Position(head));
    m_toneSource->SetDirection(Facing(head));
    QueueTone(kind);
}

void AudioScene::QueueTone(int kind)
{
    if (!m_toneSource)
        return;
    AudioToneSamples samples;
    SynthesiseTone(kind, samples);
    m_toneSource->QueueBuffer(samples.data(), sizeof(samples));
}

void AudioScene::SetListenerPosition(const glm::vec3& position)
{
    if (!m_deviceSelector->GetCurrentOutputContext())
        return;
    const glm::vec3 placed = ConfigManager::GetBoolVariable("useSpatialAudio") ? position : glm::vec3(0.0f);
    m_deviceSelector->GetApi()->SetListenerPosition(placed.x, placed.y, placed.z);
}

void AudioScene::SetListenerOrientation(const glm::vec3& at, const glm::vec3& up)
{
    if (!m_deviceSelector->GetCurrentOutputContext())
        return;
    float atAndUp[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    if (!ConfigManager::GetBoolVariable("useSpatialAudio"))
        std::fill(std::begin(atAndUp), std::end(atAndUp), 0.0f);
    m_deviceSelector->GetApi()->SetListenerOrientation(atAndUp);
}

float AudioScene::GetUserGain(int slot) const
{
    const StreamingAudioSource* voice = Voice(slot);
    return voice ? voice->GetGain() : 0.0f;
}

void AudioScene::SetUserGain(int slot, float gain)
{
    if (StreamingAudioSource* voice = Voice(slot))
        voice->SetGain(gain);
}

int AudioScene::GetUserAmplitude(int slot) const
{
    return IsSlot(slot) ? m_userAmplitudes[slot] : 0;
}

glm::mat4 AudioScene::HeadTransform(int slot) const
{
    glm::mat4 head(0.0f);
    const StateSync::WorldState* state = m_host.GetWorldState();
    if (!state || !IsSlot(slot) || state->m_globalState.GetSize() < sizeof(StateSync::GlobalState))
        return head;
    const size_t offset = offsetof(StateSync::GlobalState, headTransforms) + slot * sizeof(head);
    std::memcpy(&head[0][0], state->GetGlobalBytes() + offset, sizeof(head));
    return head;
}

int32_t AudioScene::SharedMean(int slot) const
{
    int32_t mean = 0;
    const StateSync::WorldState* state = m_host.GetWorldState();
    if (!state || !IsSlot(slot) || state->m_globalState.GetSize() < sizeof(StateSync::GlobalState))
        return mean;
    const size_t offset = offsetof(StateSync::GlobalState, userAudioMeans) + slot * sizeof(mean);
    std::memcpy(&mean, state->GetGlobalBytes() + offset, sizeof(mean));
    return mean;
}

bool AudioScene::IsMirrorModeEnabled() const
{
    const StateSync::WorldState* state = m_host.GetWorldState();
    return state && state->m_globalState.GetSize() >= sizeof(StateSync::GlobalState) &&
           state->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] != 0;
}

bool AudioScene::ReadSharedBlock(int slot, AudioBuffer& block) const
{
    const StateSync::WorldState* state = m_host.GetWorldState();
    const size_t end = (static_cast<size_t>(slot) + 1) * sizeof(AudioBuffer);
    if (!state || !IsSlot(slot) || state->m_userAudio.GetSize() < end)
        return false;
    std::memcpy(&block, state->m_userAudio.GetPointerConst() + slot * sizeof(AudioBuffer), sizeof(AudioBuffer));
    return true;
}
