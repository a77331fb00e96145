#pragma once

#include "menustates/MenuState.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <json/value.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TransferFunction;

// Shapes the current volume's transfer function: opacity points on the histogram,
// colour anchors on the colour bar with a hue slider and a saturation-value picker,
// and named presets. Every finished edit goes into the transfer function, onto the
// menu's shaders, to the session and into the current key frame.
class TransferFunctionMenuState : public MenuState
{
public:
    static constexpr int kPresetsPerPage = 6;
    static constexpr size_t kColorTableSize = 256;

    explicit TransferFunctionMenuState(MenuStateMachine* machine);
    ~TransferFunctionMenuState() override;

    void Enter() override;
    // Unlocks the function while its project is sure to be there: a state that has
    // left the stack lives on until the next frame, which may follow the project's close.
    void Exit() override;
    void Update(float dt) override;
    void Close() override;
    bool IsMenuPanel() const override { return true; }
    uint8_t GetType() const override { return 5; }

    // Its own comparison of action names; names it does not know are ignored.
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override;

    bool IsRemoveMode() const { return m_removeMode; }
    int GetAnchorCount() const { return m_anchorCount; }
    int GetPresetPage() const { return m_presetPage; }
    const glm::vec3& GetPickedColor() const { return m_pickedColor; }
    const Json::Value& GetPresets() const { return m_presets; }
    const std::string& GetPresetName() const { return m_presetName; }
    const std::array<glm::vec4, kColorTableSize>& GetColorTable() const { return m_colorTable; }

private:
    void EditOpacityAt(const glm::vec2& pointer, bool held);
    void MoveAlphaPoint(int index, float x, float y);
    void RefreshCurve(bool share);
    void ShowColorMenu(bool show, bool edit);
    void ShowPresetMenu(bool show);
    void ShowPresetPage(int page);
    void AddPresetButton(const std::string& name, float top);
    void SetDragFocus(bool on);
    void SetPresetOptions(bool shown);
    void SetAnchorButtonsActive(bool active);
    void RebuildColorAnchors();
    void AddColorAnchor(const glm::vec3& color, float position);
    void RemoveColorAnchor(int index);
    void ApplyPreset(const std::string& name, bool fromDefaults);
    void SavePreset(const std::string& name);
    void LoadPresets();
    void UploadHistogram(const std::vector<glm::vec4>& bins);
    void SetHue(float degrees);
    void PickAt(const glm::vec2& pointer, int hand);
    void PickColorAt(const glm::vec2& point);
    // Detaches the element now and frees it at the next update.
    void Retire(GUIElement* element);
    GUIElement* Find(const std::string& name) const;

    TransferFunction* m_transferFunction = nullptr;
    std::unique_ptr<GUIElement> m_anchorTemplate;
    std::unique_ptr<GUIElement> m_presetButtonTemplate;
    bool m_removeMode = false;
    bool m_wasHeld = false;
    bool m_histogramPending = false;
    // The histogram or the colour bar has the screen to itself.
    bool m_dragFocus = false;
    int32_t m_editIndex = 0;
    int32_t m_anchorCount = 0;
    int32_t m_presetPage = 0;
    glm::vec3 m_pickedColor{1.0f, 0.0f, 0.0f};
    Json::Value m_presets;
    std::string m_presetName;
    std::array<glm::vec4, kColorTableSize> m_colorTable{};
    std::vector<std::unique_ptr<GUIElement>> m_retiredElements;
};
