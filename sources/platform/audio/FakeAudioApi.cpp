#include "platform/audio/FakeAudioApi.h"

#include <algorithm>
#include <cstring>

FakeAudioApi::FakeAudioApi() = default;
FakeAudioApi::~FakeAudioApi() = default;

bool FakeAudioApi::Refuses(const std::string& name) const
{
    return std::find(refused.begin(), refused.end(), name) != refused.end();
}

FakeAudioApi::Source* FakeAudioApi::Find(Name source)
{
    ++sourceCalls;
    auto found = sources.find(source);
    return found == sources.end() ? nullptr : &found->second;
}

void FakeAudioApi::Capture(const std::vector<int16_t>& samples)
{
    for (const auto& device : m_devices)
    {
        if (device->capture)
            device->ring.insert(device->ring.end(), samples.begin(), samples.end());
    }
}

std::string FakeAudioApi::CaptureDeviceName() const
{
    for (const auto& device : m_devices)
    {
        if (device->capture)
            return device->name;
    }
    return {};
}

bool FakeAudioApi::IsCapturing() const
{
    for (const auto& device : m_devices)
    {
        if (device->capture)
            return device->started;
    }
    return false;
}

std::string FakeAudioApi::CurrentOutputName() const
{
    const auto* context = static_cast<const FakeContext*>(m_current);
    return context && context->device ? context->device->name : std::string();
}

void FakeAudioApi::PlayOut(Name source)
{
    auto found = sources.find(source);
    if (found != sources.end())
        found->second.processed = static_cast<int>(found->second.queue.size());
}

std::vector<AudioApi::Name> FakeAudioApi::CurrentSources() const
{
    std::vector<Name> names;
    for (const auto& [name, source] : sources)
    {
        if (source.context == m_current)
            names.push_back(name);
    }
    return names;
}

AudioApi::Device FakeAudioApi::OpenDevice(const char* name)
{
    if (outputDevices.empty() || (!name && defaultPlaybackFails))
        return nullptr;
    const std::string wanted = name ? name : outputDevices.front();
    if (Refuses(wanted) ||
        std::find(outputDevices.begin(), outputDevices.end(), wanted) == outputDevices.end())
        return nullptr;
    m_devices.push_back(std::make_unique<FakeDevice>(FakeDevice{wanted, false, false, {}}));
    ++openDevices;
    return m_devices.back().get();
}

void FakeAudioApi::CloseDevice(Device device)
{
    const auto before = m_devices.size();
    std::erase_if(m_devices, [device](const auto& held) { return held.get() == device && !held->capture; });
    openDevices -= static_cast<int>(before - m_devices.size());
}

AudioApi::Context FakeAudioApi::CreateContext(Device device)
{
    if (!device)
        return nullptr;
    m_contexts.push_back(std::make_unique<FakeContext>(FakeContext{static_cast<FakeDevice*>(device)}));
    ++liveContexts;
    return m_contexts.back().get();
}

void FakeAudioApi::DestroyContext(Context context)
{
    const auto before = m_contexts.size();
    std::erase_if(m_contexts, [context](const auto& held) { return held.get() == context; });
    liveContexts -= static_cast<int>(before - m_contexts.size());
}

void FakeAudioApi::MakeContextCurrent(Context context)
{
    m_current = context;
}

void FakeAudioApi::ProcessContext(Context) {}

AudioApi::Device FakeAudioApi::GetContextsDevice(Context context)
{
    return context ? static_cast<FakeContext*>(context)->device : nullptr;
}

const char* FakeAudioApi::GetString(Device device, DeviceText which)
{
    if (!hasTexts)
        return nullptr;
    const bool capture = which == DeviceText::CaptureDevices || which == DeviceText::DefaultCaptureDevice;
    const std::vector<std::string>& names = capture ? captureDevices : outputDevices;
    const bool list = which == DeviceText::CaptureDevices || which == DeviceText::AllDevices;
    m_text.clear();
    if (device && list)
    {
        m_text = static_cast<FakeDevice*>(device)->name;
    }
    else if (list)
    {
        for (const std::string& name : names)
            m_text.append(name).push_back('\0');
    }
    else if (!names.empty())
    {
        m_text = names.front();
    }
    m_text.push_back('\0');
    return m_text.c_str();
}

AudioApi::Device FakeAudioApi::CaptureOpenDevice(const char* name, uint32_t, int)
{
    if (captureDevices.empty())
        return nullptr;
    const std::string wanted = name ? name : captureDevices.front();
    if (Refuses(wanted) ||
        std::find(captureDevices.begin(), captureDevices.end(), wanted) == captureDevices.end())
        return nullptr;
    m_devices.push_back(std::make_unique<FakeDevice>(FakeDevice{wanted, true, false, {}}));
    ++openCaptureDevices;
    return m_devices.back().get();
}

void FakeAudioApi::CaptureCloseDevice(Device device)
{
    const auto before = m_devices.size();
    std::erase_if(m_devices, [device](const auto& held) { return held.get() == device && held->capture; });
    openCaptureDevices -= static_cast<int>(before - m_devices.size());
}

void FakeAudioApi::CaptureStart(Device device)
{
    if (device)
        static_cast<FakeDevice*>(device)->started = true;
}

int FakeAudioApi::GetCaptureSamples(Device device)
{
    return device ? static_cast<int>(static_cast<FakeDevice*>(device)->ring.size()) : 0;
}

void FakeAudioApi::CaptureSamples(Device device, int16_t* samples, int count)
{
    auto& ring = static_cast<FakeDevice*>(device)->ring;
    for (int i = 0; i < count; ++i)
    {
        samples[i] = ring.empty() ? int16_t(0) : ring.front();
        if (!ring.empty())
            ring.pop_front();
    }
}

AudioApi::Name FakeAudioApi::GenSource()
{
    ++sourceCalls;
    const Name name = m_nextName++;
    sources[name].context = m_current;
    return name;
}

AudioApi::Name FakeAudioApi::GenBuffer()
{
    return m_nextName++;
}

void FakeAudioApi::SetSourceFloat(Name source, SourceFloat which, float value)
{
    if (Source* held = Find(source))
    {
        float& field = which == SourceFloat::Gain      ? held->gain
                       : which == SourceFloat::MaxGain ? held->maxGain
                                                       : held->rolloff;
        field = value;
    }
}

float FakeAudioApi::GetSourceFloat(Name source, SourceFloat which)
{
    const Source* held = Find(source);
    if (!held)
        return 0.0f;
    return which == SourceFloat::Gain ? held->gain : which == SourceFloat::MaxGain ? held->maxGain : held->rolloff;
}

void FakeAudioApi::SetSourceVector(Name source, SourceVector which, float x, float y, float z)
{
    if (Source* held = Find(source))
        (which == SourceVector::Position ? held->position : held->direction) = {x, y, z};
}

void FakeAudioApi::BufferData(Name buffer, const void* samples, size_t bytes, int frequency)
{
    std::vector<int16_t>& data = m_bufferData[buffer];
    data.assign(bytes / sizeof(int16_t), 0);
    std::memcpy(data.data(), samples, data.size() * sizeof(int16_t));
    bufferFrequencies[buffer] = frequency;
}

void FakeAudioApi::QueueBuffer(Name source, Name buffer)
{
    if (Source* held = Find(source))
    {
        held->queue.push_back(buffer);
        held->blocks.push_back(m_bufferData[buffer]);
    }
}

std::vector<AudioApi::Name> FakeAudioApi::UnqueueBuffers(Name source, int count)
{
    std::vector<Name> names;
    Source* held = Find(source);
    if (!held)
        return names;
    const int taken = std::min(count, held->processed);
    for (int i = 0; i < taken; ++i)
    {
        names.push_back(held->queue.front());
        held->queue.pop_front();
    }
    held->processed -= taken;
    return names;
}

bool FakeAudioApi::IsPlaying(Name source)
{
    const Source* held = Find(source);
    return held && held->playing;
}

void FakeAudioApi::Play(Name source)
{
    if (Source* held = Find(source))
    {
        held->playing = true;
        ++held->playCalls;
    }
}

bool FakeAudioApi::GetBuffersProcessed(Name source, int& count)
{
    const Source* held = Find(source);
    count = held ? held->processed : 0;
    return !failProcessedQuery;
}

void FakeAudioApi::SetListenerPosition(float x, float y, float z)
{
    listenerPosition = {x, y, z};
}

void FakeAudioApi::SetListenerOrientation(const float atAndUp[6])
{
    std::copy(atAndUp, atAndUp + 6, listenerOrientation.begin());
}
