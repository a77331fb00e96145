#pragma once

#include "platform/audio/AudioApi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Owns the playback context (whose device is the playback device) and the capture
// device, lists the devices and switches them. Built with the default devices, then
// the ones the settings "defaultAudioInput" and "defaultAudioOutput" name when the
// lists hold those names. It never writes the settings: the menu that switches a
// device stores the name.
class AudioDeviceSelector
{
public:
    // Voice capture: 12000 Hz, 16-bit mono, a ring of one block.
    static constexpr uint32_t kCaptureFrequency = 12000;
    static constexpr int kCaptureBufferSamples = 1354;

    using ApiFactory = std::function<std::shared_ptr<AudioApi>()>;

    // With OpenAL, or the library the default factory gives.
    AudioDeviceSelector();
    // A null library: as the default constructor.
    explicit AudioDeviceSelector(std::shared_ptr<AudioApi> api);
    ~AudioDeviceSelector();
    AudioDeviceSelector(const AudioDeviceSelector&) = delete;
    AudioDeviceSelector& operator=(const AudioDeviceSelector&) = delete;

    std::vector<std::string> GetAvailableInputDeviceNames() const;
    std::vector<std::string> GetAvailableOutputDeviceNames() const;
    // Without a capture device, the library's answer for no device: the first name
    // of the capture list.
    std::string GetCurrentInputDeviceName() const;
    std::string GetCurrentOutputDeviceName() const;
    std::string GetDefaultInputDeviceName() const;
    std::string GetDefaultOutputDeviceName() const;

    // Closes the capture device and opens the named one, capturing; false (and no
    // capture device) when it does not open.
    bool SetInputDevice(const std::string& name);
    // Plays through the named device from now on, marking the context dirty; false
    // (and the context kept) when it does not open.
    bool SetOutputDevice(const std::string& name);

    AudioApi::Device GetCurrentInputDevice() const { return m_captureDevice; }
    AudioApi::Context GetCurrentOutputContext() const { return m_context; }
    // Set whenever the context was replaced; the scene clears it once it has made
    // its sources again.
    bool GetIsContextDirty() const { return m_isContextDirty; }
    void SetIsContextDirty(bool dirty) { m_isContextDirty = dirty; }

    const std::shared_ptr<AudioApi>& GetApi() const { return m_api; }

    // The library of selectors built without one; an empty factory restores OpenAL.
    // Tests run the whole application on a scripted library with it.
    static void SetDefaultApiFactory(ApiFactory factory);

    // A run of NUL-terminated names ended by an empty one; null gives no names.
    static std::vector<std::string> SplitDeviceList(const char* list);

private:
    void ApplyConfiguredDevices();
    void SwapContext(AudioApi::Device device);
    AudioApi::Device OpenCapture(const char* name);
    std::string Text(AudioApi::Device device, AudioApi::DeviceText which) const;

    std::shared_ptr<AudioApi> m_api;
    AudioApi::Context m_context = nullptr;
    AudioApi::Device m_captureDevice = nullptr;
    bool m_isContextDirty = false;
};
