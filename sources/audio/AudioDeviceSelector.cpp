#include "audio/AudioDeviceSelector.h"

#include "configsettings/ConfigManager.h"

#include <algorithm>

namespace
{
bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

namespace
{
AudioDeviceSelector::ApiFactory& DefaultAudioApiFactory()
{
    static AudioDeviceSelector::ApiFactory factory;
    return factory;
}

std::shared_ptr<AudioApi> DefaultAudioApi()
{
    const AudioDeviceSelector::ApiFactory& factory = DefaultAudioApiFactory();
    std::shared_ptr<AudioApi> api = factory ? factory() : nullptr;
    return api ? api : CreateOpenALAudioApi();
}
} // namespace

void AudioDeviceSelector::SetDefaultApiFactory(ApiFactory factory)
{
    DefaultAudioApiFactory() = std::move(factory);
}

AudioDeviceSelector::AudioDeviceSelector() : AudioDeviceSelector(DefaultAudioApi()) {}

AudioDeviceSelector::AudioDeviceSelector(std::shared_ptr<AudioApi> api)
    : m_api(api ? std::move(api) : DefaultAudioApi())
{
    // Without a playback device there is no context: the scene stays silent.
    if (AudioApi::Device device = m_api->OpenDevice(nullptr))
    {
        m_context = m_api->CreateContext(device);
        if (m_context)
        {
            m_api->MakeContextCurrent(m_context);
            m_api->ProcessContext(m_context);
        }
        else
        {
            m_api->CloseDevice(device);
        }
    }
    m_captureDevice = OpenCapture(nullptr);
    ApplyConfiguredDevices();
}

AudioDeviceSelector::~AudioDeviceSelector()
{
    if (m_context)
    {
        AudioApi::Device device = m_api->GetContextsDevice(m_context);
        if (m_api->GetCurrentContext() == m_context)
            m_api->MakeContextCurrent(nullptr);
        m_api->DestroyContext(m_context);
        if (device)
            m_api->CloseDevice(device);
    }
    if (m_captureDevice)
        m_api->CaptureCloseDevice(m_captureDevice);
}

void AudioDeviceSelector::ApplyConfiguredDevices()
{
    const std::string input = ConfigManager::GetStringVariable("defaultAudioInput");
    const std::string output = ConfigManager::GetStringVariable("defaultAudioOutput");
    if (!input.empty() && Lists(GetAvailableInputDeviceNames(), input))
        SetInputDevice(input);
    if (!output.empty() && Lists(GetAvailableOutputDeviceNames(), output))
    {
        if (AudioApi::Device device = m_api->OpenDevice(output.c_str()))
        {
            SwapContext(device);
            m_isContextDirty = true;
        }
    }
}

AudioApi::Device AudioDeviceSelector::OpenCapture(const char* name)
{
    return m_api->CaptureOpenDevice(name, kCaptureFrequency, kCaptureBufferSamples);
}

void AudioDeviceSelector::SwapContext(AudioApi::Device device)
{
    if (m_context)
    {
        AudioApi::Device old = m_api->GetContextsDevice(m_context);
        if (m_api->GetCurrentContext() == m_context)
            m_api->MakeContextCurrent(nullptr);
        m_api->DestroyContext(m_context);
        if (old)
            m_api->CloseDevice(old);
    }
    m_context = m_api->CreateContext(device);
    if (!m_context)
    {
        m_api->CloseDevice(device);
        return;
    }
    m_api->MakeContextCurrent(m_context);
    m_api->ProcessContext(m_context);
}

bool AudioDeviceSelector::SetInputDevice(const std::string& name)
{
    if (m_captureDevice)
        m_api->CaptureCloseDevice(m_captureDevice);
    m_captureDevice = OpenCapture(name.c_str());
    if (!m_captureDevice)
        return false;
    m_api->CaptureStart(m_captureDevice);
    return true;
}

bool AudioDeviceSelector::SetOutputDevice(const std::string& name)
{
    AudioApi::Device device = m_api->OpenDevice(name.c_str());
    if (!device)
        return false;
    SwapContext(device);
    m_isContextDirty = true;
    return true;
}

std::string AudioDeviceSelector::Text(AudioApi::Device device, AudioApi::DeviceText which) const
{
    const char* text = m_api->GetString(device, which);
    return text ? std::string(text) : std::string();
}

std::vector<std::string> AudioDeviceSelector::GetAvailableInputDeviceNames() const
{
    return SplitDeviceList(m_api->GetString(nullptr, AudioApi::DeviceText::CaptureDevices));
}

std::vector<std::string> AudioDeviceSelector::GetAvailableOutputDeviceNames() const
{
    return SplitDeviceList(m_api->GetString(nullptr, AudioApi::DeviceText::AllDevices));
}

std::string AudioDeviceSelector::GetCurrentInputDeviceName() const
{
    return Text(m_captureDevice, AudioApi::DeviceText::CaptureDevices);
}

std::string AudioDeviceSelector::GetCurrentOutputDeviceName() const
{
    AudioApi::Device device = m_context ? m_api->GetContextsDevice(m_context) : nullptr;
    return Text(device, AudioApi::DeviceText::AllDevices);
}

std::string AudioDeviceSelector::GetDefaultInputDeviceName() const
{
    return Text(nullptr, AudioApi::DeviceText::DefaultCaptureDevice);
}

std::string AudioDeviceSelector::GetDefaultOutputDeviceName() const
{
    return Text(nullptr, AudioApi::DeviceText::DefaultAllDevices);
}

std::vector<std::string> AudioDeviceSelector::SplitDeviceList(const char* list)
{
    std::vector<std::string> names;
    if (!list)
        return names;
    while (*list != '\0')
    {
        names.emplace_back(list);
        list += names.back().size() + 1;
    }
    return names;
}
