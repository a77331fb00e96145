#include "menustates/config/ConfigMenuState.h"
#include "menustates/config/ConfigStore.h"

#include "audio/AudioDeviceSelector.h"
#include "audio/AudioScene.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

namespace
{
// The level bars "input1" ... "input5": height per unit of capture amplitude, over a floor.
constexpr std::array<float, 5> kBarFactors{0.0003f, 0.0006f, 0.0009f, 0.0006f, 0.0003f};
constexpr float kBarFloor = 0.05f;

struct ListNames
{
    const char* container;
    const char* action;
    const char* key;
};

constexpr ListNames kInputList{"audio_input_list_container", "select_audio_input", "defaultAudioInput"};
constexpr ListNames kOutputList{"audio_output_list_container", "select_audio_output", "defaultAudioOutput"};

std::vector<std::string> DeviceNames(const AudioDeviceSelector* selector, bool input)
{
    if (!selector)
        return {};
    return input ? selector->GetAvailableInputDeviceNames() : selector->GetAvailableOutputDeviceNames();
}

std::string CurrentDevice(const AudioDeviceSelector* selector, bool input)
{
    if (!selector)
        return {};
    return input ? selector->GetCurrentInputDeviceName() : selector->GetCurrentOutputDeviceName();
}
} // namespace

std::string ConfigMenuState::InputDeviceShortName(const std::string& name)
{
    // Greedy: from the first "(" to the end, with a closing ")" dropped when there is one.
    static const std::regex pattern("\\(.*\\)?");
    std::smatch match;
    if (!std::regex_search(name, match, pattern))
        return {};
    std::string inner = match.str().substr(1);
    if (!inner.empty() && inner.back() == ')')
        inner.pop_back();
    return inner;
}

std::string ConfigMenuState::OutputDeviceShortName(const std::string& name)
{
    // From the first "(" to the last ")".
    static const std::regex pattern("\\(.*\\)");
    std::smatch match;
    if (!std::regex_search(name, match, pattern))
        return {};
    const std::string whole = match.str();
    return whole.substr(1, whole.size() - 2);
}

void ConfigMenuState::BindAudioControls()
{
    BindAction(kInputList.action,
               [this](const TQ::BasicEvents::GUIAction& action) { SelectAudioDevice(true, action.argument); });
    BindAction(kOutputList.action,
               [this](const TQ::BasicEvents::GUIAction& action) { SelectAudioDevice(false, action.argument); });
    BindAction("button_audioOutputTest", [this](const TQ::BasicEvents::GUIAction&) {
        if (m_audio)
            m_audio->QueueTone(true);
    });
}

void ConfigMenuState::RefreshAudioInputList()
{
    RefreshDeviceList(true);
}

void ConfigMenuState::RefreshAudioOutputList()
{
    RefreshDeviceList(false);
}

void ConfigMenuState::RefreshDeviceList(bool input)
{
    if (m_currentTab != kAudioTab)
        return;
    const ListNames& names = input ? kInputList : kOutputList;
    const AudioDeviceSelector* selector = m_audio ? m_audio->GetDeviceSelector() : nullptr;
    const std::string current = CurrentDevice(selector, input);
    const std::vector<std::string> devices = DeviceNames(selector, input);
    (input ? m_inputDeviceCount : m_outputDeviceCount) = static_cast<int>(devices.size());
    (input ? m_inputDeviceName : m_outputDeviceName) = current;

    GUIElement* container = TabElement(kAudioTab, names.container);
    if (!container)
        return;
    container->ForEachChild([](GUIElement* item) { item->UnregisterEvents(); });
    container->DeleteChildren();

    const GUIElement* itemTemplate = input ? m_inputItemTemplate.get() : m_outputItemTemplate.get();
    TQ::EventManager* manager = GetEventManager();
    for (size_t i = 0; itemTemplate && i < devices.size(); ++i)
    {
        const std::string& device = devices[i];
        GUIElement* item = itemTemplate->CloneTree();
        item->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, static_cast<float>(i) * kAudioItemSpacing);
        GUIElement* button = item->FindChild("item_root");
        if (auto* widget = dynamic_cast<GUIWidget*>(button))
            widget->SetArgument(device);
        if (auto* label = dynamic_cast<GUILabel*>(item->FindChild("item_name")))
            label->SetText(input ? InputDeviceShortName(device) : OutputDeviceShortName(device), true);
        if (button)
        {
            if (device == current)
                button->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable("Button"));
            button->SetName("item_root_" + device);
        }
        if (manager)
            item->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
        container->AddChild(item);
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(container))
    {
        scroll->SetScrollingLength(kAudioItemScroll * static_cast<float>(devices.size()));
        scroll->SetSnapInterval(kAudioItemScroll);
    }
}

bool ConfigMenuState::DeviceListChanged(bool input) const
{
    const AudioDeviceSelector* selector = m_audio ? m_audio->GetDeviceSelector() : nullptr;
    const int count = input ? m_inputDeviceCount : m_outputDeviceCount;
    if (static_cast<int>(DeviceNames(selector, input).size()) != count)
        return true;
    return CurrentDevice(selector, input) != (input ? m_inputDeviceName : m_outputDeviceName);
}

void ConfigMenuState::CheckAudioDevices(float dt)
{
    m_audioRefreshTimer += dt;
    if (m_audioRefreshTimer < kAudioCheckPeriod)
        return;
    m_audioRefreshTimer = 0.0f;
    for (const bool input : {true, false})
    {
        bool& dirty = input ? m_inputListDirty : m_outputListDirty;
        if (dirty || DeviceListChanged(input))
            RefreshDeviceList(input);
        dirty = false;
    }
    UpdateInputLevelMeter();
}

void ConfigMenuState::UpdateInputLevelMeter()
{
    const int amplitude = m_audio ? m_audio->GetCaptureAmplitude() : 0;
    const float a = static_cast<float>(std::max(amplitude, 1));
    for (size_t k = 0; k < kBarFactors.size(); ++k)
    {
        const std::string name = "input" + std::to_string(k + 1);
        if (GUIElement* bar = TabElement(kAudioTab, name.c_str()))
        {
            const float height = std::min(a * kBarFactors[k] + kBarFloor, 1.0f);
            bar->SetLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Rel, height * 100.0f);
        }
    }
}

void ConfigMenuState::SelectAudioDevice(bool input, const std::string& name)
{
    AudioDeviceSelector* selector = m_audio ? m_audio->GetDeviceSelector() : nullptr;
    if (!selector)
        return;
    // A device that does not open is not remembered.
    if (!(input ? selector->SetInputDevice(name) : selector->SetOutputDevice(name)))
        return;
    (input ? m_inputListDirty : m_outputListDirty) = true;
    ConfigStore::StoreString(input ? kInputList.key : kOutputList.key, name);
}
