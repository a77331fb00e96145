#pragma once

#include "audio/AudioDeviceSelector.h"
#include "multiplayer/MultiplayerClient.h"
#include "vrselector/VRSelectorServices.h"

#include <string>
#include <vector>

// The VR selector's view of the audio devices.
class SelectorAudioDevices : public ISelectorAudioDevices
{
public:
    explicit SelectorAudioDevices(AudioDeviceSelector& selector) : m_selector(selector) {}

    std::vector<std::string> GetInputDevices() const override { return m_selector.GetAvailableInputDeviceNames(); }
    std::vector<std::string> GetOutputDevices() const override { return m_selector.GetAvailableOutputDeviceNames(); }
    void SetInputDevice(const std::string& name) override { m_selector.SetInputDevice(name); }
    void SetOutputDevice(const std::string& name) override { m_selector.SetOutputDevice(name); }

private:
    AudioDeviceSelector& m_selector;
};

// The VR selector's microphone switch: the session client's mute flag.
class SelectorMicrophone : public ISelectorMicrophone
{
public:
    explicit SelectorMicrophone(MultiplayerClient& client) : m_client(client) {}

    bool GetMuted() const override { return m_client.GetIsMuted(); }
    void SetMuted(bool muted) override { m_client.SetIsMuted(muted); }

private:
    MultiplayerClient& m_client;
};
