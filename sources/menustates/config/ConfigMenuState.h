#pragma once

#include "menustates/MenuState.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AudioScene;
class GUIElement;

// The settings menu: one window, "ConfigMenu.xml", with five tab buttons and a
// content area. Each tab's page lives in its own document and is lent to the
// content area ("TabContent") while its tab is selected; the tab documents keep
// owning their pages.
class ConfigMenuState : public MenuState
{
public:
    enum Tab : int
    {
        kGeneralTab = 0,
        kRenderingTab = 1,
        kVideoTab = 2,
        kAudioTab = 3,
        kControllerTab = 4,
        kTabCount = 5,
    };

    // One entry of a capture resolution list; "videoCaptureResolution" stores its height.
    struct CaptureResolution
    {
        std::string label;
        int width = 0;
        int height = 0;
    };

    // Audio device lists: items stand this far apart, the list scrolls this far per
    // item and the devices are checked at this period while the Audio tab is shown.
    static constexpr float kAudioItemSpacing = 80.0f;
    static constexpr float kAudioItemScroll = 90.0f;
    static constexpr float kAudioCheckPeriod = 0.2f;

    // The audio scene gives the device lists, the test tone and the microphone
    // level; without one the lists stay empty.
    explicit ConfigMenuState(MenuStateMachine* machine, AudioScene* audio = nullptr);
    ~ConfigMenuState() override;

    void Enter() override;
    void Update(float dt) override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return 2; }

    // Colours every tab button "Transparent"; with resetLabels also gives every
    // tab label its plain text.
    void ClearTabSelection(bool resetLabels);
    // Shows the capture mode, resolution and frame rate the settings hold.
    void RefreshVideoCapturePage();
    // Lends the current tab's page to the window and binds its actions.
    void BindControls();

    void RefreshAudioInputList();
    void RefreshAudioOutputList();
    void UpdateInputLevelMeter();

    int GetCurrentTab() const { return m_currentTab; }
    const std::map<std::string, ActionHandler>& GetActions() const { return m_actions; }
    const std::vector<CaptureResolution>& GetResolutions() const { return m_resolutions; }

    // The part of a device name that the lists show: what stands in the first
    // parentheses. An input name may have been cut short before its ")".
    static std::string InputDeviceShortName(const std::string& name);
    static std::string OutputDeviceShortName(const std::string& name);

private:
    void SelectTab(int tab);
    void BindVideoCaptureControls();
    void BindAudioControls();
    void FollowSharedMeshCut();
    void CheckAudioDevices(float dt);
    // input: the capture list, else the playback list.
    void RefreshDeviceList(bool input);
    bool DeviceListChanged(bool input) const;
    void SelectAudioDevice(bool input, const std::string& name);
    void StepCaptureMode(int step);
    void StepCaptureResolution(int step);
    void StepFrameRate(int step);
    void StoreLeadingInteger(const char* key, const std::string& argument);
    // The tab document's element, or null (logged) when the document or the element is missing.
    GUIElement* TabElement(int tab, const char* name) const;
    GUIElement* Element(const char* name) const;
    void SetLabel(const char* name, const std::string& text) const;
    bool IsCapturing() const;

    std::vector<CaptureResolution> m_resolutions;
    int m_currentTab = kGeneralTab;
    std::array<std::unique_ptr<GUIElement>, kTabCount> m_tabDocuments;
    std::unique_ptr<GUIElement> m_inputItemTemplate;
    std::unique_ptr<GUIElement> m_outputItemTemplate;
    bool m_inputListDirty = false;
    bool m_outputListDirty = false;
    float m_audioRefreshTimer = 0.0f;
    int m_inputDeviceCount = 0;
    std::string m_inputDeviceName;
    int m_outputDeviceCount = 0;
    std::string m_outputDeviceName;
    AudioScene* m_audio;
    // Documents and elements already reported missing.
    mutable std::set<std::string> m_reportedMissing;
};
