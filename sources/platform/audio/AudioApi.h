#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What the engine uses of the OpenAL library: playback devices and their contexts,
// one capture device, streaming sources fed with queued buffers, and the listener.
// Every call is the one library call of the same name, with the voice format fixed
// where the library takes a format (16-bit signed mono). Three kinds stand behind it:
// the library itself, one without devices for unattended runs, and a scripted one
// for tests.
class AudioApi
{
public:
    // An open playback or capture device, and a playback context; null when none.
    using Device = void*;
    using Context = void*;
    // A source or buffer name of the current context; 0 is no name.
    using Name = uint32_t;

    // The texts alcGetString gives: the device lists are runs of NUL-terminated names
    // ended by an empty name; on a device, the device's own name.
    enum class DeviceText
    {
        CaptureDevices,
        AllDevices,
        DefaultCaptureDevice,
        DefaultAllDevices,
    };
    enum class SourceFloat
    {
        Gain,
        MaxGain,
        RolloffFactor,
    };
    enum class SourceVector
    {
        Position,
        Direction,
    };

    virtual ~AudioApi() = default;

    // Playback: a null name opens the default device.
    virtual Device OpenDevice(const char* name) = 0;
    virtual void CloseDevice(Device device) = 0;
    // A context without attributes.
    virtual Context CreateContext(Device device) = 0;
    virtual void DestroyContext(Context context) = 0;
    virtual void MakeContextCurrent(Context context) = 0;
    virtual Context GetCurrentContext() = 0;
    virtual void ProcessContext(Context context) = 0;
    virtual Device GetContextsDevice(Context context) = 0;
    // The library's text, or null when it has none.
    virtual const char* GetString(Device device, DeviceText which) = 0;

    // Capture of 16-bit mono samples into a ring of bufferSamples.
    virtual Device CaptureOpenDevice(const char* name, uint32_t frequency, int bufferSamples) = 0;
    virtual void CaptureCloseDevice(Device device) = 0;
    virtual void CaptureStart(Device device) = 0;
    // Samples waiting in the ring.
    virtual int GetCaptureSamples(Device device) = 0;
    virtual void CaptureSamples(Device device, int16_t* samples, int count) = 0;

    // Sources and buffers of the current context.
    virtual Name GenSource() = 0;
    virtual Name GenBuffer() = 0;
    virtual void SetSourceFloat(Name source, SourceFloat which, float value) = 0;
    virtual float GetSourceFloat(Name source, SourceFloat which) = 0;
    virtual void SetSourceVector(Name source, SourceVector which, float x, float y, float z) = 0;
    // Fills the buffer with 16-bit mono samples at the frequency.
    virtual void BufferData(Name buffer, const void* samples, size_t bytes, int frequency) = 0;
    virtual void QueueBuffer(Name source, Name buffer) = 0;
    // Takes count processed buffers off the source, in the order the library returns them.
    virtual std::vector<Name> UnqueueBuffers(Name source, int count) = 0;
    virtual bool IsPlaying(Name source) = 0;
    virtual void Play(Name source) = 0;
    // Clears the error state, then asks for the processed buffers; false when that
    // query raised an error.
    virtual bool GetBuffersProcessed(Name source, int& count) = 0;

    // The listener of the current context.
    virtual void SetListenerPosition(float x, float y, float z) = 0;
    // At x, y, z, then up x, y, z.
    virtual void SetListenerOrientation(const float atAndUp[6]) = 0;
};

// The OpenAL library the engine is linked with.
std::shared_ptr<AudioApi> CreateOpenALAudioApi();
// No device at all, and no sound library touched.
std::shared_ptr<AudioApi> CreateSilentAudioApi();
