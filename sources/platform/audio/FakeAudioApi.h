#pragma once

#include "platform/audio/AudioApi.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A scripted OpenAL for tests. The device lists, the devices that refuse to open
// and the samples waiting on the capture device are set by the test; every source
// keeps its gains, position and direction and every block queued on it, and counts
// what is still open, so a test sees what reached the speakers and what leaked.
class FakeAudioApi final : public AudioApi
{
public:
    struct Source
    {
        Context context = nullptr;
        float gain = 1.0f;
        float maxGain = 1.0f;
        float rolloff = 1.0f;
        std::array<float, 3> position{};
        std::array<float, 3> direction{};
        // Buffers on the source, oldest first, and how many of them have been played.
        std::deque<Name> queue;
        int processed = 0;
        bool playing = false;
        int playCalls = 0;
        // Every block queued, in order.
        std::vector<std::vector<int16_t>> blocks;
    };

    // What the lists name; the first of each is the default device.
    std::vector<std::string> outputDevices{"Fake Speakers", "Fake Headphones"};
    std::vector<std::string> captureDevices{"Fake Microphone", "Fake Headset Microphone"};
    // Names whose open fails.
    std::vector<std::string> refused;
    // With true the default playback device does not open.
    bool defaultPlaybackFails = false;
    // With false the library gives no text at all (no lists, no default names).
    bool hasTexts = true;
    // With true the processed-buffer query raises an error.
    bool failProcessedQuery = false;

    // What the code did.
    std::map<Name, Source> sources;
    std::map<Name, int> bufferFrequencies;
    int sourceCalls = 0;
    int openDevices = 0;
    int openCaptureDevices = 0;
    int liveContexts = 0;
    std::array<float, 3> listenerPosition{};
    std::array<float, 6> listenerOrientation{};

    FakeAudioApi();
    ~FakeAudioApi() override;

    // Samples arriving at the open capture device (dropped without one).
    void Capture(const std::vector<int16_t>& samples);
    // The open capture device's name, empty without one; whether it was started.
    std::string CaptureDeviceName() const;
    bool IsCapturing() const;
    // The name of the device of the current context, empty without one.
    std::string CurrentOutputName() const;
    // Marks every buffer queued on the source as played.
    void PlayOut(Name source);
    // The sources made in the current context, in the order they were made.
    std::vector<Name> CurrentSources() const;

    Device OpenDevice(const char* name) override;
    void CloseDevice(Device device) override;
    Context CreateContext(Device device) override;
    void DestroyContext(Context context) override;
    void MakeContextCurrent(Context context) override;
    Context GetCurrentContext() override { return m_current; }
    void ProcessContext(Context context) override;
    Device GetContextsDevice(Context context) override;
    const char* GetString(Device device, DeviceText which) override;

    Device CaptureOpenDevice(const char* name, uint32_t frequency, int bufferSamples) override;
    void CaptureCloseDevice(Device device) override;
    void CaptureStart(Device device) override;
    int GetCaptureSamples(Device device) override;
    void CaptureSamples(Device device, int16_t* samples, int count) override;

    Name GenSource() override;
    Name GenBuffer() override;
    void SetSourceFloat(Name source, SourceFloat which, float value) override;
    float GetSourceFloat(Name source, SourceFloat which) override;
    void SetSourceVector(Name source, SourceVector which, float x, float y, float z) override;
    void BufferData(Name buffer, const void* samples, size_t bytes, int frequency) override;
    void QueueBuffer(Name source, Name buffer) override;
    std::vector<Name> UnqueueBuffers(Name source, int count) override;
    bool IsPlaying(Name source) override;
    void Play(Name source) override;
    bool GetBuffersProcessed(Name source, int& count) override;

    void SetListenerPosition(float x, float y, float z) override;
    void SetListenerOrientation(const float atAndUp[6]) override;

private:
    struct FakeDevice
    {
        std::string name;
        bool capture = false;
        bool started = false;
        std::deque<int16_t> ring;
    };
    struct FakeContext
    {
        FakeDevice* device = nullptr;
    };

    bool Refuses(const std::string& name) const;
    Source* Find(Name source);

    std::vector<std::unique_ptr<FakeDevice>> m_devices;
    std::vector<std::unique_ptr<FakeContext>> m_contexts;
    Context m_current = nullptr;
    Name m_nextName = 1;
    std::map<Name, std::vector<int16_t>> m_bufferData;
    std::string m_text;
};
