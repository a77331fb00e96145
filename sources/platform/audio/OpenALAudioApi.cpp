#include "platform/audio/AudioApi.h"
#include "platform/audio/AudioLibraryMessages.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
ALCdevice* AsDevice(AudioApi::Device device)
{
    return static_cast<ALCdevice*>(device);
}

ALCcontext* AsContext(AudioApi::Context context)
{
    return static_cast<ALCcontext*>(context);
}

ALenum TextToken(AudioApi::DeviceText which)
{
    switch (which)
    {
    case AudioApi::DeviceText::CaptureDevices:
        return ALC_CAPTURE_DEVICE_SPECIFIER;
    case AudioApi::DeviceText::AllDevices:
        return ALC_ALL_DEVICES_SPECIFIER;
    case AudioApi::DeviceText::DefaultCaptureDevice:
        return ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER;
    case AudioApi::DeviceText::DefaultAllDevices:
        return ALC_DEFAULT_ALL_DEVICES_SPECIFIER;
    }
    return ALC_ALL_DEVICES_SPECIFIER;
}

ALenum FloatToken(AudioApi::SourceFloat which)
{
    switch (which)
    {
    case AudioApi::SourceFloat::Gain:
        return AL_GAIN;
    case AudioApi::SourceFloat::MaxGain:
        return AL_MAX_GAIN;
    case AudioApi::SourceFloat::RolloffFactor:
        return AL_ROLLOFF_FACTOR;
    }
    return AL_GAIN;
}

class OpenALAudioApi : public AudioApi
{
public:
    Device OpenDevice(const char* name) override { return alcOpenDevice(name); }
    void CloseDevice(Device device) override { alcCloseDevice(AsDevice(device)); }
    Context CreateContext(Device device) override { return alcCreateContext(AsDevice(device), nullptr); }
    void DestroyContext(Context context) override { alcDestroyContext(AsContext(context)); }
    void MakeContextCurrent(Context context) override { alcMakeContextCurrent(AsContext(context)); }
    Context GetCurrentContext() override { return alcGetCurrentContext(); }
    void ProcessContext(Context context) override { alcProcessContext(AsContext(context)); }
    Device GetContextsDevice(Context context) override { return alcGetContextsDevice(AsContext(context)); }
    const char* GetString(Device device, DeviceText which) override
    {
        return alcGetString(AsDevice(device), TextToken(which));
    }

    Device CaptureOpenDevice(const char* name, uint32_t frequency, int bufferSamples) override
    {
        return alcCaptureOpenDevice(name, frequency, AL_FORMAT_MONO16, bufferSamples);
    }
    void CaptureCloseDevice(Device device) override { alcCaptureCloseDevice(AsDevice(device)); }
    void CaptureStart(Device device) override { alcCaptureStart(AsDevice(device)); }
    int GetCaptureSamples(Device device) override
    {
        ALCint samples = 0;
        alcGetIntegerv(AsDevice(device), ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }
    void CaptureSamples(Device device, int16_t* samples, int count) override
    {
        alcCaptureSamples(AsDevice(device), samples, count);
    }

    Name GenSource() override
    {
        ALuint source = 0;
        alGenSources(1, &source);
        return source;
    }
    Name GenBuffer() override
    {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        return buffer;
    }
    void SetSourceFloat(Name source, SourceFloat which, float value) override
    {
        alSourcef(source, FloatToken(which), value);
    }
    float GetSourceFloat(Name source, SourceFloat which) override
    {
        ALfloat value = 0.0f;
        alGetSourcef(source, FloatToken(which), &value);
        return value;
    }
    void SetSourceVector(Name source, SourceVector which, float x, float y, float z) override
    {
        alSource3f(source, which == SourceVector::Position ? AL_POSITION : AL_DIRECTION, x, y, z);
    }
    void BufferData(Name buffer, const void* samples, size_t bytes, int frequency) override
    {
        alBufferData(buffer, AL_FORMAT_MONO16, samples, static_cast<ALsizei>(bytes), frequency);
    }
    void QueueBuffer(Name source, Name buffer) override
    {
        ALuint name = buffer;
        alSourceQueueBuffers(source, 1, &name);
    }
    std::vector<Name> UnqueueBuffers(Name source, int count) override
    {
        if (count <= 0)
            return {};
        std::vector<ALuint> names(static_cast<size_t>(count), 0);
        alSourceUnqueueBuffers(source, count, names.data());
        return std::vector<Name>(names.begin(), names.end());
    }
    bool IsPlaying(Name source) override
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void Play(Name source) override { alSourcePlay(source); }
    bool GetBuffersProcessed(Name source, int& count) override
    {
        alGetError();
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        count = processed;
        return alGetError() == AL_NO_ERROR;
    }

    void SetListenerPosition(float x, float y, float z) override { alListener3f(AL_POSITION, x, y, z); }
    void SetListenerOrientation(const float atAndUp[6]) override { alListenerfv(AL_ORIENTATION, atAndUp); }
};
} // namespace

std::shared_ptr<AudioApi> CreateOpenALAudioApi()
{
    RouteAudioLibraryMessages();
    return std::make_shared<OpenALAudioApi>();
}
