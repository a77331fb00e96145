#include "platform/audio/AudioApi.h"

namespace
{
// No device opens: the scene built on it plays and records nothing, and the sound
// libraries are never loaded.
class SilentAudioApi final : public AudioApi
{
public:
    Device OpenDevice(const char*) override { return nullptr; }
    void CloseDevice(Device) override {}
    Context CreateContext(Device) override { return nullptr; }
    void DestroyContext(Context) override {}
    void MakeContextCurrent(Context) override {}
    Context GetCurrentContext() override { return nullptr; }
    void ProcessContext(Context) override {}
    Device GetContextsDevice(Context) override { return nullptr; }
    // An empty list: a run of names ended by an empty one.
    const char* GetString(Device, DeviceText) override { return "\0"; }

    Device CaptureOpenDevice(const char*, uint32_t, int) override { return nullptr; }
    void CaptureCloseDevice(Device) override {}
    void CaptureStart(Device) override {}
    int GetCaptureSamples(Device) override { return 0; }
    void CaptureSamples(Device, int16_t*, int) override {}

    Name GenSource() override { return 0; }
    Name GenBuffer() override { return 0; }
    void SetSourceFloat(Name, SourceFloat, float) override {}
    float GetSourceFloat(Name, SourceFloat) override { return 0.0f; }
    void SetSourceVector(Name, SourceVector, float, float, float) override {}
    void BufferData(Name, const void*, size_t, int) override {}
    void QueueBuffer(Name, Name) override {}
    std::vector<Name> UnqueueBuffers(Name, int) override { return {}; }
    bool IsPlaying(Name) override { return false; }
    void Play(Name) override {}
    bool GetBuffersProcessed(Name, int& count) override
    {
        count = 0;
        return true;
    }
    void SetListenerPosition(float, float, float) override {}
    void SetListenerOrientation(const float[6]) override {}
};
} // namespace

std::shared_ptr<AudioApi> CreateSilentAudioApi()
{
    return std::make_shared<SilentAudioApi>();
}
