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
class ISettingsHost;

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
    // level; without one the lists stay empty. The settings host carries out what
    // the controls do besides writing their keys; without one only the keys change.
    explicit ConfigMenuState(MenuStateMachine* machine, AudioScene* audio = nullptr,
                             ISettingsHost* settings = nullptr);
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

    // The session's skybox item: the id with bit 3 flipped when the TV and the floor
    // stay; read back with a truncating remainder and quotient.
    static int32_t EncodeSharedSkybox(int32_t id, bool keepTVandFloor);
    static void DecodeSharedSkybox(int32_t shared, int32_t& id, bool& keepTVandFloor);
    // "Nebulae", "Sunny", "Sunset", "None" (-1), "Green Screen" (-2); empty for any other id.
    static std::string SkyboxName(int32_t id);

    // A check box bound to a bool key, and a slider with its value label bound to a
    // float key. The effects run on a write only; before runs ahead of the write.
    struct ToggleRow
    {
        const char* element;
        const char* action;
        const char* key;
        void (ConfigMenuState::*effect)(bool checked) = nullptr;
        void (ConfigMenuState::*before)(bool checked) = nullptr;
        // While a key-frame capture runs the click is undone and nothing is written.
        bool refuseWhileCapturing = false;
    };
    struct SliderRow
    {
        const char* slider;
        const char* label;
        const char* action;
        const char* key;
        const char* format;
        // The label shows the value times this.
        float labelScale = 1.0f;
        void (ConfigMenuState::*effect)(float value) = nullptr;
        // While a key-frame capture runs the slider goes back to the stored value.
        bool refuseWhileCapturing = false;
    };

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

    // Handler patterns shared by every tab.
    void BindToggle(const ToggleRow& row);
    void BindSlider(const SliderRow& row);
    void ShowSliderValue(const SliderRow& row, float value);
    void SetValueLabel(const char* name, const char* format, float value);
    void SetChecked(const char* name, bool checked);
    void BindResetPrompt(const char* action, int tab);
    void ResetTab(int tab);

    void BindGeneralControls();
    void BindDifferenceShader();
    void BindVideoControls();
    void BindControllerControls();
    void BindRenderingControls();
    void ShowRenderingValues();

    // Extra effects of the controls.
    void ShowScaleBar(bool shown);
    void AnnounceDemoMode(bool on);
    void ShareCutMeshes(bool cut);
    void ClearBrickCaches(bool interpolate);
    void ApplyColorBlindPalette(bool on);
    void ShareMeshCutDistance(float distance);
    void EndAutomaticBrightness(float brightness);

    // Rendering tab steps and room settings.
    void StepWorkingSet(bool increase);
    void StepMaxDepth(bool increase);
    void StepSkybox(bool next);
    void SetGreenScreen(bool on);
    void KeepTVandFloor(bool keep);
    void ShowRoom(bool shown);
    void SetAutomaticBrightness(bool automatic);
    void SetFoveation(bool on);
    void StepTable(bool next);
    void StepChairs(bool add);
    // The table's name and the chairs it seats; changed when the user chose the mode.
    void ShowSeating(uint8_t mode, bool changed);
    // The skybox id and keep flag the room shows: the session's while connected.
    void CurrentSkybox(int32_t& id, bool& keep) const;
    bool IsConnected() const;
    bool IsClientActive() const;
    ISettingsHost& Settings() const { return *m_settings; }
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
    std::unique_ptr<ISettingsHost> m_neutralSettings;
    ISettingsHost* m_settings;
    // Held weakly by the reset prompts' answers, which may come after the menu is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The difference-shader box once taken out of the General page.
    std::unique_ptr<GUIElement> m_detachedDifferenceShader;
    // Documents and elements already reported missing.
    mutable std::set<std::string> m_reportedMissing;
};
